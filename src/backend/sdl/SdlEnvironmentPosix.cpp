// SPDX-License-Identifier: GPL-2.0-or-later
// What SDL's X11 and Wayland drivers read from the environment before the display opens.
#include "backend/sdl/SdlPlatform.h"

#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace qw {

void SdlPlatform::PrepareEnvironment() {
    // We read keys, never composed text, so no compose table is needed: without this X's input
    // method (and xkbcommon on Wayland) parses the locale's, thousands of lines, a sixth of
    // start-up, each time. The table given instead is one empty line, in memory: /dev/null
    // would do for X, but xkbcommon cannot map it and says so on the terminal. A table the
    // user chose is left alone. It stays set: unsetting it later would race with threads
    // reading the environment, and nothing else reads it.
    if (!std::getenv("XCOMPOSEFILE") && access("/proc/self/fd", F_OK) == 0) {
        const int fd = memfd_create("no-compose-table", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, "\n", 1) == 1)
            setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(fd)).c_str(), 0);
        else if (fd >= 0)
            close(fd);
    }
    // Where no session bus can be found (no address given, none at the usual place), libdbus
    // would fork and exec dbus-launch to look for one when SDL opens the display: a tenth of
    // start-up, and perhaps a bus daemon left behind. There, say at once that there is none.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string bus = runtime && *runtime ? std::string(runtime) + "/bus" : "";
        if (bus.empty() || access(bus.c_str(), F_OK) != 0)
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
}

} // namespace qw
