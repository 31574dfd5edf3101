// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ProgramFiles.h"

#include "system/Exception.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qw::checker {

namespace {

constexpr const char* kProgram = "quartzwell";
constexpr const char* kChecker = "quartzwell-check";
constexpr const char* kCarried = "lib";

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every file below `folder`, by name in byte order, each as `prefix` + its relative path.
void AddTree(const std::string& folder, const std::string& prefix,
             std::vector<ProgramFile>& files) {
    for (const std::string& name : SortedNames(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            throw Exception("Cannot read the program's file " + path);
        if (S_ISDIR(st.st_mode))
            AddTree(path, prefix + name + "/", files);
        else if (S_ISREG(st.st_mode))
            files.push_back({path, prefix + name, (st.st_mode & S_IXUSR) != 0});
    }
}

} // namespace

std::vector<std::string> SortedNames(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        throw Exception("Cannot read the folder " + folder + ": " + std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsPortableProgram(const std::string& programFolder) {
    return IsFolder(programFolder + kCarried);
}

std::vector<ProgramFile> ProgramFiles(const std::string& programFolder, ProgramUse use) {
    const std::string program = programFolder + kProgram;
    if (::access(program.c_str(), X_OK) != 0)
        throw Exception("Cannot find the program " + program +
                        " (it belongs beside quartzwell-check)");
    std::vector<ProgramFile> files = {{program, kProgram, true}};
    if (!IsPortableProgram(programFolder))
        return files;
    const std::string checker = programFolder + kChecker;
    if (use == ProgramUse::Maker && ::access(checker.c_str(), X_OK) == 0)
        files.push_back({checker, kChecker, true});
    AddTree(programFolder + kCarried, std::string(kCarried) + "/", files);
    return files;
}

bool IsProgramName(const std::string& topName) {
    return topName == kProgram || topName == kChecker || topName == kCarried;
}

} // namespace qw::checker
