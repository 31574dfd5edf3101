// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// How folder and file names are ordered: locale-aware, with letter case ignored. Names are
// bytes read as UTF-8; ill-formed sequences compare as U+FFFD, so no name can fail to sort.
//
// On Linux the locale is the one the process collates in: setlocale(LC_COLLATE) when the program
// has chosen one, otherwise the first of LC_ALL, LC_COLLATE and LANG that is set, otherwise
// ICU's default locale. "C" and "POSIX" mean the language-neutral order. On Windows it is the
// user's locale (LocaleOrder.h). The locale is looked up on every call, so a change of it takes
// effect on the next call. Any thread may call these.
#include <string>
#include <string_view>
#include <vector>

namespace qw {

// Compares two names: negative when a sorts before b, zero when the collation finds them equal
// (for instance "Music" and "music"), positive when a sorts after b.
int CompareNames(std::string_view a, std::string_view b);

// Sorts names ascending by CompareNames; names that compare equal ("Intro" and "INTRO", or
// names that differ only in characters the collation ignores) keep byte order among
// themselves, so the result does not depend on the order the names were read in. Nothing is
// dropped.
void SortNames(std::vector<std::string>& names);

// The name with letter case folded, character by character (simple case folding: "Chip" and
// "CHIP" fold alike, but full-width letters, ligatures, superscripts, zero-width and control
// characters fold to themselves). Bytes that are not well-formed UTF-8 are kept as they are, so
// two different invalid bytes never fold alike.
std::string FoldCase(std::string_view name);

// Keeps one name of each group whose names fold to the same case (FoldCase): the first by byte
// order. The order of the names kept does not change.
void DropCaseVariants(std::vector<std::string>& names);

} // namespace qw
