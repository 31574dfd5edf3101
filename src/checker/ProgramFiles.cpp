// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ProgramFiles.h"

#include "system/Exception.h"
#include "system/FileTree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qw::checker {

namespace {

constexpr const char* kProgram = "quartzwell";
constexpr const char* kChecker = "quartzwell-check";
constexpr const char* kCarried = "lib";

bool IsFolder(const std::string& path) {
    return files::InfoOf(path).kind == files::PathKind::Folder;
}

// Every file below `folder`, by name in byte order, each as `prefix` + its relative path.
void AddTree(const std::string& folder, const std::string& prefix,
             std::vector<ProgramFile>& files) {
    for (const std::string& name : SortedNames(folder)) {
        const std::string path = folder + "/" + name;
        const files::PathInfo info = files::InfoOf(path);
        if (info.kind == files::PathKind::Missing)
            throw Exception("Cannot read the program's file " + path);
        if (info.kind == files::PathKind::Folder)
            AddTree(path, prefix + name + "/", files);
        else if (info.kind == files::PathKind::File)
            files.push_back({path, prefix + name, info.executable});
    }
}

} // namespace

std::vector<std::string> SortedNames(const std::string& folder) {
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

std::vector<ProgramFile> ProgramFiles(const std::string& programFolder, ProgramUse use) {
    const std::string program = programFolder + kProgram;
    if (!files::MayRun(program))
        throw Exception("Cannot find the program " + program +
                        " (it belongs beside quartzwell-check)");
    std::vector<ProgramFile> files = {{program, kProgram, true}};
    if (!IsPortableProgram(programFolder))
        return files;
    const std::string checker = programFolder + kChecker;
    if (use == ProgramUse::Maker && files::MayRun(checker))
        files.push_back({checker, kChecker, true});
    AddTree(programFolder + kCarried, std::string(kCarried) + "/", files);
    return files;
}

bool IsProgramName(const std::string& topName) {
    return topName == kProgram || topName == kChecker || topName == kCarried;
}

} // namespace qw::checker
