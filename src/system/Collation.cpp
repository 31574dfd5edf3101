// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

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

// The collator for the current locale, remade when the locale changes; null only when ICU
// cannot make one at all, and then names fall back to ASCII case folding. A collator is only
// used through its const functions, which ICU lets several threads call at once; each caller
// keeps the one it was given alive while it uses it.
std::shared_ptr<const icu::Collator> CurrentCollator() {
    static std::mutex mutex;
    static bool made = false;
    static std::string madeFor;
    static std::shared_ptr<const icu::Collator> collator;
    std::string localeId = CollationLocaleId();
    std::lock_guard lock(mutex);
    if (made && localeId == madeFor)
        return collator;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> fresh(
        icu::Collator::createInstance(icu::Locale(localeId.c_str()), status));
    if (U_SUCCESS(status) && fresh) {
        // Secondary strength: accents count, letter case does not.
        fresh->setAttribute(UCOL_STRENGTH, UCOL_SECONDARY, status);
    }
    if (U_FAILURE(status))
        fresh.reset();
    collator = std::move(fresh);
    made = true;
    madeFor = localeId;
    return collator;
}

icu::StringPiece Piece(std::string_view text) {
    return icu::StringPiece(text.data(), static_cast<int32_t>(text.size()));
}

void AppendFallbackKey(std::string_view name, std::string& keys) {
    for (char c : name)
        keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
}

// Appends the sort key of name to keys, without ICU's terminating zero byte. Sort keys compare
// bytewise exactly as the collator compares the names.
void AppendSortKey(const icu::Collator* collator, std::string_view name, std::string& keys) {
    if (!collator) {
        AppendFallbackKey(name, keys);
        return;
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(Piece(name));
    const size_t start = keys.size();
    int32_t capacity = 16 + 3 * text.length();
    keys.resize(start + capacity);
    int32_t needed =
        collator->getSortKey(text, reinterpret_cast<uint8_t*>(keys.data() + start), capacity);
    if (needed > capacity) {
        keys.resize(start + needed);
        needed =
            collator->getSortKey(text, reinterpret_cast<uint8_t*>(keys.data() + start), needed);
    }
    if (needed <= 0) {
        keys.resize(start);
        AppendFallbackKey(name, keys);
        return;
    }
    keys.resize(start + needed - 1);
}

} // namespace

int CompareNames(std::string_view a, std::string_view b) {
    if (std::shared_ptr<const icu::Collator> collator = CurrentCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult result = collator->compareUTF8(Piece(a), Piece(b), status);
        if (U_SUCCESS(status))
            return static_cast<int>(result);
    }
    std::string keys;
    AppendFallbackKey(a, keys);
    const size_t split = keys.size();
    AppendFallbackKey(b, keys);
    int result =
        std::string_view(keys).substr(0, split).compare(std::string_view(keys).substr(split));
    return (result > 0) - (result < 0);
}

void SortNames(std::vector<std::string>& names) {
    struct Keyed {
        size_t keyStart;
        size_t keyLength;
        size_t name;
    };
    std::shared_ptr<const icu::Collator> collator = CurrentCollator();
    // All keys in one buffer: one allocation per list rather than one per name.
    std::string keys;
    keys.reserve(names.size() * 32);
    std::vector<Keyed> entries;
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t start = keys.size();
        AppendSortKey(collator.get(), names[i], keys);
        entries.push_back({start, keys.size() - start, i});
    }
    const std::string_view allKeys(keys);
    auto keyOf = [&](const Keyed& e) { return allKeys.substr(e.keyStart, e.keyLength); };
    std::sort(entries.begin(), entries.end(), [&](const Keyed& a, const Keyed& b) {
        if (int c = keyOf(a).compare(keyOf(b)))
            return c < 0;
        return names[a.name] < names[b.name];
    });
    std::vector<std::string> sorted;
    sorted.reserve(entries.size());
    for (const Keyed& e : entries)
        sorted.push_back(std::move(names[e.name]));
    names = std::move(sorted);
}

std::string FoldCase(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    for (int32_t pos = 0; pos < length;) {
        const int32_t start = pos;
        UChar32 c;
        U8_NEXT(bytes, pos, length, c);
        if (c < 0) {
            // 0xFF never occurs in UTF-8, so an escaped invalid byte cannot meet a real character.
            for (int32_t i = start; i < pos; ++i) {
                folded.push_back('\xff');
                folded.push_back(static_cast<char>(bytes[i]));
            }
            continue;
        }
        const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        uint8_t out[U8_MAX_LENGTH];
        int32_t n = 0;
        U8_APPEND_UNSAFE(out, n, f); // a folded code point is a valid one, at most 4 bytes
        folded.append(reinterpret_cast<const char*>(out), size_t(n));
    }
    return folded;
}

void DropCaseVariants(std::vector<std::string>& names) {
    if (names.size() < 2)
        return;
    // Per folded name, the index of the name kept: the first by byte order.
    std::unordered_map<std::string, size_t> kept;
    kept.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        auto [it, added] = kept.try_emplace(FoldCase(names[i]), i);
        if (!added && names[i] < names[it->second])
            it->second = i;
    }
    if (kept.size() == names.size())
        return;
    std::vector<bool> keep(names.size(), false);
    for (const auto& entry : kept)
        keep[entry.second] = true;
    std::vector<std::string> result;
    result.reserve(kept.size());
    for (size_t i = 0; i < names.size(); ++i)
        if (keep[i])
            result.push_back(std::move(names[i]));
    names = std::move(result);
}

} // namespace qw
