// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Faces for the characters the labels' own face lacks, found through fontconfig on Linux and
// among the faces every Windows has in its Fonts folder on Windows. The system's fonts are
// sorted once, on the first character that needs them; after that each character's
// answer is kept, so a lookup costs a table probe. A face is opened only when a character
// drawn in it first appears. Colour faces (colour emoji) are never chosen: the renderer draws
// coverage in the text's colour, and an outline face gives a plain glyph instead.
#include "toolkit/FontFace.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qw {

// The faces the portable program carries (lib/fonts/ beside the executable, ending in "/"),
// looked at before the system's: the labels' Tahoma and a fallback face. The folder need not
// exist.
std::string CarriedFontFolder();

class FontFallback {
public:
    // The one registry; it lives until the program ends.
    static FontFallback& Instance();

    // The face that draws every one of `cps` at `pixels` pixels, preferring the face that fits
    // `cps[0]` (a cluster: a character and the marks on it); when no face has them all, the
    // face of `cps[0]` alone. Null when no installed face has `cps[0]`.
    FontFace* FaceFor(std::span<const char32_t> cps, int pixels);
    // Every face opened so far, for reports.
    std::vector<std::string> OpenedFiles() const;

private:
    struct Candidate {
        std::string file;
        int index = 0;
        // The characters the face has, kept as long as the program runs: a copy of its
        // fontconfig character set on Linux, the face opened by FreeType on Windows.
        void* coverage = nullptr;
    };
    void LoadCandidates();
    // The first candidate holding `cp`, or -1; kept per character.
    int SlotFor(char32_t cp);
    bool SlotHas(int slot, char32_t cp) const;
    FontFace* Face(int slot, int pixels);

    bool m_loaded = false;
    std::vector<Candidate> m_candidates;
    std::unordered_map<char32_t, int> m_slotOf;
    std::map<std::pair<int, int>, std::unique_ptr<FontFace>> m_faces;
};

} // namespace qw
