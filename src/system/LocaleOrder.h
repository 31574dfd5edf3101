// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The system's locale-aware order of names with letter case ignored, as Collation.h uses it: on
// Windows CompareStringEx in the user's locale with NORM_IGNORECASE, on Linux ICU's collator for
// the process's collation locale, made to order punctuation as Windows does (hyphens,
// apostrophes and dashes left to the last, other symbols in Windows' order). Names are UTF-8.
#include <memory>
#include <string>
#include <string_view>

namespace qw {

class LocaleOrder {
public:
    virtual ~LocaleOrder() = default;
    // Sets `result` negative, zero or positive as a sorts before, alike with or after b; false
    // when the system could not compare them.
    virtual bool Compare(std::string_view a, std::string_view b, int& result) const = 0;
    // Appends the sort key of `name` to `keys`: keys compare bytewise as Compare compares the
    // names. False (nothing appended) when the system could not make one.
    virtual bool AppendSortKey(std::string_view name, std::string& keys) const = 0;
};

// The order for the current locale, made anew when the locale changed since the last call;
// null when the system can make none, and then names sort by ASCII case folding. Any thread may
// call it, and use what it returns while it holds it.
std::shared_ptr<const LocaleOrder> CurrentLocaleOrder();

} // namespace qw
