// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/ProcessSetup.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace qw {

// Gives the start-up calls their POSIX form as thin C library wrappers; argv is copied as it
// stands, and preparing console output does nothing because no conversion is set up here.
void TuneHeapForLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareConsoleOutput() {}

bool StderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void ReportStartFailure(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace qw
