// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/Findings.h"

#include "toolkit/Font.h"

#include <cstdio>

namespace qw::checker {

// Turns findings into output: one aligned line for people or one JSON object for scripts. Both
// formatters take the level word from LevelName and pass the free text through an escaper,
// Printable for the text line and JsonEscaped for JSON. The escapers walk the text by code point,
// copy well-formed characters unchanged, and spell out control characters and ill-formed bytes.
const char* LevelName(Level level) {
    switch (level) {
    case Level::Ok:
        return "ok";
    case Level::Note:
        return "note";
    case Level::Problem:
        return "problem";
    }
    return "ok";
}

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        const char32_t c = NextCodePoint(text, pos);
        // A real U+FFFD takes three bytes in UTF-8, so U+FFFD from a step of one byte means the
        // decoder met a bad byte.
        const bool illFormed = c == 0xFFFD && pos - start == 1;
        if (c == U'\t') {
            out += "\\t";
        } else if (c == U'\n') {
            out += "\\n";
        } else if (c == U'\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F || illFormed) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x",
                          unsigned(static_cast<unsigned char>(text[start])));
            out += escape;
        } else {
            out.append(text, start, pos - start);
        }
    }
    return out;
}

std::string FormatText(const Finding& finding) {
    std::string line = "  ";
    std::string level = LevelName(finding.level);
    // Pads the level word to nine columns: "ok" gets seven spaces and "problem" two. A level word
    // longer than nine letters would make the count wrap round.
    line += level + std::string(9 - level.size(), ' ');
    if (!finding.path.empty())
        line += Printable(finding.path) + ": ";
    return line + Printable(finding.text);
}

std::string JsonEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        const char32_t c = NextCodePoint(text, pos);
        char escape[8];
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            out += escape;
        } else if (c == 0xFFFD && pos - start == 1) {
            // An ill-formed byte, not a real U+FFFD: keep its value visible.
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          unsigned(static_cast<unsigned char>(text[start])));
            out += escape;
        } else {
            out.append(text, start, pos - start);
        }
    }
    return out;
}

// The level goes in unescaped because LevelName returns fixed plain words.
std::string FormatJson(const Finding& finding) {
    return std::string("{\"level\":\"") + LevelName(finding.level) + "\",\"section\":\"" +
           JsonEscaped(finding.section) + "\",\"path\":\"" + JsonEscaped(finding.path) +
           "\",\"kind\":\"" + JsonEscaped(finding.kind) + "\",\"text\":\"" +
           JsonEscaped(finding.text) + "\"}";
}

} // namespace qw::checker
