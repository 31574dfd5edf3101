// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/ExeFolder.h"

#include "system/Exception.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qw {

std::string ExeFolder() {
    // readlink does not say when it truncated, so grow until the path leaves room to spare.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            throw Exception(std::string("Cannot find the program's folder: ") +
                            std::strerror(errno));
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(static_cast<size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    // Cut after the last "/", which also drops the " (deleted)" the kernel appends to the name
    // of a program file replaced while it runs.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        throw Exception("Cannot find the program's folder: " + path);
    return path.substr(0, slash + 1);
}

} // namespace qw
