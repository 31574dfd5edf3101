// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/LazyLibrary.h"

#include "system/ExeFolder.h"
#include "system/WideText.h"

#include <windows.h>

namespace qw {

void* LazyLibrary::Symbol(const char* name) {
    if (!m_handle) {
        // From the program's own folder only, where the magazine's DLLs lie beside it: never
        // one of the same name from the current directory or the PATH.
        const std::wstring path = Utf16(ExeFolder() + m_soname);
        m_handle = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!m_handle)
            throw Exception("Cannot load " + m_soname + ": error " +
                            std::to_string(GetLastError()));
    }
    auto address = GetProcAddress(static_cast<HMODULE>(m_handle), name);
    if (!address)
        throw Exception("Cannot load " + m_soname + ": " + name + " is missing");
    return reinterpret_cast<void*>(address);
}

void* SymbolIfLoaded(const char* soname, const char* name) {
    HMODULE module = GetModuleHandleW(Utf16(soname).c_str());
    return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

} // namespace qw
