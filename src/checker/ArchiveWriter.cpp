// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ArchiveWriter.h"

#include "checker/TarGzWriter.h"
#include "system/Exception.h"

#include <algorithm>
#include <cctype>

namespace qw::checker {

namespace {

// The archive names each format is known by, longest first.
constexpr const char* kTarGzSuffixes[] = {".tar.gz", ".tgz"};

// The known suffix `path` ends in, in any letter case, or "".
std::string KnownSuffix(const std::string& path) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    const std::string name = lower(path.substr(path.rfind('/') + 1));
    for (const char* suffix : kTarGzSuffixes)
        if (name.size() > std::string_view(suffix).size() && name.ends_with(suffix))
            return suffix;
    return {};
}

} // namespace

bool ArchiveWriter::KnownName(const std::string& path) {
    return !KnownSuffix(path).empty();
}

std::string ArchiveWriter::FolderName(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.size() - KnownSuffix(path).size());
}

std::unique_ptr<ArchiveWriter> ArchiveWriter::ForName(const std::string& path) {
    if (KnownSuffix(path).empty())
        throw Exception("Cannot tell what kind of archive " + path +
                        " is to be: give it a name ending in .tar.gz");
    return std::make_unique<TarGzWriter>(path);
}

} // namespace qw::checker
