#include "navigation/ListItems.h"

#include "system/Exception.h"

namespace qw {

const std::string& ListItem(const std::vector<std::string>& items, int index) {
    if (index < 0 || size_t(index) >= items.size())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items[size_t(index)];
}

std::string CaptionLine(const std::string& name) {
    std::string line = name;
    for (char& c : line) {
        auto byte = static_cast<unsigned char>(c);
        // "?" rather than U+FFFD: the list's font has no glyph for the replacement character.
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return line;
}

} // namespace qw
