#include "player/TrackFacts.h"

#include <cmath>
#include <cstring>

namespace qw::player {

namespace {

constexpr size_t kId3v1Bytes = 128;
constexpr size_t kTitleFirst = 3; // after the "TAG" mark
constexpr size_t kTitleChars = 30;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool IsMp3Path(std::string_view path) {
    if (path.size() < 3)
        return false;
    std::string_view last = path.substr(path.size() - 3);
    return LowerAscii(last[0]) == 'm' && LowerAscii(last[1]) == 'p' && LowerAscii(last[2]) == '3';
}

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

} // namespace qw::player
