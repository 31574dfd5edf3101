// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/FontFiles.h"

#include "system/WideText.h"

#include <windows.h>

namespace qw {

std::string SystemFontFolder() {
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return "C:\\Windows\\Fonts\\";
    return Utf8(std::wstring_view(windows, length)) + "\\Fonts\\";
}

std::vector<std::string> FontFileCandidates(const std::string& name) {
    // Every Windows has Tahoma, and "MS Sans Serif" is drawn with it as on Linux.
    const std::string fonts = SystemFontFolder();
    std::vector<std::string> paths;
    if (name == "Tahoma" || name == "MS Sans Serif")
        paths.push_back(fonts + "tahoma.ttf");
    paths.push_back(fonts + "arial.ttf");
    paths.push_back("tahoma.ttf"); // a copy the program carries, where the system has neither
    return paths;
}

} // namespace qw
