// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ProgramFiles.h"

#include "system/Exception.h"
#include "system/FileTree.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace qw::checker {

namespace {

// Lists the files that make up the program in a folder and tells which names belong to it.
// ProgramFiles looks for the Linux and Windows programs, adds what lies beside them for the given
// use, and lets AddTree walk lib/ and mark each file with its edition. IsProgramName tests against
// the same names, so what packing leaves out of a magazine matches what ProgramFiles can supply at
// the top level. The functions share no state beyond these constants, and they join names straight
// onto `programFolder`, which must end in "/".
constexpr const char* kProgram = "quartzwell";
constexpr const char* kChecker = "quartzwell-check";
constexpr const char* kWindowsProgram = "quartzwell.exe";
constexpr const char* kWindowsChecker = "quartzwell-check.exe";
constexpr const char* kCarried = "lib";
// Inside lib/: the Windows libraries' licences, which the Linux program alone does not need.
constexpr const char* kWindowsLicences = "lib/licences/windows/";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Ignores case, so "ZLIB1.DLL" counts. The length test shuts out a file named just ".dll".
bool IsDll(const std::string& name) {
    return name.size() > 4 && Lower(name).ends_with(".dll");
}

bool IsFolder(const std::string& path) {
    return files::InfoOf(path).kind == files::PathKind::Folder;
}

bool IsFile(const std::string& path) {
    return files::InfoOf(path).kind == files::PathKind::File;
}

// Every file below `folder`, by name in byte order, each as `prefix` + its relative path.
void AddTree(const std::string& folder, const std::string& prefix,
             std::vector<ProgramFile>& files) {
    // Depth first: a subfolder's files are listed where its name falls among its siblings. Folders
    // get no entry of their own, so an empty one leaves no trace in the list.
    for (const std::string& name : SortedNames(folder)) {
        const std::string path = folder + "/" + name;
        const files::PathInfo info = files::InfoOf(path);
        if (info.kind == files::PathKind::Missing)
            throw Exception("Cannot read the program's file " + path);
        if (info.kind == files::PathKind::Folder) {
            AddTree(path, prefix + name + "/", files);
        } else if (info.kind == files::PathKind::File) {
            const std::string inside = prefix + name;
            // The edition follows from the path alone: "lib/licences/windows/a.txt" is Windows,
            // "lib/fonts/a.ttf" is Both and "lib/a.so" is Linux. This relies on the prefix
            // starting as "lib/", as ProgramFiles passes it.
            const Edition edition = inside.starts_with(kWindowsLicences) ? Edition::Windows
                                    : inside.starts_with("lib/fonts/")   ? Edition::Both
                                                                         : Edition::Linux;
            files.push_back({path, inside, info.executable, edition});
        }
    }
}

} // namespace

std::vector<std::string> SortedNames(const std::string& folder) {
    // No value means the folder could not be read and throws; an empty folder gives an empty list.
    // The names keep the order ReadEveryEntry returns them in.
    const auto entries = files::ReadEveryEntry(folder);
    if (!entries)
        throw Exception("Cannot read the folder " + folder + ": " + std::strerror(errno));
    std::vector<std::string> names;
    for (const files::RawFolderEntry& entry : *entries)
        names.push_back(entry.name);
    return names;
}

bool IsPortableProgram(const std::string& programFolder) {
    return IsFolder(programFolder + kCarried);
}

bool HasWindowsEdition(const std::string& programFolder) {
    return IsFile(programFolder + kWindowsProgram);
}

std::vector<ProgramFile> ProgramFiles(const std::string& programFolder, ProgramUse use) {
    const std::string program = programFolder + kProgram;
    // The Linux program has to be runnable to count, while the Windows one only has to be there as
    // a file. Either is enough to go on.
    const bool linux = files::MayRun(program);
    const bool windows = HasWindowsEdition(programFolder);
    if (!linux && !windows)
        throw Exception("Cannot find the program " + program +
                        " (it belongs beside quartzwell-check)");
    std::vector<ProgramFile> files;
    // Stays first in the list, because PackMagazine looks at the front entry to find it.
    if (linux)
        files.push_back({program, kProgram, true, Edition::Linux});
    const bool portable = IsPortableProgram(programFolder);
    const bool maker = use == ProgramUse::Maker;
    const std::string checker = programFolder + kChecker;
    // The Linux checker goes along only from a portable program and only for a maker. The Windows
    // checker below needs no lib/ folder.
    if (linux && portable && maker && files::MayRun(checker))
        files.push_back({checker, kChecker, true, Edition::Linux});
    if (windows) {
        // The .exe files, then the DLLs Windows finds beside them. All of them run on Windows;
        // marked so, as the Windows build leaves them (rwxr-xr-x).
        files.push_back({programFolder + kWindowsProgram, kWindowsProgram, true, Edition::Windows});
        if (maker && IsFile(programFolder + kWindowsChecker))
            files.push_back(
                {programFolder + kWindowsChecker, kWindowsChecker, true, Edition::Windows});
        for (const std::string& name : SortedNames(programFolder))
            if (IsDll(name) && IsFile(programFolder + name))
                files.push_back({programFolder + name, name, true, Edition::Windows});
    }
    // Without lib/ the list ends with the files from the top of the folder.
    if (portable)
        AddTree(programFolder + kCarried, std::string(kCarried) + "/", files);
    return files;
}

// Matches the fixed names exactly, case included; just the DLL test ignores case. It goes by name
// alone, whether the entry is a file or a folder.
bool IsProgramName(const std::string& topName) {
    return topName == kProgram || topName == kChecker || topName == kCarried ||
           topName == kWindowsProgram || topName == kWindowsChecker || IsDll(topName);
}

} // namespace qw::checker
