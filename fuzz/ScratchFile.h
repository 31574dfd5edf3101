// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The audio loaders read files as they go, so the fuzz targets hand them their input as a file,
// written to one scratch folder that lives as long as the target runs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qw::fuzz {

class ScratchFile {
public:
    explicit ScratchFile(const char* name) {
        std::string folder =
            (std::filesystem::temp_directory_path() / "qw-fuzz-audio-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        m_path = folder + "/" + name;
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(m_path).parent_path(), ignored);
    }
    // Replaces the file's contents with `size` bytes at `data`; returns its path.
    const std::string& Write(const uint8_t* data, size_t size) const {
        FILE* file = std::fopen(m_path.c_str(), "wb");
        if (file == nullptr)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size)
            std::abort();
        std::fclose(file);
        return m_path;
    }

private:
    std::string m_path;
};

} // namespace qw::fuzz
