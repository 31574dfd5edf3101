// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Shared libraries that only some pictures and texts need (metafile drawing, JPEG, shaping,
// font fallback), opened when one of their functions is first called rather than by the
// dynamic loader before the program starts: start-up does not wait for them.
//
// A library's functions are gathered in a table of pointers of their own types, filled from the
// library in one go at the first call (pictures/CairoCalls.h is one):
//
//   #define QW_CAIRO_FUNCTIONS(X) X(cairo_create) X(cairo_destroy)
//   struct CairoCalls { QW_CAIRO_FUNCTIONS(QW_LAZY_FIELD) };
//   const CairoCalls& Cairo();
//   QW_LAZY_TABLE(CairoCalls, Cairo, "libcairo.so.2", QW_CAIRO_FUNCTIONS) // in one .cpp
//
// and the code calls Cairo().cairo_create(...).
#include "system/Exception.h"

#include <string>
#include <utility>

namespace qw {

// One library, opened once by its soname; never closed.
class LazyLibrary {
public:
    explicit LazyLibrary(std::string soname) : m_soname(std::move(soname)) {}
    // The address of `name` in the library, which is opened now if it is not yet. Throws
    // qw::Exception ("Cannot load libcairo.so.2: ...") when the library or the name is missing.
    void* Symbol(const char* name);
    bool Opened() const { return m_handle != nullptr; }

private:
    std::string m_soname;
    void* m_handle = nullptr;
};

// The address of `name` in the library `soname` when something in the process has opened that
// library already (a library another one opened for itself), or null; it never opens it.
void* SymbolIfLoaded(const char* soname, const char* name);

#define QW_LAZY_FIELD(name) decltype(&::name) name = nullptr;
#define QW_LAZY_LOAD(name) table.name = reinterpret_cast<decltype(&::name)>(library.Symbol(#name));
// Defines `const Calls& Accessor()`: the table, filled from the library `soname` at the first
// call. It throws qw::Exception when the library cannot be opened, and tries again next time.
#define QW_LAZY_TABLE(Calls, Accessor, soname, FUNCTIONS)                                          \
    const Calls& Accessor() {                                                                      \
        static const Calls calls = [] {                                                            \
            static LazyLibrary library(soname);                                                    \
            Calls table;                                                                           \
            FUNCTIONS(QW_LAZY_LOAD)                                                                \
            return table;                                                                          \
        }();                                                                                       \
        return calls;                                                                              \
    }

} // namespace qw
