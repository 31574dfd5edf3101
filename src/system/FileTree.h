// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Folders and the facts of the files in them, for the checker's walk over a magazine, a new
// magazine's folders and the readers' archives: the one place that knows how each system names,
// lists, makes and describes them. Paths are UTF-8 (UTF-16 to Windows). Every call that can fail
// sets errno as the C library does, so std::strerror(errno) says why in the same words on both.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qw::files {

enum class PathKind { Missing, Folder, File, Other };

struct PathInfo {
    PathKind kind = PathKind::Missing; // Missing also where it cannot be read (errno says why)
    uint64_t sizeBytes = 0;
    int64_t modifiedSeconds = 0; // since 1970
    // Linux: the owner may run it. Windows keeps no such mark: a file whose name ends in .exe.
    bool executable = false;
    // Together they name the file itself: two paths to one file or folder give the same pair.
    uint64_t volume = 0;
    uint64_t index = 0;
};

// What `path` names, links followed.
PathInfo InfoOf(const std::string& path);

struct RawFolderEntry {
    std::string name;
    bool folder = false;     // a folder or a link to one
    bool hiddenMark = false; // Windows' hidden or system mark; never set on Linux
};

// Every entry of `folder` but "." and "..", hidden ones too, in byte order of their names;
// nothing when the folder cannot be read.
std::optional<std::vector<RawFolderEntry>> ReadEveryEntry(const std::string& folder);

// Makes the folder; true also when it is there already.
bool MakeFolder(const std::string& path);

// Marks a file runnable by everyone or by nobody, readable by all (Linux's modes 0755, 0644);
// Windows has nothing to mark and says true.
bool SetExecutable(const std::string& path, bool executable);

// Whether this process may run the file at `path`.
bool MayRun(const std::string& path);

// The absolute path of `path` with links followed and no "." or ".." left; nothing where it
// does not exist.
std::optional<std::string> RealPath(const std::string& path);

// The separator the system itself writes in paths it gives ("/"; on Windows "\\").
char NativeSeparator();

// std::fopen for a UTF-8 path.
std::FILE* OpenStdio(const std::string& path, const char* mode);

} // namespace qw::files
