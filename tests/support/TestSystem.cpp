// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/TestSystem.h"

#include <cstdio>

#ifdef _WIN32
#include "system/WideText.h"

#include <windows.h>

#include <algorithm>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qw::testing {

// Runs shell commands and makes special files for the tests, the Windows or POSIX way being chosen
// at compile time. The quoted path and the stderr suffix are text to join into a command for
// RunShell, which blocks until that command ends.
int RunShell(const std::string& command, std::string* output) {
#ifdef _WIN32
    // cmd.exe drops the first and the last quote of a command that starts with one.
    FILE* pipe = ::popen(("\"" + command + "\"").c_str(), "rb");
#else
    FILE* pipe = ::popen(command.c_str(), "r");
#endif
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    // Reads to the end even without `output`, since a command that fills an undrained pipe would
    // stall.
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        if (output)
            output->append(buffer, got);
    const int status = ::pclose(pipe);
#ifdef _WIN32
    return status; // the program's own exit code
#else
    // A wait status packs more than the exit code: on Linux exit 3 arrives as 768 and is unpacked
    // to 3.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string ShellPath(const std::string& path) {
#ifdef _WIN32
    std::string native = path;
    std::replace(native.begin(), native.end(), '/', '\\');
    return "\"" + native + "\"";
#else
    return "'" + path + "'";
#endif
}

std::string DropStderr() {
    return kOnWindows ? " 2>NUL" : " 2>/dev/null";
}

bool FilesCanBeMadeUnreadable() {
#ifdef _WIN32
    return false;
#else
    // Root reads files whatever their mode bits say.
    return ::geteuid() != 0;
#endif
}

bool MakeNamedPipe(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    // Also false when something already exists at `path`.
    return ::mkfifo(path.c_str(), 0644) == 0;
#endif
}

bool MarkHidden(const std::string& path) {
#ifdef _WIN32
    return SetFileAttributesW(Utf16(path).c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
#else
    (void)path;
    return false;
#endif
}

} // namespace qw::testing
