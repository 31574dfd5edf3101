// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/CairoCalls.h"

namespace qw {

QW_LAZY_TABLE(CairoCalls, Cairo, QW_SONAME_CAIRO, QW_CAIRO_FUNCTIONS)

} // namespace qw
