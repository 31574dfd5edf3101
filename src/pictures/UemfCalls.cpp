// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/UemfCalls.h"

namespace qw {

QW_LAZY_TABLE(UemfCalls, Uemf, QW_SONAME_UEMF, QW_UEMF_FUNCTIONS)

} // namespace qw
