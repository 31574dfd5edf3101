// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/LazyLibrary.h"

#include <dlfcn.h>

namespace qw {

void* LazyLibrary::Symbol(const char* name) {
    if (!m_handle) {
        // By soname: in the portable program the executable's RPATH ($ORIGIN/lib) has the
        // dynamic loader look in the lib/ folder beside it before the system's.
        m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* why = dlerror();
            throw Exception("Cannot load " + m_soname + (why ? std::string(": ") + why : ""));
        }
    }
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address)
        throw Exception("Cannot load " + m_soname + ": " + name + " is missing");
    return address;
}

void* SymbolIfLoaded(const char* soname, const char* name) {
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* address = dlsym(handle, name);
    dlclose(handle); // only the reference NOLOAD took; the library stays with its opener
    return address;
}

} // namespace qw
