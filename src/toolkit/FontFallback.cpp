// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/FontFallback.h"

#include "system/Exception.h"
#include "system/ExeFolder.h"

namespace qw {

// Picks a face for characters the main font lacks and opens it at the wanted size. FaceFor asks
// SlotFor for a candidate index, loading the candidate list on the first lookup, and Face turns
// that index and a pixel size into an opened face. Both answers are cached, including failures.
std::string CarriedFontFolder() {
    try {
        return ExeFolder() + "lib/fonts/";
    } catch (const Exception&) {
        return {};
    }
}

FontFallback& FontFallback::Instance() {
    static FontFallback* registry = new FontFallback(); // outlives every label
    return *registry;
}

int FontFallback::SlotFor(char32_t cp) {
    if (auto it = m_slotOf.find(cp); it != m_slotOf.end())
        return it->second;
    if (!m_loaded)
        LoadCandidates();
    // A miss is stored as -1 too, so a character without a face is searched for once.
    int slot = -1;
    for (size_t i = 0; i < m_candidates.size() && slot < 0; ++i)
        if (SlotHas(int(i), cp))
            slot = int(i);
    m_slotOf.emplace(cp, slot);
    return slot;
}

FontFace* FontFallback::Face(int slot, int pixels) {
    auto key = std::make_pair(slot, pixels);
    if (auto it = m_faces.find(key); it != m_faces.end())
        return it->second.get();
    const Candidate& c = m_candidates[size_t(slot)];
    auto face = FontFace::Open(c.file, c.index, pixels, Hinting::Light);
    // A face that failed to open stays as null, which OpenedFiles skips.
    return m_faces.emplace(key, std::move(face)).first->second.get();
}

FontFace* FontFallback::FaceFor(std::span<const char32_t> cps, int pixels) {
    if (cps.empty())
        return nullptr;
    const int first = SlotFor(cps[0]);
    if (first < 0)
        return nullptr;
    auto coversAll = [&](int slot) {
        for (char32_t cp : cps)
            if (!SlotHas(slot, cp))
                return false;
        return true;
    };
    if (!coversAll(first)) {
        // A face chosen for one of the marks may hold the letter as well.
        for (size_t i = 1; i < cps.size(); ++i) {
            // If slot 0 has the letter but not its mark, and the mark's slot 3 has both, slot 3
            // draws the whole cluster.
            int s = SlotFor(cps[i]);
            if (s >= 0 && coversAll(s))
                return Face(s, pixels);
        }
    }
    return Face(first, pixels);
}

std::vector<std::string> FontFallback::OpenedFiles() const {
    std::vector<std::string> files;
    for (const auto& [key, face] : m_faces)
        if (face)
            files.push_back(face->File());
    return files;
}

} // namespace qw
