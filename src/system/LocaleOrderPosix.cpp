// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/LocaleOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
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

// Windows' word sort counts the hyphen, the apostrophe and the dashes and minus signs below
// for nothing when it compares names by their letters, digits, symbols and accents: "lame-peak"
// lists after "lame.mp3", "co-op" beside "coop". Only names alike without them are told apart
// by them, the name without any first; then by where they stand, one later in the name first;
// then by which they are. The weights are Windows' own, so that ties break as there.
struct WordSortMark {
    UChar32 c;
    uint16_t weight;
};
constexpr WordSortMark kWordSortMarks[] = {
    {0x0027, 0x8012}, // apostrophe
    {0x002D, 0x8212}, // hyphen-minus
    {0x058A, 0x84AA}, // Armenian hyphen
    {0x07F4, 0x8112}, // NKo high tone apostrophe
    {0x07F5, 0x81A2}, // NKo low tone apostrophe
    {0x2010, 0x8412}, // hyphen
    {0x2011, 0x8512}, // non-breaking hyphen
    {0x2012, 0x8812}, // figure dash
    {0x2013, 0x8912}, // en dash
    {0x2014, 0x9012}, // em dash
    {0x2015, 0x9212}, // horizontal bar
    {0x2027, 0x8612}, // hyphenation point
    {0x2043, 0x8712}, // hyphen bullet
    {0x207B, 0x8316}, // superscript minus
    {0x208B, 0x8314}, // subscript minus
    {0x2212, 0x8312}, // minus sign
    {0x301C, 0x9312}, // wave dash
    {0x3030, 0x9412}, // wavy dash
    {0xFE31, 0x9014}, // presentation form for vertical em dash
    {0xFE32, 0x8914}, // presentation form for vertical en dash
    {0xFE58, 0x9012}, // small em dash
    {0xFE63, 0x8212}, // small hyphen-minus
    {0xFF07, 0x8013}, // full-width apostrophe
    {0xFF0D, 0x8213}, // full-width hyphen-minus
};

// Windows' weight of c if the word sort leaves it out, else 0.
uint16_t WordSortWeight(UChar32 c) {
    if (c != 0x27 && c != 0x2D && c < 0x058A)
        return 0;
    const auto* end = std::end(kWordSortMarks);
    const auto* it = std::lower_bound(std::begin(kWordSortMarks), end, c,
                                      [](const WordSortMark& m, UChar32 x) { return m.c < x; });
    return it != end && it->c == c ? it->weight : 0;
}

// Windows orders the symbols a file name may hold near their character codes, the math ones
// last; ICU's order of the same characters differs ("_" first). Each is given to the collator as
// the one holding its place in ICU's order, which orders them as Windows does and, being the
// same set of characters, can make no two names alike that were not.
constexpr char kWindowsSymbolOrder[] = "!#$%&(),.;@[]^_`{}~+=";
constexpr char kIcuSymbolOrder[] = "_,;!.()[]{}@&#%`^+=~$";
static_assert(sizeof kWindowsSymbolOrder == sizeof kIcuSymbolOrder);

constexpr std::array<char, 128> kAsciiStandIn = [] {
    std::array<char, 128> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<char>(i);
    for (size_t i = 0; kWindowsSymbolOrder[i]; ++i)
        table[static_cast<unsigned char>(kWindowsSymbolOrder[i])] = kIcuSymbolOrder[i];
    return table;
}();

// A name made ready for the collator: the text it orders (symbols given their stand-ins, the
// word sort's marks left out) and the marks that break ties, 4 bytes each (where, then which),
// comparing bytewise.
struct WordSortName {
    std::string_view text; // the name itself when nothing needed changing
    std::string changed;
    std::string marks;
};

// Whether byte b of a name may need changing: a symbol, a mark, or the lead byte of a
// character at or above the first mark beyond ASCII.
bool MayChange(uint8_t b) {
    return b >= 0x80 ? b >= 0xD6 : b == 0x27 || b == 0x2D || kAsciiStandIn[b] != char(b);
}

void SplitForWordSort(std::string_view name, WordSortName& out) {
    out.text = name;
    out.marks.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    if (std::none_of(bytes, bytes + length, MayChange))
        return;
    out.changed.clear();
    unsigned before = 0; // characters before this one that the collator weighs, accents aside
    for (int32_t pos = 0; pos < length;) {
        const int32_t start = pos;
        UChar32 c = bytes[pos];
        if (c < 0x80)
            ++pos;
        else
            U8_NEXT(bytes, pos, length, c);
        const uint16_t weight = c < 0 ? 0 : WordSortWeight(c);
        if (weight) {
            // Windows writes the place as 0xFFFF less it, so one later in the name sorts first.
            const unsigned place = 0xFFFF - std::min(before, 0xFFFFu);
            for (unsigned v : {place >> 8, place & 0xFF, unsigned(weight) >> 8, weight & 0xFFu})
                out.marks.push_back(static_cast<char>(v));
            continue;
        }
        if (c >= 0 && c < 0x80)
            out.changed.push_back(kAsciiStandIn[size_t(c)]);
        else
            out.changed.append(name.substr(size_t(start), size_t(pos - start)));
        if (c < 0x300 || u_getCombiningClass(c) == 0)
            ++before;
    }
    out.text = out.changed;
}

// ICU's collator, given names made ready as above. It is only used through its const
// functions, which ICU lets several threads call at once.
class IcuOrder final : public LocaleOrder {
public:
    explicit IcuOrder(std::unique_ptr<icu::Collator> collator) : m_collator(std::move(collator)) {}

    bool Compare(std::string_view a, std::string_view b, int& result) const override {
        // Buffers kept per thread: most names in a list hold a mark, and lists are long.
        thread_local WordSortName wa, wb;
        SplitForWordSort(a, wa);
        SplitForWordSort(b, wb);
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = m_collator->compareUTF8(Piece(wa.text), Piece(wb.text), status);
        result = r != UCOL_EQUAL ? static_cast<int>(r) : wa.marks.compare(wb.marks);
        return U_SUCCESS(status);
    }

    bool AppendSortKey(std::string_view name, std::string& keys) const override {
        thread_local WordSortName split;
        SplitForWordSort(name, split);
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(Piece(split.text));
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
        // ICU's terminating zero byte, the lowest, is kept before the marks: a key ends there
        // or goes on with them, so that they count only where all else is alike.
        keys.resize(start + needed - (split.marks.empty() ? 1 : 0));
        keys += split.marks;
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
