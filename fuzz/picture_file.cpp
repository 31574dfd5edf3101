// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files as the viewers open them: LoadPictureFile picks the decoder by extension and
// reads the file, as a picture or as a page (a PNG page is read from the file as it decodes).
// The name and the use are chosen from the input's size, so every seed is tried under several
// names, both ways, as it grows and shrinks: its own kind, another kind, odd spellings and no
// extension.
#include "PictureFuzz.h"
#include "pictures/PictureLoader.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr std::array<const char*, 17> kNames{
    "a.png",     "a.jpg",  "a.jpeg", "a.bmp",  "a.ico",
    "a.wmf",     "a.emf",  "A.PNG",  "b.JpEg", "c.Bmp",
    "x.png.ico", "d.emf.", "noext",  "e.gif",  "dotted.png.d/f.tmp",
    ".png",      "f.pn",
};

// The folder the files are written to, removed when the run ends.
struct Scratch {
    std::string path;
    Scratch() {
        path = (std::filesystem::temp_directory_path() / "qw-fuzz-file-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        std::filesystem::create_directories(path + "/dotted.png.d");
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& Folder() {
    static const Scratch scratch;
    return scratch.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > qw::fuzz::kMaxPictureInput)
        return 0;
    std::string path = Folder() + "/" + kNames[size % kNames.size()];
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const bool asPage = size / kNames.size() % 2 &&
                        qw::fuzz::DeclaredPngPixels(data, size) <= qw::fuzz::kMaxPagePixels;
    const qw::PictureUse use = asPage ? qw::PictureUse::Page : qw::PictureUse::Picture;
    try {
        qw::LoadedPicture loaded = qw::LoadPictureFile(path, use);
        if (loaded.page)
            qw::fuzz::CheckPage(*loaded.page, nullptr);
        else
            qw::fuzz::CheckRaster(loaded.raster);
    } catch (const qw::Exception&) {
    }
    std::remove(path.c_str());
    return 0;
}
