// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/LazyLibrary.h"

#include <dlfcn.h>

namespace qw {

void* LazyLibrary::Symbol(const char* name) {
    // The handle stays null when dlopen fails, so the next call tries again; once opened, it is
    // reused.
    if (!m_handle) {
        m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            // dlerror hands out an error once and may return null, so its result is kept and
            // tested.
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

} // namespace qw
