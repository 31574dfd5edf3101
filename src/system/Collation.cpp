// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/Collation.h"

#include "system/LocaleOrder.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>

namespace qw {

namespace {

void AppendFallbackKey(std::string_view name, std::string& keys) {
    for (char c : name)
        keys.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
}

// Appends the sort key of name to keys, without any terminating zero byte. Sort keys compare
// bytewise exactly as the order compares the names.
void AppendSortKey(const LocaleOrder* order, std::string_view name, std::string& keys) {
    if (!order || !order->AppendSortKey(name, keys))
        AppendFallbackKey(name, keys);
}

} // namespace

int CompareNames(std::string_view a, std::string_view b) {
    if (std::shared_ptr<const LocaleOrder> order = CurrentLocaleOrder()) {
        int result = 0;
        if (order->Compare(a, b, result))
            return (result > 0) - (result < 0);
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
    std::shared_ptr<const LocaleOrder> order = CurrentLocaleOrder();
    // All keys in one buffer: one allocation per list rather than one per name.
    std::string keys;
    keys.reserve(names.size() * 32);
    std::vector<Keyed> entries;
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t start = keys.size();
        AppendSortKey(order.get(), names[i], keys);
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
