// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/ExeFolder.h"

#include "system/Exception.h"
#include "system/WideText.h"

#include <windows.h>

namespace qw {

std::string ExeFolder() {
    // GetModuleFileNameW says it truncated only by filling the buffer: grow until it does not.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            throw Exception("Cannot find the program's folder: error " +
                            std::to_string(GetLastError()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // The folder keeps its "\" as Windows gives it: the system takes both separators, and the
    // magazine's own paths go on with "/".
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        throw Exception("Cannot find the program's folder: " + Utf8(path));
    return Utf8(path.substr(0, slash + 1));
}

} // namespace qw
