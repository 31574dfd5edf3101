// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/LocaleOrder.h"

#include "system/WideText.h"

#include <windows.h>

#include <vector>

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
        // The key's length in bytes, with its terminating zero byte. The key is made in a
        // buffer of its own with room to spare: not every implementation of the call keeps to
        // the length it announced.
        const int needed = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.c_str(),
                                         int(wide.size()), nullptr, 0, nullptr, nullptr, 0);
        if (needed <= 0)
            return false;
        std::vector<BYTE> key(size_t(needed) * 2 + 64);
        const int got = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, wide.c_str(),
                                      int(wide.size()), reinterpret_cast<LPWSTR>(key.data()),
                                      int(key.size()), nullptr, nullptr, 0);
        if (got <= 0 || size_t(got) > key.size())
            return false;
        keys.append(reinterpret_cast<const char*>(key.data()), size_t(got) - 1);
        return true;
    }
};

} // namespace

std::shared_ptr<const LocaleOrder> CurrentLocaleOrder() {
    static const auto order = std::make_shared<const UserLocaleOrder>();
    return order;
}

} // namespace qw
