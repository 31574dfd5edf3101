#pragma once
// How folder and file names are ordered: locale-aware, with letter case ignored. Names are
// bytes read as UTF-8; ill-formed sequences compare as U+FFFD, so no name can fail to sort.
//
// The locale is the one the process collates in: setlocale(LC_COLLATE) when the program has
// chosen one, otherwise the first of LC_ALL, LC_COLLATE and LANG that is set, otherwise ICU's
// default locale. "C" and "POSIX" mean the language-neutral order. The locale is looked up on
// every call, so a change of it takes effect on the next call. One thread only.
#include <string>
#include <string_view>
#include <vector>

namespace qw {

// Compares two names: negative when a sorts before b, zero when the collation finds them equal
// (for instance "Music" and "music"), positive when a sorts after b.
int CompareNames(std::string_view a, std::string_view b);

// Sorts names ascending by CompareNames and keeps one name of each group that compares equal:
// the one that comes first by byte order, so the result does not depend on the input order.
void SortUniqueNames(std::vector<std::string>& names);

} // namespace qw
