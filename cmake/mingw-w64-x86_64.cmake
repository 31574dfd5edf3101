# SPDX-License-Identifier: GPL-2.0-or-later
# Cross-building the Windows edition on Debian with its own mingw-w64 (the posix thread model,
# for std::thread): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -B build-win64
# The libraries come from scripts/windows-libs.sh, in QW_WIN64_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QW_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QW_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QW_MINGW}-g++-posix)
set(CMAKE_ASM_COMPILER ${QW_MINGW}-gcc-posix)
set(CMAKE_RC_COMPILER ${QW_MINGW}-windres)
set(CMAKE_AR ${QW_MINGW}-gcc-ar-posix)
set(CMAKE_RANLIB ${QW_MINGW}-gcc-ranlib-posix)
set(QW_DLLTOOL ${QW_MINGW}-dlltool)

if(NOT DEFINED QW_WIN64_PREFIX)
    if(DEFINED ENV{QW_WIN64_PREFIX})
        set(QW_WIN64_PREFIX $ENV{QW_WIN64_PREFIX})
    else()
        set(QW_WIN64_PREFIX /var/cache/quartzwell/win64/current)
    endif()
endif()
set(QW_WIN64_PREFIX ${QW_WIN64_PREFIX} CACHE PATH "The cross-built Windows libraries")
set(CMAKE_FIND_ROOT_PATH /usr/${QW_MINGW} ${QW_WIN64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the cross-built libraries' files.
set(ENV{PKG_CONFIG_LIBDIR} ${QW_WIN64_PREFIX}/lib/pkgconfig:${QW_WIN64_PREFIX}/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# The C and C++ runtimes and winpthread go into the programs themselves: the folder then holds
# only the libraries' own DLLs.
# A reader's folder carries no debugging symbols (-s).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -s")
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,-Bstatic -lwinpthread -Wl,-Bdynamic" CACHE STRING "")
