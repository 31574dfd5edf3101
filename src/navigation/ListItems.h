// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reading the folder lists' items the way the file list and the category menu need them.
#include <string>
#include <string_view>
#include <vector>

namespace qw {

// The item at `index`; an index outside the list throws qw::Exception "List index out of
// bounds (index)", the list's own index error, which the dispatcher shows. The reference is
// owned by `items`.
const std::string& ListItem(const std::vector<std::string>& items, int index);

// True when `name` ends in `suffix` with A to Z lowered; every other byte must match as it
// is. `suffix` is written in lower case. The file list and the player pick a file's kind by
// its last characters this way, dot or no dot ("x_mp3" plays as an MP3).
bool EndsWithCaseBlind(std::string_view name, std::string_view suffix);

// `name` as one line of the file list's caption: every control byte (below 0x20, and 0x7F)
// becomes "?", so that no name can add, split or shift lines. Only for showing; paths keep the
// real name.
std::string CaptionLine(const std::string& name);

} // namespace qw
