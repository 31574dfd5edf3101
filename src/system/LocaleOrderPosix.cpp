// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/LocaleOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <clocale>
#include <cstdlib>
#include <mutex>

namespace qw {

namespace {

// Locale names that carry no language: their order is ICU's root order.
bool IsNeutral(std::string_view posixName) {
    return posixName.empty() || posixName == "C" || posixName == "POSIX" ||
           posixName.starts_with("C.");
}

// The POSIX name of the collation locale, or "" when nothing language-specific is chosen.
// The environment is read directly as well, because ICU carries its own locale data and does
// not need the system to have the locale installed for setlocale to accept it.
std::string PosixCollationName() {
    const char* chosen = std::setlocale(LC_COLLATE, nullptr);
    if (chosen && !IsNeutral(chosen))
        return chosen;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return IsNeutral(value) ? std::string() : std::string(value);
    }
    return {};
}

// The ICU locale id to collate in; "" is the root locale.
std::string CollationLocaleId() {
    std::string posix = PosixCollationName();
    if (!posix.empty())
        return posix.substr(0, posix.find_first_of(".@")); // "de_DE.UTF-8@euro" -> "de_DE"
    std::string icuDefault = icu::Locale::getDefault().getName();
    // ICU reads "C" as en_US_POSIX, whose order puts every capital before every small letter;
    // folder lists must ignore case, so the neutral locale is the root order instead.
    if (icuDefault == "en_US_POSIX")
        return {};
    return icuDefault;
}

icu::StringPiece Piece(std::string_view text) {
    return icu::StringPiece(text.data(), static_cast<int32_t>(text.size()));
}

// ICU's collator. It is only used through its const functions, which ICU lets several threads
// call at once.
class IcuOrder final : public LocaleOrder {
public:
    explicit IcuOrder(std::unique_ptr<icu::Collator> collator) : m_collator(std::move(collator)) {}

    bool Compare(std::string_view a, std::string_view b, int& result) const override {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = m_collator->compareUTF8(Piece(a), Piece(b), status);
        result = static_cast<int>(r);
        return U_SUCCESS(status);
    }

    bool AppendSortKey(std::string_view name, std::string& keys) const override {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(Piece(name));
        const size_t start = keys.size();
        int32_t capacity = 16 + 3 * text.length();
        keys.resize(start + capacity);
        int32_t needed =
            m_collator->getSortKey(text, reinterpret_cast<uint8_t*>(keys.data() + start), capacity);
        if (needed > capacity) {
            keys.resize(start + needed);
            needed = m_collator->getSortKey(text, reinterpret_cast<uint8_t*>(keys.data() + start),
                                            needed);
        }
        if (needed <= 0) {
            keys.resize(start);
            return false;
        }
        keys.resize(start + needed - 1); // without ICU's terminating zero byte
        return true;
    }

private:
    std::unique_ptr<icu::Collator> m_collator;
};

} // namespace

std::shared_ptr<const LocaleOrder> CurrentLocaleOrder() {
    static std::mutex mutex;
    static bool made = false;
    static std::string madeFor;
    static std::shared_ptr<const LocaleOrder> order;
    std::string localeId = CollationLocaleId();
    std::lock_guard lock(mutex);
    if (made && localeId == madeFor)
        return order;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> fresh(
        icu::Collator::createInstance(icu::Locale(localeId.c_str()), status));
    if (U_SUCCESS(status) && fresh) {
        // Secondary strength: accents count, letter case does not.
        fresh->setAttribute(UCOL_STRENGTH, UCOL_SECONDARY, status);
    }
    if (U_FAILURE(status))
        fresh.reset();
    order = fresh ? std::make_shared<IcuOrder>(std::move(fresh)) : nullptr;
    made = true;
    madeFor = localeId;
    return order;
}

} // namespace qw
