// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Windows only: paths and names are UTF-8 everywhere inside the program and UTF-16 at every call
// into the system. Ill-formed UTF-8 becomes U+FFFD; unpaired surrogates from the system too.
#include <string>
#include <string_view>

namespace qw {

std::wstring Utf16(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

} // namespace qw
