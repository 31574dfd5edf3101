// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/ProcessSetup.h"

#include "system/WideText.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace qw {

void TuneHeapForLargeBlocks() {
    // Windows' heap gives blocks above about 512 KB memory of their own already.
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

namespace {

// The console's own settings, given back at exit: the console outlives the program.
UINT g_consoleCodePage = 0;
DWORD g_stderrMode = 0;
bool g_stderrModeChanged = false;

void RestoreConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_consoleCodePage != 0)
        SetConsoleOutputCP(g_consoleCodePage);
    if (g_stderrModeChanged)
        SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), g_stderrMode);
}

} // namespace

void PrepareConsoleOutput() {
    g_consoleCodePage = GetConsoleOutputCP(); // 0 without a console
    if (g_consoleCodePage != 0)
        SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Windows 10's console acts on "\r\033[K" only when asked to; older ones ignore the ask.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (GetConsoleMode(err, &g_stderrMode))
        g_stderrModeChanged = SetConsoleMode(err, g_stderrMode | ENABLE_PROCESSED_OUTPUT |
                                                      ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    std::atexit(RestoreConsole);
}

bool StderrIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void ReportStartFailure(const std::string& text) {
    // Started from a console, or with stderr sent to a file or pipe: there it goes, as on Linux.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err != nullptr && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) {
        const std::string line = text + "\n";
        DWORD written = 0;
        WriteFile(err, line.data(), DWORD(line.size()), &written, nullptr);
        return;
    }
    MessageBoxW(nullptr, Utf16(text).c_str(), L"Quartzwell", MB_OK | MB_ICONERROR);
}

} // namespace qw
