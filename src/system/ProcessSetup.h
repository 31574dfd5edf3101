// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What each program entry asks of the system before anything else, and how it says why it
// cannot start.
#include <string>
#include <vector>

namespace qw {

// Pictures and pages are megabytes each and come and go: the heap is told to give each block
// of 1 MB or more memory of its own, handed back when it is freed (glibc would otherwise raise
// its threshold to the size of the first large block freed and keep later ones). Windows' heap
// does so by itself.
void TuneHeapForLargeBlocks();

// The program's arguments as UTF-8 (on Windows read again from the system, whose command line
// is UTF-16, so that names in any script arrive whole).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Text written to stdout and stderr is UTF-8 and reaches a file or pipe byte for byte (on
// Windows: no "\r" added, a console shows UTF-8 and takes the terminal's line-clearing codes).
void PrepareConsoleOutput();

// Whether stderr is a terminal (a console on Windows) rather than a file or pipe.
bool StderrIsTerminal();

// Tells the user why the program cannot start: on stderr; on Windows, where a window program
// has no terminal to write to, in a message box instead.
void ReportStartFailure(const std::string& text);

} // namespace qw
