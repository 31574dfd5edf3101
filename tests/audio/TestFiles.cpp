// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestFiles.h"

#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace qw::audio::testing {

// Creates a uniquely named folder for as long as an object lives, and separately reads the
// kernel's read count for the calling thread.
ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-audio-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the real name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_dir = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::optional<uint64_t> ThreadBytesRead() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    uint64_t value = 0;
    // Keys and numbers alternate; a file that did not open fails the first read and gives nullopt.
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return std::nullopt;
}

} // namespace qw::audio::testing
