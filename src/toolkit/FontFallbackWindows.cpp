// SPDX-License-Identifier: GPL-2.0-or-later
// The candidates on Windows: the faces for other scripts that Windows 10 and 11 install, in the
// Fonts folder, then the program's own; each is asked by FreeType which characters it has.
#include "toolkit/FontFallback.h"

#include "system/FileReading.h"
#include "system/FontFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace qw {

namespace {

// Latin, Greek and Cyrillic first, then the faces of other scripts, then symbols.
constexpr const char* kFaceFiles[] = {
    "segoeui.ttf",  "arial.ttf",    "tahoma.ttf",  "seguisym.ttf",   "msyh.ttc",
    "msgothic.ttc", "malgun.ttf",   "Nirmala.ttf", "simsun.ttc",     "mingliub.ttc",
    "ebrima.ttf",   "himalaya.ttf", "mmrtext.ttf", "javatext.ttf",   "taile.ttf",
    "gadugi.ttf",   "leelawui.ttf", "micross.ttf", "segoeuiemj.ttf",
};

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

} // namespace

void FontFallback::LoadCandidates() {
    m_loaded = true;
    if (!Library())
        return;
    const std::string fonts = SystemFontFolder();
    std::vector<std::string> files;
    for (const char* name : kFaceFiles)
        files.push_back(fonts + name);
    const std::string carried = CarriedFontFolder();
    if (!carried.empty())
        files.push_back(carried + "DejaVuSans.ttf");
    for (const std::string& file : files) {
        if (!files::Readable(file))
            continue;
        FT_Face face = nullptr;
        if (FT_New_Face(Library(), file.c_str(), 0, &face) != 0)
            continue;
        // The shaper reads OpenType tables: outline faces only, no colour bitmaps.
        if (!FT_IS_SCALABLE(face) || FT_HAS_COLOR(face) ||
            FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
            FT_Done_Face(face);
            continue;
        }
        m_candidates.push_back({file, 0, face});
    }
}

bool FontFallback::SlotHas(int slot, char32_t cp) const {
    return FT_Get_Char_Index(static_cast<FT_Face>(m_candidates[size_t(slot)].coverage), cp) != 0;
}

} // namespace qw
