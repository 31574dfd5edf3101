// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/PackMagazine.h"

#include "checker/ArchiveWriter.h"
#include "checker/ProgramFiles.h"
#include "system/Exception.h"
#include "system/FileTree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace qw::checker {

namespace {

using FileId = std::pair<uint64_t, uint64_t>;

// Packs a magazine folder and the reader's program into one archive. PackMagazine checks the
// program folder, lists the program's files, drops the Windows ones unless the archive is a zip,
// and then opens a writer. It adds the top folder, the program files with their parent folders,
// and lastly the magazine's own tree through AddFolderTree. One Walk goes down that recursion with
// the writer, the file count and the ids that stop link loops and keep the archive out of itself.
// Failures leave as exceptions, so Finish is reached only once everything has been added.
struct Walk {
    ArchiveWriter& writer;
    FileId archive;             // the archive being written, if it lies inside the folder
    std::set<FileId> ancestors; // folders on the way down, so a link back up is caught
    int files = 0;
};

// Turns a missing path into an exception, so callers can use the returned fields without checking
// for Missing themselves.
files::PathInfo StatOf(const std::string& path) {
    const files::PathInfo info = files::InfoOf(path);
    if (info.kind == files::PathKind::Missing)
        throw Exception("Cannot read " + path + ": " + std::strerror(errno));
    return info;
}

// Pairs the volume with the index because an index is unique only within its volume. Comparing ids
// instead of paths recognises the same folder or file under another name.
FileId IdOf(const files::PathInfo& info) {
    return {info.volume, info.index};
}

// The folder's content under `name` in the archive; at the top, the program's own files are
// left out (the reader's program replaces them).
void AddFolderTree(Walk& walk, const std::string& path, const std::string& name, bool top) {
    for (const std::string& entry : SortedNames(path)) {
        // Only the top level is filtered: a "lib" folder there is skipped, while one deeper down,
        // such as MAG/lib, is the magazine's own and is packed.
        if (top && IsProgramName(entry))
            continue;
        const std::string source = path + "/" + entry;
        const files::PathInfo st = StatOf(source);
        const FileId id = IdOf(st);
        if (st.kind == files::PathKind::Folder) {
            // Without this check a link back to a parent would recurse without end. The root's id
            // is in the set from the start, so a link to the magazine folder itself is caught too.
            if (walk.ancestors.count(id))
                throw Exception("Cannot pack " + source +
                                ": it is a link to a folder that holds it");
            walk.writer.AddFolder(name + "/" + entry, st.modifiedSeconds);
            walk.ancestors.insert(id);
            AddFolderTree(walk, source, name + "/" + entry, false);
            // Taken out again on the way up, so the set holds just the current path. Two sibling
            // links to one folder are therefore both packed, not refused as a loop.
            walk.ancestors.erase(id);
        } else if (st.kind == files::PathKind::File && id != walk.archive) {
            // Sockets, pipes and devices are no content and are left out.
            walk.writer.AddFile(name + "/" + entry, source, st.executable, st.modifiedSeconds);
            ++walk.files;
        }
    }
}

// "mag//" becomes "mag", but a lone "/" stays, since the loop stops at one character.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// File names are appended to `programFolder` directly, so it must end in "/". The checks run from
// the general to the particular, so the maker reads about the missing portable program before any
// missing edition of it.
void CheckReaderProgram(const std::string& programFolder, const std::string& archive) {
    if (!IsPortableProgram(programFolder))
        throw Exception("There is no portable program beside this checker (" + programFolder +
                        "lib/ is missing): pack with the quartzwell-check of the portable "
                        "program (build/portable/ in a build tree), which carries what the "
                        "program needs on a reader's machine");
    // The Windows checker's folder holds the Windows edition alone.
    if (!files::MayRun(programFolder + "quartzwell"))
        throw Exception("There is no Linux program beside this checker (" + programFolder +
                        "quartzwell is missing), which every reader's archive carries: pack "
                        "on Linux with the quartzwell-check of the portable program "
                        "(build/portable/ in a build tree)");
    if (ArchiveWriter::IsZipName(archive) && !HasWindowsEdition(programFolder))
        throw Exception("The portable program beside this checker has no Windows edition (" +
                        programFolder +
                        "quartzwell.exe is missing), which a .zip carries for Windows readers: "
                        "make the portable program from a build configured with "
                        "-DQW_WIN64_BUILD=DIR, DIR made by bash scripts/qw.sh windows, or pack "
                        "a .tar.gz for Linux readers alone");
}

PackSummary PackMagazine(const std::string& folder, const std::string& archive,
                         const std::string& programFolder) {
    CheckReaderProgram(programFolder, archive);
    std::vector<ProgramFile> program = ProgramFiles(programFolder, ProgramUse::Reader);
    // ProgramFiles puts the Linux program first when it may be run, so looking at the front entry
    // is enough to know that it is in the list.
    if (program.empty() || program.front().edition != Edition::Linux)
        throw Exception("Cannot find the program " + programFolder +
                        "quartzwell (it belongs beside quartzwell-check)");
    // The Linux program alone in a .tar.gz; both in a .zip, which Windows opens by itself.
    if (!ArchiveWriter::IsZipName(archive))
        std::erase_if(program, [](const ProgramFile& f) { return f.edition == Edition::Windows; });
    const std::string root = WithoutTrailingSlashes(folder);
    const files::PathInfo rootStat = StatOf(root);
    if (rootStat.kind != files::PathKind::Folder)
        throw Exception("Cannot pack " + folder + ": it is not a folder");

    PackSummary summary;
    summary.folderName = ArchiveWriter::FolderName(archive);
    std::unique_ptr<ArchiveWriter> writer = ArchiveWriter::ForName(archive);
    // The partial file must exist by now, as its id is what AddFolderTree compares against when
    // the archive is being written inside the magazine folder. Walk only refers to the writer,
    // which `writer` keeps alive.
    Walk walk{*writer, IdOf(StatOf(writer->PartialPath())), {IdOf(rootStat)}};

    writer->AddFolder(summary.folderName, rootStat.modifiedSeconds);
    std::set<std::string> folders;
    for (const ProgramFile& file : program) {
        const std::string name = summary.folderName + "/" + file.name;
        // Adds each parent folder ahead of its files: "lib/fonts/a.ttf" gives "lib", then
        // "lib/fonts". `folders` remembers what was written, so the next file in lib/fonts/ adds
        // neither again.
        for (size_t slash = file.name.find('/'); slash != std::string::npos;
             slash = file.name.find('/', slash + 1)) {
            const std::string inside = summary.folderName + "/" + file.name.substr(0, slash);
            if (folders.insert(inside).second)
                writer->AddFolder(
                    inside, StatOf(programFolder + file.name.substr(0, slash)).modifiedSeconds);
        }
        writer->AddFile(name, file.source, file.executable, StatOf(file.source).modifiedSeconds);
        ++walk.files;
    }
    AddFolderTree(walk, root, summary.folderName, true);
    writer->Finish();
    summary.files = walk.files;
    // Read after Finish, when the archive is complete under its final name.
    summary.archiveBytes = StatOf(archive).sizeBytes;
    return summary;
}

} // namespace qw::checker
