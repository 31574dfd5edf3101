// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Paths for the audio tests: the committed MP3 fixtures, and a scratch folder per test run.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qw::audio::testing {

inline std::string FixturePath(const std::string& name) {
    return std::string(QW_SOURCE_DIR) + "/tests/audio/fixtures/" + name;
}

// A fresh folder under the system's temporary folder, removed when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

private:
    std::filesystem::path m_dir;
};

// Bytes the calling thread has read from files so far (read and pread alike), from the kernel's
// count; nullopt where /proc does not give it.
std::optional<uint64_t> ThreadBytesRead();

} // namespace qw::audio::testing
