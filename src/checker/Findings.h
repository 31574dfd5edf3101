// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the magazine checker reports: one finding per thing a reader will meet, and the two ways
// of writing them out (lines for people, one JSON object a line for scripts).
#include <string>

namespace qw::checker {

enum class Level {
    Ok,      // works as the maker meant
    Note,    // worth knowing: a file the program ignores, a page or picture shown cut, no title
    Problem, // the reader meets a message, silence, a cut name or a row they cannot open
};

struct Finding {
    Level level = Level::Ok;
    std::string section; // "INFO", "MUSIC", "ASCII", "HIRES", or "" for the magazine as a whole
    std::string path;    // relative to the magazine folder, as the folders spell it
    std::string kind;    // a short fixed word for scripts: "plays", "passed-over", "message", ...
    std::string text;    // the sentence for people
};

// "ok", "note" or "problem".
const char* LevelName(Level level);

// `text` on one line: tab, line feed and carriage return as \t, \n, \r, other control bytes and
// bytes that are not valid UTF-8 as \xHH.
std::string Printable(const std::string& text);

// "  ok       MAG/MUSIC/ambient/fog.xm: plays as a module, 1:02, title line "ambient - Fog"",
// made Printable.
std::string FormatText(const Finding& finding);

// {"level":"ok","section":"MUSIC","path":"...","kind":"plays","text":"..."}, no line break.
std::string FormatJson(const Finding& finding);

// `text` as the contents of a JSON string: quotes, backslashes and control characters escaped,
// and bytes that are not valid UTF-8 written as \u00XX of their value so the output stays UTF-8.
std::string JsonEscaped(const std::string& text);

} // namespace qw::checker
