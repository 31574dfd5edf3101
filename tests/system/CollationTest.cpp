// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/Collation.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Puts the collation locale back as it was, whatever a test chose.
class CollationLocale : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < kVariables.size(); ++i) {
            const char* value = std::getenv(kVariables[i]);
            m_saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        m_savedIcuDefault = icu::Locale::getDefault();
    }
    void TearDown() override {
        for (size_t i = 0; i < kVariables.size(); ++i)
            SetVariable(kVariables[i], m_saved[i]);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_savedIcuDefault, status);
    }
    static void SetVariable(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // The language-neutral order, whatever the machine's environment says.
    static void UseNeutralLocale() {
        unsetenv("LC_ALL");
        unsetenv("LC_COLLATE");
        setenv("LANG", "C.UTF-8", 1);
    }

    static constexpr std::array<const char*, 3> kVariables = {"LC_ALL", "LC_COLLATE", "LANG"};
    std::array<std::optional<std::string>, 3> m_saved;
    icu::Locale m_savedIcuDefault;
};

Names Sorted(Names names) {
    qw::SortNames(names);
    return names;
}

TEST_F(CollationLocale, CaseIsIgnoredAndKept) {
    UseNeutralLocale();
    EXPECT_EQ(Sorted({"chip", "Beats", "ambient"}), (Names{"ambient", "Beats", "chip"}));
    EXPECT_EQ(qw::CompareNames("Music", "music"), 0);
    EXPECT_LT(qw::CompareNames("ambient", "Beats"), 0);
    EXPECT_GT(qw::CompareNames("chip", "Beats"), 0);
}

TEST_F(CollationLocale, EqualNamesAllKeptInByteOrderWhateverTheInputOrder) {
    UseNeutralLocale();
    // Names the collation finds equal keep a fixed order, so a folder read in another order
    // lists the same.
    Names names = {"intro", "INTRO", "Intro", "in\u200Btro"};
    std::sort(names.begin(), names.end());
    do {
        EXPECT_EQ(Sorted(names), (Names{"INTRO", "Intro", "intro", "in\u200Btro"}));
    } while (std::next_permutation(names.begin(), names.end()));
    // Accents count before case does.
    EXPECT_EQ(Sorted({"Ärger", "arger", "Arger"}), (Names{"Arger", "arger", "Ärger"}));
}

// Only letter case makes two folder names one; every other likeness keeps them apart.
TEST_F(CollationLocale, OnlyCaseVariantsFoldAlike) {
    struct Pair {
        const char* a;
        const char* b;
        bool alike;
    };
    const Pair pairs[] = {
        {"Chip", "cHIP", true},
        {"\u00C4rger", "\u00E4RGER", true}, // Ärger / äRGER
        {"\u03A3\u03BF\u03BB\u03BF", "\u03C3\u03BF\u03BB\u03BF",
         true},                                      // Greek capital and small sigma
        {"stra\u1E9Ee", "stra\u00DFe", true},        // capital and small sharp s
        {"Chip", "\uFF23\uFF48\uFF49\uFF50", false}, // full-width letters
        {"fin", "\uFB01n", false},                   // ligature fi
        {"x2", "x\u00B2", false},                    // superscript two
        {"ab", "a\u200Bb", false},                   // zero-width space
        {"ab", "a\x01b", false},                     // control character
        {"b\xc3", "b\xff", false},                   // two different invalid bytes
        {"b\xff", "B\xff", true},                    // case still folds around them
        {"Aarhus", "\u00C5rhus", false},
        {"strasse", "stra\u00DFe", false},
        {"i", "\u0131", false}, // dotless i
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " / " + p.b);
        EXPECT_EQ(qw::FoldCase(p.a) == qw::FoldCase(p.b), p.alike);
        Names names = {p.b, p.a};
        qw::DropCaseVariants(names);
        EXPECT_EQ(names.size(), p.alike ? 1u : 2u);
        if (p.alike) {
            EXPECT_EQ(names[0], std::min<std::string>(p.a, p.b)); // the first by byte order
        }
    }
}

TEST_F(CollationLocale, IllFormedUtf8SortsWithoutFailing) {
    UseNeutralLocale();
    // Truncated sequence, lone continuation byte, overlong form, byte never valid in UTF-8.
    EXPECT_EQ(Sorted({"c", "b\xc3", "\x80", "a\xc0\xafz", "b\xff", ""}),
              (Names{"", "a\xc0\xafz", "b\xc3", "b\xff", "c", "\x80"}));
    EXPECT_LT(qw::CompareNames("b\xff", "c"), 0);
}

// Windows lists names in its word sort: hyphens, apostrophes and dashes count only where the
// names are alike without them, after accents; then a name without any first, then the one with
// its mark later in the name, then by which mark. Each list is in the order Windows lists it.
TEST_F(CollationLocale, PunctuationOrdersAsOnWindows) {
    UseNeutralLocale();
    const Names lists[] = {
        {"lame.mp3", "lame1.mp3", "lame-peak.mp3", "lamer.mp3"},
        {"coop", "coop-", "coo-p", "co'op", "co-op", "co--op", "c-oop", "-coop", "coopa", "cop"},
        {"ea", "e-a", "\u00E9a", "\u00E9-a", "eb"}, // accents count before the hyphen
        {"a b", "ab", "a-b", "a\uFF0Db", "a\u2010b", "a\u2013b", "abc"}, // dashes too
        {"rock n roll", "Rock 'n' Roll", "rock-n-roll"},
        {"", "'", "-", "--", "0"},
        // Other symbols sort before digits and letters, in Windows' order.
        {"lame(1).mp3", "lame.mp3", "lame_x.mp3", "lame1.mp3"},
        {"Song & Dance", "Song (live)", "Song, Dance", "Song.mod", "Song_2", "Song+1", "Song2"},
        {"a b", "a!b", "a#b", "a$b", "a%b", "a&b", "a(b", "a)b", "a,b", "a.b", "a;b", "a@b",
         "a[b", "a]b", "a^b", "a_b", "a`b", "a{b", "a}b", "a~b", "a+b", "a=b", "a0b", "aa"},
    };
    for (const Names& expected : lists) {
        SCOPED_TRACE(expected[1]);
        Names reversed(expected.rbegin(), expected.rend());
        EXPECT_EQ(Sorted(reversed), expected);
        for (size_t i = 1; i < expected.size(); ++i) {
            EXPECT_LT(qw::CompareNames(expected[i - 1], expected[i]), 0)
                << expected[i - 1] << " / " << expected[i];
            EXPECT_GT(qw::CompareNames(expected[i], expected[i - 1]), 0)
                << expected[i] << " / " << expected[i - 1];
        }
    }
    // Case is still ignored around the marks; names alike keep byte order.
    EXPECT_EQ(qw::CompareNames("Co-op", "co-op"), 0);
    EXPECT_EQ(Sorted({"co-op", "coop", "Co-op"}), (Names{"coop", "Co-op", "co-op"}));
    // Another language's order is kept beneath: in Swedish, Ä after Z still.
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    EXPECT_EQ(Sorted({"\u00C4-rger", "Zebra", "Apfel-1"}),
              (Names{"Apfel-1", "Zebra", "\u00C4-rger"}));
}

struct LocaleCase {
    const char* lcAll;
    const char* lcCollate;
    const char* lang;
    const char* icuDefault; // nullptr: leave ICU's default alone
    Names expected;
};

TEST_F(CollationLocale, OrderFollowsTheUsersLocale) {
    const Names german = {"Apfel", "Ärger", "birne", "Zebra"};
    const Names swedish = {"Apfel", "birne", "Zebra", "Ärger"}; // Ä is a letter after Z
    const LocaleCase cases[] = {
        {"de_DE.UTF-8", nullptr, nullptr, nullptr, german},
        {"sv_SE.UTF-8", nullptr, nullptr, nullptr, swedish},
        {nullptr, "sv_SE.UTF-8", "de_DE.UTF-8", nullptr, swedish}, // LC_COLLATE before LANG
        {"de_DE.UTF-8", "sv_SE.UTF-8", nullptr, nullptr, german},  // LC_ALL before LC_COLLATE
        {nullptr, nullptr, "sv_SE.UTF-8@euro", nullptr, swedish},
        {nullptr, nullptr, "C.UTF-8", "sv_SE", swedish}, // neutral environment: ICU's default
        // ICU reads "C" as a locale that orders every capital first; case must still not count.
        {nullptr, nullptr, "C", "en_US_POSIX", german},
        {nullptr, nullptr, nullptr, "", german},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "-") + " LC_COLLATE=" +
                     (c.lcCollate ? c.lcCollate : "-") + " LANG=" + (c.lang ? c.lang : "-") +
                     " ICU=" + (c.icuDefault ? c.icuDefault : "-"));
        SetVariable("LC_ALL", c.lcAll ? std::optional<std::string>(c.lcAll) : std::nullopt);
        SetVariable("LC_COLLATE",
                    c.lcCollate ? std::optional<std::string>(c.lcCollate) : std::nullopt);
        SetVariable("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(c.icuDefault ? icu::Locale(c.icuDefault) : m_savedIcuDefault,
                                status);

        EXPECT_EQ(Sorted({"Zebra", "Ärger", "birne", "Apfel"}), c.expected);
        // Single comparisons must agree with the sort keys the lists are sorted by.
        for (size_t i = 1; i < c.expected.size(); ++i)
            EXPECT_LT(qw::CompareNames(c.expected[i - 1], c.expected[i]), 0)
                << c.expected[i - 1] << " / " << c.expected[i];
    }
}

} // namespace

namespace {

TEST(Collation, ThreadsSortAtOnceAsOneThreadSorts) {
    Names names;
    for (int i = 0; i < 400; ++i)
        names.push_back((i % 3 ? "Élan " : "elan ") + std::to_string((i * 7919) % 1000));
    Names alone = names;
    qw::SortNames(alone);
    std::vector<Names> sorted(4, names);
    std::vector<std::thread> threads;
    for (Names& list : sorted)
        threads.emplace_back([&list] {
            for (int round = 0; round < 20; ++round) {
                Names copy = list;
                qw::SortNames(copy);
                if (round == 19)
                    list = copy;
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const Names& list : sorted)
        EXPECT_EQ(list, alone);
}

} // namespace
