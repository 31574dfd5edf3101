// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/FontconfigCalls.h"

namespace qw {

QW_LAZY_TABLE(FontconfigCalls, Fontconfig, QW_SONAME_FONTCONFIG, QW_FONTCONFIG_FUNCTIONS)

} // namespace qw
