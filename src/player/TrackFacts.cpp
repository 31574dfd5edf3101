// SPDX-License-Identifier: GPL-2.0-or-later
#include "player/TrackFacts.h"

#include <array>
#include <cmath>
#include <cstring>

namespace qw::player {

namespace {

constexpr size_t kId3v1Bytes = 128;
constexpr size_t kTitleFirst = 3; // after the "TAG" mark
constexpr size_t kTitleChars = 30;

// Code points of bytes 0x80 to 0x9F in Windows-1252; 0 where it defines none.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The code point of the UTF-8 sequence at `text[at]` and its length, or length 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
struct Decoded {
    char32_t c = 0;
    size_t length = 0;
};

Decoded DecodeUtf8(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || (lead >= 0xF0 && length != 4) || at + length > text.size())
        return {};
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {};
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {};
    return {c, length};
}

} // namespace

uint32_t TruncatedMilliseconds(float seconds) {
    // The product of a float and 1000 is exact in double, so nothing is rounded before the cut.
    double ms = std::trunc(double(seconds) * 1000.0);
    // Outside int64's range (and for NaN) the conversion would be undefined.
    if (!(ms > -9.2e18 && ms < 9.2e18))
        return 0;
    return uint32_t(int64_t(ms));
}

std::string Id3v1Title(const char* tag) {
    if (tag == nullptr)
        return std::string();
    std::string_view text(tag, strnlen(tag, kId3v1Bytes));
    if (text.size() <= kTitleFirst)
        return std::string();
    std::string_view title = text.substr(kTitleFirst, kTitleChars);
    size_t end = title.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view()
                                                     : title.substr(0, end + 1));
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char byte : text) {
        auto b = static_cast<unsigned char>(byte);
        char32_t c = b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char32_t(b);
        if (c == 0 && b != 0)
            out += '?';
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string ShownModuleTitle(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        Decoded d = DecodeUtf8(utf8, at);
        if (d.length == 0) {
            out += '?';
            ++at;
            continue;
        }
        if ((d.c >= 0x80 && d.c < 0xA0) || d.c == 0xFFFD)
            out += '?';
        else
            out.append(utf8.substr(at, d.length));
        at += d.length;
    }
    return out;
}

} // namespace qw::player
