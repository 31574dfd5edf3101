// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ArchiveWriter.h"

#include "checker/TarGzWriter.h"
#include "checker/ZipWriter.h"
#include "system/Exception.h"
#include "system/FileTree.h"

#include <algorithm>
#include <cctype>

namespace qw::checker {

namespace {

constexpr const char* kZipSuffix = ".zip";
// The archive names each format is known by: gzip-compressed tar, then zip.
constexpr const char* kSuffixes[] = {".tar.gz", ".tgz", kZipSuffix};

// The archive's own name: what follows its folder's separator ("\\" as well on Windows).
std::string FileName(const std::string& path) {
    const char* separators = files::NativeSeparator() == '/' ? "/" : "/\\";
    return path.substr(path.find_last_of(separators) + 1);
}

// The known suffix `path` ends in, in any letter case, or "".
std::string KnownSuffix(const std::string& path) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    const std::string name = lower(FileName(path));
    for (const char* suffix : kSuffixes)
        if (name.size() > std::string_view(suffix).size() && name.ends_with(suffix))
            return suffix;
    return {};
}

} // namespace

bool ArchiveWriter::KnownName(const std::string& path) {
    return !KnownSuffix(path).empty();
}

std::string ArchiveWriter::FolderName(const std::string& path) {
    const std::string name = FileName(path);
    return name.substr(0, name.size() - KnownSuffix(path).size());
}

bool ArchiveWriter::IsZipName(const std::string& path) {
    return KnownSuffix(path) == kZipSuffix;
}

std::unique_ptr<ArchiveWriter> ArchiveWriter::ForName(const std::string& path) {
    const std::string suffix = KnownSuffix(path);
    if (suffix.empty())
        throw Exception("Cannot tell what kind of archive " + path +
                        " is to be: give it a name ending in .tar.gz or .zip");
    if (suffix == kZipSuffix)
        return std::make_unique<ZipWriter>(path);
    return std::make_unique<TarGzWriter>(path);
}

} // namespace qw::checker
