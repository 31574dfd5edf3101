// SPDX-License-Identifier: GPL-2.0-or-later
#include "navigation/ListItems.h"

#include "system/Exception.h"

namespace qw {

// Stateless helpers for names: a bounds-checked list lookup, an ASCII-only suffix test and a
// filter that masks control bytes one for one.
const std::string& ListItem(const std::vector<std::string>& items, int index) {
    if (index < 0 || size_t(index) >= items.size())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items[size_t(index)];
}

bool EndsWithCaseBlind(std::string_view name, std::string_view suffix) {
    // Without this test the subtraction below would wrap and substr would throw.
    if (name.size() < suffix.size())
        return false;
    std::string_view tail = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        // Only the name is folded, so upper case in the suffix never matches.
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != suffix[i])
            return false;
    }
    return true;
}

std::string CaptionLine(const std::string& name) {
    std::string line = name;
    for (char& c : line) {
        // Where char is signed, UTF-8 bytes from 0x80 up would compare below 0x20 and be masked
        // too.
        auto byte = static_cast<unsigned char>(c);
        // "?" rather than U+FFFD: the list's font has no glyph for the replacement character.
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return line;
}

} // namespace qw
