// SPDX-License-Identifier: GPL-2.0-or-later
// The candidates as fontconfig sorts the system's faces for sans-serif text.
#include "toolkit/FontFallback.h"

#include "pictures/FontconfigCalls.h"
#include "system/FileReading.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <set>

namespace qw {

void FontFallback::LoadCandidates() {
    m_loaded = true;
    // Nothing of fontconfig's is kept past this function: what is needed is copied out, so
    // that no cache stays referenced when fontconfig is shut down at exit.
    FcConfig* config = Fontconfig().FcInitLoadConfigAndFonts();
    if (!config)
        return;
    // A reader's machine may have no faces for other scripts at all: the carried ones join the
    // system's, sorted with them.
    const std::string carried = CarriedFontFolder();
    if (!carried.empty() && files::Readable(carried))
        Fontconfig().FcConfigAppFontAddDir(config,
                                           reinterpret_cast<const FcChar8*>(carried.c_str()));
    FcPattern* pattern = Fontconfig().FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    Fontconfig().FcConfigSubstitute(config, pattern, FcMatchPattern);
    Fontconfig().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Untrimmed: a face that only repeats characters of an earlier one stays a candidate, so
    // that a colour face ahead of it cannot hide its plain glyphs.
    FcFontSet* set = Fontconfig().FcFontSort(config, pattern, FcFalse, nullptr, &result);
    Fontconfig().FcPatternDestroy(pattern);
    std::set<std::string> families;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8 *file = nullptr, *format = nullptr, *family = nullptr;
        FcCharSet* charset = nullptr;
        int index = 0;
        FcBool colour = FcFalse, outline = FcTrue, variable = FcFalse;
        if (Fontconfig().FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            Fontconfig().FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
            continue;
        Fontconfig().FcPatternGetInteger(font, FC_INDEX, 0, &index);
        Fontconfig().FcPatternGetBool(font, FC_COLOR, 0, &colour);
        Fontconfig().FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
        Fontconfig().FcPatternGetBool(font, FC_VARIABLE, 0, &variable);
        Fontconfig().FcPatternGetString(font, FC_FONTFORMAT, 0, &format);
        Fontconfig().FcPatternGetString(font, FC_FAMILY, 0, &family);
        // The shaper reads OpenType tables: TrueType and CFF faces only, no colour bitmaps,
        // no bitmap-only faces, no variable instances.
        const char* f = reinterpret_cast<const char*>(format);
        const bool sfnt = f && (std::strcmp(f, "TrueType") == 0 || std::strcmp(f, "CFF") == 0);
        if (colour || !outline || variable || !sfnt || (index >> 16) != 0)
            continue;
        // The first face of a family in this order is its regular style; bold and italic
        // ones would only ever repeat it.
        if (family && !families.insert(reinterpret_cast<const char*>(family)).second)
            continue;
        FcCharSet* copy = Fontconfig().FcCharSetCreate();
        Fontconfig().FcCharSetMerge(copy, charset, nullptr);
        m_candidates.push_back({reinterpret_cast<const char*>(file), index, copy});
    }
    if (set)
        Fontconfig().FcFontSetDestroy(set);
    Fontconfig().FcConfigDestroy(config);
}

bool FontFallback::SlotHas(int slot, char32_t cp) const {
    return Fontconfig().FcCharSetHasChar(
               static_cast<FcCharSet*>(m_candidates[size_t(slot)].coverage), FcChar32(cp)) ==
           FcTrue;
}

} // namespace qw
