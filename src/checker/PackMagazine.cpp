// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/PackMagazine.h"

#include "checker/ArchiveWriter.h"
#include "checker/ProgramFiles.h"
#include "system/Exception.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace qw::checker {

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Walk {
    ArchiveWriter& writer;
    FileId archive;             // the archive being written, if it lies inside the folder
    std::set<FileId> ancestors; // folders on the way down, so a link back up is caught
    int files = 0;
};

struct stat StatOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw Exception("Cannot read " + path + ": " + std::strerror(errno));
    return st;
}

// The folder's content under `name` in the archive; at the top, the program's own files are
// left out (the reader's program replaces them).
void AddFolderTree(Walk& walk, const std::string& path, const std::string& name, bool top) {
    for (const std::string& entry : SortedNames(path)) {
        if (top && IsProgramName(entry))
            continue;
        const std::string source = path + "/" + entry;
        const struct stat st = StatOf(source);
        const FileId id{st.st_dev, st.st_ino};
        if (S_ISDIR(st.st_mode)) {
            if (walk.ancestors.count(id))
                throw Exception("Cannot pack " + source +
                                ": it is a link to a folder that holds it");
            walk.writer.AddFolder(name + "/" + entry, st.st_mtime);
            walk.ancestors.insert(id);
            AddFolderTree(walk, source, name + "/" + entry, false);
            walk.ancestors.erase(id);
        } else if (S_ISREG(st.st_mode) && id != walk.archive) {
            // Sockets, pipes and devices are no content and are left out.
            walk.writer.AddFile(name + "/" + entry, source, (st.st_mode & S_IXUSR) != 0,
                                st.st_mtime);
            ++walk.files;
        }
    }
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

PackSummary PackMagazine(const std::string& folder, const std::string& archive,
                         const std::string& programFolder) {
    if (!IsPortableProgram(programFolder))
        throw Exception("There is no portable program beside this quartzwell-check (" +
                        programFolder +
                        "lib/ is missing): pack with the quartzwell-check of the portable "
                        "program, which carries what the program needs on a reader's machine");
    const std::vector<ProgramFile> program = ProgramFiles(programFolder, ProgramUse::Reader);
    const std::string root = WithoutTrailingSlashes(folder);
    const struct stat rootStat = StatOf(root);
    if (!S_ISDIR(rootStat.st_mode))
        throw Exception("Cannot pack " + folder + ": it is not a folder");

    PackSummary summary;
    summary.folderName = ArchiveWriter::FolderName(archive);
    std::unique_ptr<ArchiveWriter> writer = ArchiveWriter::ForName(archive);
    const struct stat partial = StatOf(writer->PartialPath());
    Walk walk{*writer, {partial.st_dev, partial.st_ino}, {{rootStat.st_dev, rootStat.st_ino}}};

    writer->AddFolder(summary.folderName, rootStat.st_mtime);
    std::set<std::string> folders;
    for (const ProgramFile& file : program) {
        const std::string name = summary.folderName + "/" + file.name;
        for (size_t slash = file.name.find('/'); slash != std::string::npos;
             slash = file.name.find('/', slash + 1)) {
            const std::string inside = summary.folderName + "/" + file.name.substr(0, slash);
            if (folders.insert(inside).second)
                writer->AddFolder(inside,
                                  StatOf(programFolder + file.name.substr(0, slash)).st_mtime);
        }
        writer->AddFile(name, file.source, file.executable, StatOf(file.source).st_mtime);
        ++walk.files;
    }
    AddFolderTree(walk, root, summary.folderName, true);
    writer->Finish();
    summary.files = walk.files;
    summary.archiveBytes = uint64_t(StatOf(archive).st_size);
    return summary;
}

} // namespace qw::checker
