#pragma once
// Reading the folder lists' items the way the file list and the category menu need them.
#include <string>
#include <vector>

namespace qw {

// The item at `index`; an index outside the list throws qw::Exception "List index out of
// bounds (index)", the list's own index error, which the dispatcher shows. The reference is
// owned by `items`.
const std::string& ListItem(const std::vector<std::string>& items, int index);

// `name` as one line of the file list's caption: every control byte (below 0x20, and 0x7F)
// becomes "?", so that no name can add, split or shift lines. Only for showing; paths keep the
// real name.
std::string CaptionLine(const std::string& name);

} // namespace qw
