#pragma once
// Paths for the audio tests: the committed MP3 fixtures, and a scratch folder per test run.
#include <filesystem>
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

} // namespace qw::audio::testing
