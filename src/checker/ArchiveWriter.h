// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Archives for readers: one file holding a folder, written entry by entry. The format follows
// the archive's name (ArchiveWriter::ForName); the file appears under that name only once it
// is complete, so a failed or interrupted run leaves no half archive behind.
#include <cstdint>
#include <memory>
#include <string>

namespace qw::checker {

class ArchiveWriter {
public:
    virtual ~ArchiveWriter() = default;

    // A writer for `path` in the format its name asks for (".tar.gz", ".tgz", ".zip"). Throws
    // qw::Exception naming the formats known when the name asks for none of them, or when the
    // file cannot be made.
    static std::unique_ptr<ArchiveWriter> ForName(const std::string& path);
    // Whether `path` names a format ForName writes.
    static bool KnownName(const std::string& path);
    // Whether `path` names a zip archive, the format Windows opens by itself.
    static bool IsZipName(const std::string& path);
    // The name of the folder an archive of that name holds: its file name without the
    // format's suffix ("mymag" for ".../mymag.tar.gz").
    static std::string FolderName(const std::string& path);

    // `name` is the entry's path inside the archive, folders separated by "/", without a
    // trailing "/"; `mtime` in seconds since 1970.
    virtual void AddFolder(const std::string& name, int64_t mtime) = 0;
    // The file at `source`, read now; executable gives it the permission to run. Throws
    // qw::Exception when it cannot be read whole.
    virtual void AddFile(const std::string& name, const std::string& source, bool executable,
                         int64_t mtime) = 0;
    // Ends the archive and gives it its name. Without this call the destructor removes it.
    virtual void Finish() = 0;
    // The temporary file being written, so that a folder walk can leave it out.
    virtual const std::string& PartialPath() const = 0;
};

} // namespace qw::checker
