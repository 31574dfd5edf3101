// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/LocaleOrder.h"

#include "system/WideText.h"

#include <windows.h>

namespace qw {

namespace {

// The user's locale, case ignored: what a sorted list box of Windows itself shows. Windows
// looks the user's locale up at each call, so one order serves every change of it.
class UserLocaleOrder final : public LocaleOrder {
public:
    bool Compare(std::string_view a, std::string_view b, int& result) const override {
        const std::wstring wa = Utf16(a), wb = Utf16(b);
        const int r =
            CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, wa.c_str(), int(wa.size()),
                            wb.c_str(), int(wb.size()), nullptr, nullptr, 0);
        if (r == 0)
            return false;
        result = r - CSTR_EQUAL;
        return true;
    }

    bool AppendSortKey(std::string_view name, std::string& keys) const override {
        const std::wstring wide = Utf16(name);
        const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
        // An empty name still has a key (its terminating byte alone).
        const int needed = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.c_str(),
                                         int(wide.size()), nullptr, 0, nullptr, nullptr, 0);
        if (needed <= 0)
            return wide.empty();
        const size_t start = keys.size();
        keys.resize(start + size_t(needed));
        const int got = LCMapStringEx(
            LOCALE_NAME_USER_DEFAULT, flags, wide.c_str(), int(wide.size()),
            reinterpret_cast<LPWSTR>(keys.data() + start), needed, nullptr, nullptr, 0);
        if (got <= 0) {
            keys.resize(start);
            return false;
        }
        keys.resize(start + size_t(got) - 1); // without the terminating zero byte
        return true;
    }
};

} // namespace

std::shared_ptr<const LocaleOrder> CurrentLocaleOrder() {
    static const auto order = std::make_shared<const UserLocaleOrder>();
    return order;
}

} // namespace qw
