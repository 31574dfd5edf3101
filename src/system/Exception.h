// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one exception type that stand-ins raise for recoverable failures. It reaches the
// application's dispatcher, which shows its message in the error box and goes on.
#include <stdexcept>
#include <string>

namespace qw {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qw
