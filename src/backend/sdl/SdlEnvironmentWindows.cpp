// SPDX-License-Identifier: GPL-2.0-or-later
// Windows' video and sound drivers read nothing from the environment that start-up must set.
#include "backend/sdl/SdlPlatform.h"

namespace qw {

void SdlPlatform::PrepareEnvironment() {}

} // namespace qw
