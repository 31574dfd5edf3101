// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/HarfBuzzCalls.h"

namespace qw {

QW_LAZY_TABLE(HarfBuzzCalls, HarfBuzz, QW_SONAME_HARFBUZZ, QW_HARFBUZZ_FUNCTIONS)

} // namespace qw
