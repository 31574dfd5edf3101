// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/JpegCalls.h"

namespace qw {

QW_LAZY_TABLE(JpegCalls, Jpeg, QW_SONAME_JPEG, QW_JPEG_FUNCTIONS)

} // namespace qw
