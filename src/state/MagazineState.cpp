// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/MagazineState.h"

namespace qw {

MagazineState Magazine;

} // namespace qw
