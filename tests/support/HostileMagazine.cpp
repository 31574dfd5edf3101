// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/HostileMagazine.h"

#include "support/ModuleFiles.h"

#include "support/TestSystem.h"

#include <regex>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace qw::testing {

namespace fs = std::filesystem;

namespace {

// Builds magazine folders on disk for tests: one full of damaged, mislabelled, oversized and oddly
// named files, and one of ordinary samples. Good files are made once as byte strings through a
// scratch folder, then cut, patched or renamed into bad ones. Writer puts them under
// MAG/section/category and records beside them the message that opening each should show, any file
// to be deleted later and whatever this machine could not provide. The test gets that record back,
// calls DeleteVanishingFiles once a folder has been listed, and can check an error text with
// IsKnownFailureMessage.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The same seed gives the same bytes on each run, as the standard fixes the output of mt19937.
std::string RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

// The CRC-32 that PNG chunks carry, worked out a bit at a time. `0u - (crc & 1)` is all ones when
// the low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Overwrites four existing bytes, highest first, as PNG stores numbers: 30000 is 0x7530 and
// becomes 00 00 75 30. `at + 3` must lie inside the string.
void PutBig32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = char(v >> (24 - 8 * i));
}

// Pixels where x + y divides by 7 are white, (0, 0) among them, which draws diagonal stripes over
// the plain colour.
Raster Swatch(int w, int h, uint32_t colour) {
    return MakeRaster(w, h, [colour](int x, int y) { return (x + y) % 7 ? colour : 0xFFFFFFFFu; });
}

// Each call overwrites the same scratch file and reads it back at once, so earlier results are not
// affected.
std::string PngBytes(const TempDir& scratch, const Raster& raster) {
    const std::string path = scratch.Path() + "scratch.png";
    WritePng(path, raster);
    return ReadAll(path);
}

std::string JpegBytes(const TempDir& scratch, const Raster& raster) {
    const std::string path = scratch.Path() + "scratch.jpg";
    WriteJpeg(path, raster);
    return ReadAll(path);
}

std::string BmpBytes(const TempDir& scratch, const Raster& raster) {
    const std::string path = scratch.Path() + "scratch.bmp";
    WriteBmp24(path, raster);
    return ReadAll(path);
}

// A real PNG whose header claims 30000x30000: a few hundred bytes on disk.
std::string HugePng(std::string png) {
    // The IHDR chunk: length at 8, type at 12, width at 16, height at 20, CRC at 29.
    PutBig32(png, 16, 30000);
    PutBig32(png, 20, 30000);
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12.
    // It must be computed after both sizes are patched, or the header would fail on its checksum
    // instead of its size.
    PutBig32(png, 29, Crc32(png.substr(12, 17)));
    return png;
}

// A real JPEG whose frame header claims 30000x30000.
std::string HugeJpeg(std::string jpeg) {
    // Starts after the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. The bound keeps `i + 8`, the last byte patched, inside the file; with no such
    // header the picture comes back unchanged.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (uint8_t(jpeg[i]) == 0xFF &&
            (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
            // Marker, length (2), precision (1), height (2), width (2).
            jpeg[i + 5] = char(30000 >> 8), jpeg[i + 6] = char(30000 & 0xFF);
            jpeg[i + 7] = char(30000 >> 8), jpeg[i + 8] = char(30000 & 0xFF);
            break;
        }
    return jpeg;
}

// A bitmap header claiming 30000x30000 at 24 bits, with no pixels after it.
std::string HugeBmp(std::string bmp) {
    // Keeps only the 14-byte file header and the 40-byte info header that WriteBmp24 writes.
    bmp.resize(54);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + size_t(i)] = char(v >> (8 * i));
    };
    // Width is at 18 and height at 22, lowest byte first: 30000 becomes 30 75 00 00.
    put32(18, 30000);
    put32(22, 30000);
    return bmp;
}

// The extension is given without its dot: "png" gives 251 times 'n' and ".png", 255 bytes, the
// longest name common Linux file systems take.
std::string Name255(const std::string& extension) {
    return std::string(255 - extension.size() - 1, 'n') + "." + extension;
}

// Writes files into the magazine and keeps its record in step: an expectation is entered only for
// a file that was really made.
class Writer {
public:
    Writer(const TempDir& dir, HostileMagazine& magazine) : m_dir(dir), m_magazine(magazine) {}

    // Takes a path from the root of the folder, not from MAG, and records no expectation.
    void File(const std::string& relative, const std::string& bytes) {
        m_dir.Write(relative, bytes);
    }

    // A file whose opening in `section` should show `message` ("" for none).
    void Expect(const std::string& section, const std::string& category, const std::string& name,
                const std::string& bytes, const std::string& message) {
        // Expectations are kept by section and name without the category, so two files of one name
        // in a section would share the later message.
        File("MAG/" + section + "/" + category + "/" + name, bytes);
        m_magazine.expected[section][name] = message;
    }

    // A file that cannot be read; as root every file can, so that part is left out.
    void Unreadable(const std::string& section, const std::string& category,
                    const std::string& name, const std::string& bytes, const std::string& message) {
        if (!FilesCanBeMadeUnreadable()) {
            NoteSkipped("unreadable files: running as root, which reads every file, or on "
                        "Windows, whose files have no modes");
            return;
        }
        // The file is written first and loses its permissions afterwards, since a file of mode 0
        // could not be opened for writing.
        Expect(section, category, name, bytes, message);
        chmod((m_dir.Path() + "MAG/" + section + "/" + category + "/" + name).c_str(), 0);
    }

    // A named pipe: listed as a file, never written to.
    void Pipe(const std::string& section, const std::string& category, const std::string& name,
              const std::string& message) {
        // No folder is created here; the callers have already written ordinary files into the
        // category.
        const std::string path = m_dir.Path() + "MAG/" + section + "/" + category + "/" + name;
        if (!MakeNamedPipe(path)) {
            NoteSkipped("named pipes: none could be made here");
            return;
        }
        m_magazine.expected[section][name] = message;
    }

    // A file of `bytes` that takes no room on disk (all of it a hole).
    void Sparse(const std::string& section, const std::string& category, const std::string& name,
                int64_t bytes, const std::string& message) {
        // Made empty and then lengthened, so the content reads as zeros without having been
        // written.
        const std::string path = m_dir.Write("MAG/" + section + "/" + category + "/" + name, "");
        std::error_code ec;
        fs::resize_file(path, uintmax_t(bytes), ec);
        if (ec) {
            NoteSkipped("sparse file: its size could not be set");
            // The empty file left behind has no expectation, so it is taken away again.
            fs::remove(path);
            return;
        }
        m_magazine.expected[section][name] = message;
    }

    // A symbolic link to `target` (itself, say), listed as a file.
    void Symlink(const std::string& section, const std::string& category, const std::string& name,
                 const std::string& target, const std::string& message) {
        // The target is stored as given and resolved from the link's own folder, so "self.png"
        // leads back to itself and cannot be opened. A link that cannot be made throws.
        fs::create_symlink(target, m_dir.Path() + "MAG/" + section + "/" + category + "/" + name);
        m_magazine.expected[section][name] = message;
    }

    // A file that is deleted once its folder has been listed.
    void Vanishing(const std::string& section, const std::string& category, const std::string& name,
                   const std::string& bytes, const std::string& message) {
        // The file exists when this returns. Its full path is noted so that DeleteVanishingFiles
        // can find it by folder.
        Expect(section, category, name, bytes, message);
        m_magazine.vanishing.push_back(m_dir.Path() + "MAG/" + section + "/" + category + "/" +
                                       name);
    }

    // Each reason is kept once, though several sections may report the same one.
    void NoteSkipped(const std::string& why) {
        for (const std::string& s : m_magazine.skipped)
            if (s == why)
                return;
        m_magazine.skipped.push_back(why);
    }

    std::string Full(const std::string& relative) const { return m_dir.Path() + relative; }

private:
    // Both are references, so the folder and the record must outlive the writer.
    const TempDir& m_dir;
    HostileMagazine& m_magazine;
};

// Every file in the corpus's bad/ and questionable/ folders under `kind`, copied into `to`.
int CopyBroken(const std::string& corpusDir, const std::string& kind, const std::string& to,
               const std::string& onlyExtension = "") {
    // Counts only the copies that succeeded; a missing corpus folder gives 0.
    int copied = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(corpusDir + "/" + kind, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const std::string parent = it->path().parent_path().filename().string();
        if (parent != "bad" && parent != "questionable")
            continue;
        std::string ext = it->path().extension().string();
        // Lower case lets ".PNG" match ".png". The cast is needed because tolower is undefined for
        // negative char values.
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!onlyExtension.empty() && ext != onlyExtension)
            continue;
        fs::create_directories(to);
        // Same names in bad/ and questionable/ of different kinds stay apart.
        fs::path target = fs::path(to) / it->path().filename();
        // A second file of the same name gets its folder in front, such as "questionable-x.png".
        // If that is taken as well, the copy fails and is not counted.
        if (fs::exists(target))
            target = fs::path(to) / (parent + "-" + it->path().filename().string());
        fs::copy_file(it->path(), target, ec);
        if (!ec)
            ++copied;
        // `ec` is shared with the folder walk, so a failed copy is cleared and not taken for the
        // walk's own error.
        ec.clear();
    }
    return copied;
}

// Empty files, quickly: fifty thousand C files instead of fifty thousand C++ streams.
void WriteManyFiles(const std::string& folder, int count) {
    fs::create_directories(folder);
    char name[32];
    for (int i = 0; i < count; ++i) {
        // Five digits with leading zeros make the order by name the order by number: file 42 is
        // "p00042.png".
        std::snprintf(name, sizeof name, "/p%05d.png", i);
        if (std::FILE* f = std::fopen((folder + name).c_str(), "wb"))
            std::fclose(f);
    }
}

// Most tunes here are written with File and so carry no expectation; the locked, vanishing and
// piped ones expect no message.
void WriteMusic(Writer& w, const std::string& good, const std::string& png) {
    const std::string c = "Broken";
    w.File("MAG/MUSIC/Good/a-tune.mod", MakeModule("tune", 1200));
    w.File("MAG/MUSIC/Good/b-tune.mod", MakeModule("other tune", 800));
    w.File("MAG/MUSIC/" + c + "/empty.mod", "");
    w.File("MAG/MUSIC/" + c + "/empty.mp3", "");
    w.File("MAG/MUSIC/" + c + "/truncated.mod", good.substr(0, good.size() / 2));
    // A 31-sample MOD has 20 + 31 * 30 + 2 + 128 + 4 = 1084 bytes before its first pattern, so
    // this one ends where the notes should begin.
    w.File("MAG/MUSIC/" + c + "/header-only.mod", good.substr(0, 1084));
    w.File("MAG/MUSIC/" + c + "/noise.xm", RandomBytes(4096, 1));
    w.File("MAG/MUSIC/" + c + "/noise.mp3", RandomBytes(4096, 2));
    w.File("MAG/MUSIC/" + c + "/picture.mp3", png);
    w.File("MAG/MUSIC/" + c + "/picture.it", png);
    // An ID3v1 tag is 128 bytes, "TAG" and 125 more, so the file is a complete tag with no sound.
    w.File("MAG/MUSIC/" + c + "/tag-only.mp3", "TAG" + std::string(125, 'x'));
    // A folder named like a tune, with a real tune inside it.
    fs::create_directories(w.Full("MAG/MUSIC/" + c + "/folder.mod"));
    w.File("MAG/MUSIC/" + c + "/folder.mod/inside.mod", good);
    w.Unreadable("MUSIC", c, "locked.mod", good, "");
    w.Vanishing("MUSIC", c, "vanish.mod", good, "");
    w.Pipe("MUSIC", c, "pipe.mod", "");
    w.File("MAG/MUSIC/" + c + "/tab\there.mod", good);
    w.File("MAG/MUSIC/" + c + "/line\nbreak\r.mod", good);
    // The bytes FF, FE and C0 occur nowhere in valid UTF-8.
    w.File("MAG/MUSIC/" + c + "/bad\xff\xfe\xc0utf8.mod", good);
    w.File("MAG/MUSIC/" + c + "/" + Name255("mod"), good);
    // Category names of their own kinds: control characters, invalid UTF-8, 255 bytes.
    w.File("MAG/MUSIC/odd\tcat\negory/tune.mod", good);
    w.File("MAG/MUSIC/\xff\xfe\xc3/tune.mod", good);
    w.File("MAG/MUSIC/" + std::string(255, 'c') + "/tune.mod", good);
}

void WritePages(Writer& w, const TempDir& scratch, const std::string& jpeg,
                const std::string& module) {
    const std::string s = "ASCII", c = "Broken";
    const std::string page = PngBytes(scratch, Swatch(300, 900, 0xFF40C040u));
    // Expected for whatever does not begin with PNG's signature: an empty file, noise, a JPEG or a
    // module.
    const std::string bad = "PNG image is not valid: bad signature.";
    w.Expect(s, c, "a-page.png", page, "");
    w.Expect(s, c, "empty.png", "", bad);
    w.Expect(s, c, "truncated.png", page.substr(0, page.size() / 2), kAnyFailure);
    // 8 bytes of signature and 25 of IHDR chunk (length 4, type 4, data 13, CRC 4) make 33, so the
    // header is whole and nothing follows.
    w.Expect(s, c, "header-only.png", page.substr(0, 33), kAnyFailure);
    w.Expect(s, c, "noise.png", RandomBytes(4096, 3), bad);
    w.Expect(s, c, "photo.png", jpeg, bad);
    w.Expect(s, c, "module.png", module, bad);
    w.Expect(s, c, "huge.png", HugePng(page), "Picture is too large (30000x30000)");
    // Not a page by its name: the viewer is not asked.
    w.Expect(s, c, "notes.txt", "text", "");
    // The name has no dot, so it has no extension and the message shows a bare ".".
    w.Expect(s, c, "PNG", page, "Unknown picture file extension (.)");
    fs::create_directories(w.Full("MAG/ASCII/" + c + "/folder.png"));
    // The message holds the full path, so "Broken" is spelled out again here and must change
    // together with `c`.
    w.Unreadable(s, c, "locked.png", page,
                 "Cannot open file " + w.Full("MAG/ASCII/Broken/locked.png") + ".");
    w.Pipe(s, c, "pipe.png", "Cannot open file " + w.Full("MAG/ASCII/Broken/pipe.png") + ".");
    w.Vanishing(s, c, "vanish.png", page,
                "Cannot open file " + w.Full("MAG/ASCII/Broken/vanish.png") + ".");
    w.Expect(s, c, "tab\there.png", page, "");
    w.Expect(s, c, "line\nbreak\r.png", page, "");
    w.Expect(s, c, "bad\xff\xfe\xc0utf8.png", page, "");
    w.Expect(s, c, Name255("png"), page, "");
    // An empty category, and one that is a link to its own parent.
    fs::create_directories(w.Full("MAG/ASCII/Empty"));
    // The target is resolved from MAG/ASCII, so the link leads to MAG, and a walk that follows
    // links would come round to it again.
    fs::create_symlink("..", w.Full("MAG/ASCII/Loop"));
}

void WritePictures(Writer& w, const TempDir& scratch, const std::string& png,
                   const std::string& jpeg, const std::string& module) {
    const std::string s = "HIRES", c = "Broken";
    // 40 pixels take 120 bytes a row with no padding, so the file is 54 + 30 * 120 = 3654 bytes.
    const std::string bmp = BmpBytes(scratch, Swatch(40, 30, 0xFF2050C0u));
    const std::string bmpBad = "Bitmap image is not valid.";
    // Sorted first, so the box is up before the broken ones are stepped to.
    w.Expect(s, c, "a-good.png", png, "");
    w.Expect(s, c, "b-good.jpg", jpeg, "");
    w.Expect(s, c, "c-good.bmp", bmp, "");
    w.Expect(s, c, "empty.bmp", "", bmpBad);
    w.Expect(s, c, "empty.jpg", "", kAnyFailure);
    w.Expect(s, c, "empty.ico", "", "Icon image is not valid.");
    w.Expect(s, c, "empty.wmf", "", "Metafile is not valid.");
    w.Expect(s, c, "truncated.jpg", jpeg.substr(0, jpeg.size() / 2), kMayFail);
    // Half of 3654 is 1827 bytes: both headers and 14 whole rows, with the rest of the picture
    // gone.
    w.Expect(s, c, "truncated.bmp", bmp.substr(0, bmp.size() / 2), kMayFail);
    w.Expect(s, c, "noise.jpg", RandomBytes(4096, 4), kAnyFailure);
    w.Expect(s, c, "noise.emf", RandomBytes(4096, 5), "Metafile is not valid.");
    // The message expected is the one for the format in the name, not for the content.
    w.Expect(s, c, "photo.bmp", jpeg, bmpBad);
    w.Expect(s, c, "module.jpeg", module, kAnyFailure);
    w.Expect(s, c, "picture.ico", png, "Icon image is not valid.");
    w.Expect(s, c, "huge.png", HugePng(png), "Picture is too large (30000x30000)");
    w.Expect(s, c, "huge.jpg", HugeJpeg(jpeg), "Picture is too large (30000x30000)");
    w.Expect(s, c, "huge.bmp", HugeBmp(bmp), kAnyFailure);
    // Here an unknown extension is an error, while notes.txt among the pages expects no message.
    w.Expect(s, c, "readme.txt", "text", "Unknown picture file extension (.txt)");
    w.Expect(s, c, "no-extension", png, "Unknown picture file extension (.)");
    fs::create_directories(w.Full("MAG/HIRES/" + c + "/folder.jpg"));
    w.Unreadable(s, c, "locked.bmp", bmp,
                 "Cannot open file " + w.Full("MAG/HIRES/Broken/locked.bmp") + ".");
    w.Pipe(s, c, "pipe.jpg", "Cannot open file " + w.Full("MAG/HIRES/Broken/pipe.jpg") + ".");
    w.Vanishing(s, c, "vanish.jpg", jpeg,
                "Cannot open file " + w.Full("MAG/HIRES/Broken/vanish.jpg") + ".");
    w.Expect(s, c, "tab\there.png", png, "");
    w.Expect(s, c, "line\nbreak\r.bmp", bmp, "");
    // The name must be treated as plain text, never as a printf format; the next two try a
    // backslash, which is an ordinary character in Linux names, and a name of spaces.
    w.Expect(s, c, "percent%s%n%x.png", png, "");
    w.Expect(s, c, "back\\slash.png", png, "");
    w.Expect(s, c, "   .png", png, "");
    // 4 << 30 is 4294967296, one more than 32 bits can hold, and the message must give it in full.
    // The cast comes before the shift, which would overflow an int.
    w.Sparse(s, c, "sparse.bmp", int64_t(4) << 30,
             "Picture file is too large (" + std::to_string(int64_t(4) << 30) + " bytes)");
    w.Symlink(s, c, "self.png", "self.png",
              "Cannot open file " + w.Full("MAG/HIRES/Broken/self.png") + ".");
    w.Expect(s, c, "bad\xff\xfe\xc0utf8.jpg", jpeg, "");
    w.Expect(s, c, Name255("png"), png, "");
    fs::create_directories(w.Full("MAG/HIRES/Empty"));
    // A category that cannot be read lists no files.
    if (!FilesCanBeMadeUnreadable()) {
        w.NoteSkipped("unreadable category folder: running as root, which reads every folder, "
                      "or on Windows");
    } else {
        // Filled before it is locked, for the same reason as the locked files. The destructor of
        // TempDir gives the folder its permissions back, so it can still be removed.
        w.File("MAG/HIRES/Locked/hidden.png", png);
        chmod(w.Full("MAG/HIRES/Locked").c_str(), 0);
    }
}

} // namespace

HostileMagazine WriteHostileMagazine(const TempDir& dir, const HostileOptions& options) {
    HostileMagazine magazine;
    // Separate from `dir`, so the scratch pictures never appear in the magazine; it is removed on
    // return.
    TempDir scratch;
    Writer w(dir, magazine);
    WritePng(dir.Path() + "quartzwell.png", Swatch(681, 1200, 0xFF203040u));
    const std::string png = PngBytes(scratch, Swatch(64, 48, 0xFFC08020u));
    const std::string jpeg = JpegBytes(scratch, Swatch(64, 48, 0xFF8020C0u));
    const std::string module = MakeModule("hostile", 1000);
    WriteMusic(w, module, png);
    WritePages(w, scratch, jpeg, module);
    WritePictures(w, scratch, png, jpeg, module);
    if (options.manyFiles > 0)
        WriteManyFiles(dir.Path() + "MAG/ASCII/Many", options.manyFiles);
    std::error_code ec;
    // The overload with an error code reports a missing folder as false instead of throwing.
    if (!options.corpusDir.empty() && fs::is_directory(options.corpusDir, ec)) {
        const std::string c = options.corpusDir;
        magazine.corpusFiles += CopyBroken(c, "music", dir.Path() + "MAG/MUSIC/Corpus");
        magazine.corpusFiles += CopyBroken(c, "pictures", dir.Path() + "MAG/HIRES/Corpus");
        // The PNG files were already copied for HIRES, so those copied again here count twice in
        // corpusFiles.
        magazine.corpusFiles += CopyBroken(c, "pictures", dir.Path() + "MAG/ASCII/Corpus", ".png");
    } else {
        magazine.skipped.push_back("corpus files: no corpus at '" + options.corpusDir + "'");
    }
    return magazine;
}

// Compares the parent folder exactly, so `folder` must be spelled as in the recorded paths and
// without a final slash. A file already gone is no error, so the call can be repeated.
void DeleteVanishingFiles(const HostileMagazine& magazine, const std::string& folder) {
    for (const std::string& path : magazine.vanishing)
        if (fs::path(path).parent_path() == fs::path(folder))
            fs::remove(path);
}

// True only if the whole text is one of the forms below. Those ending in ")" have no full stop,
// since ")" comes before "." in ASCII; for the open and PNG errors, `[^.]\.` requires a single one
// at the end.
bool IsKnownFailureMessage(const std::string& text) {
    // The error box adds a full stop after a last character above '.'.
    static const std::regex known(R"(Cannot open file /.*[^.]\.|)"
                                  R"(Unknown picture file extension \(\..*\)|)"
                                  R"(JPEG error #[0-9]+\.|)"
                                  R"((Bitmap|Icon) image is not valid\.|)"
                                  R"(Metafile is not valid\.|)"
                                  R"(PNG image is not valid: .*[^.]\.|)"
                                  R"(Picture is too large \([0-9]+x[0-9]+\)|)"
                                  R"(Picture file is too large \([0-9]+ bytes\)|)"
                                  R"(List index out of bounds \(-?[0-9]+\))");
    return std::regex_match(text, known);
}

void WriteSampleLikeMagazine(const TempDir& dir) {
    TempDir scratch;
    WritePng(dir.Path() + "quartzwell.png", Swatch(681, 1522, 0xFF102030u));
    // Runs on across the categories, so each of the nine tunes has its own value, from 400 to 2000
    // in steps of 200.
    int n = 0;
    for (const char* category : {"ambient", "Beats", "chip"})
        for (int i = 0; i < 3; ++i, ++n)
            dir.Write(std::string("MAG/MUSIC/") + category + "/track" + std::to_string(i) + ".mod",
                      MakeModule(std::string(category) + " " + std::to_string(i),
                                 400 + 200 * uint32_t(n)));
    // Pages shorter than, as high as, and taller than the viewer's panel.
    WritePng(dir.MakeDir("MAG/ASCII/Gothic") + "/short.png", Swatch(400, 300, 0xFF60A060u));
    // Relies on the folder made for short.png just above, as WritePng creates none.
    WritePng(dir.Path() + "MAG/ASCII/Gothic/exact.png", Swatch(681, 522, 0xFF6060A0u));
    WritePng(dir.Path() + "MAG/ASCII/Gothic/tall.png", Swatch(900, 3000, 0xFFA06060u));
    dir.Write("MAG/ASCII/Gothic/readme.txt", "about these pages");
    // Twenty pages from 200x100 to 580x1240. Numbering from 10 to 29 keeps two digits, so order by
    // name is order by size.
    for (int i = 0; i < 20; ++i)
        WritePng(dir.MakeDir("MAG/ASCII/logos") + "/logo" + std::to_string(10 + i) + ".png",
                 Swatch(200 + 20 * i, 100 + 60 * i, 0xFF808080u + uint32_t(i)));
    // MakeDir returns the path without a final slash, so one is added for the names below.
    const std::string pics = dir.MakeDir("MAG/HIRES/photos") + "/";
    WritePng(pics + "a-wide.png", Swatch(1200, 300, 0xFFC0C040u));
    WriteJpeg(pics + "b-tall.jpg", Swatch(300, 900, 0xFF40C0C0u));
    WriteBmp24(pics + "c-small.bmp", Swatch(50, 40, 0xFFC040C0u));
    WriteJpeg(pics + "d-box.jpeg", Swatch(640, 473, 0xFF404040u));
    // A category with no files in it.
    dir.MakeDir("MAG/HIRES/empty");
}

} // namespace qw::testing
