// SPDX-License-Identifier: GPL-2.0-or-later
// Every module and MP3 of the shared corpus (good, questionable and bad files) either loads,
// reporting the length and title that libopenmpt or libmpg123 give when asked directly, or
// fails with handle 0; and whatever loads plays for a while without fault.
#include "TestPlatform.h"
#include "audio/Bass.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>
#include <mpg123.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace qw::audio::testing {
namespace {

namespace fs = std::filesystem;

// Holds the BASS_ loaders to what the decoding libraries say of the same file. CorpusFiles lists
// the inputs, and gives an empty list for a missing folder so that the tests skip instead of
// failing. The Ask functions return a library's own facts, or nullopt where it refuses the file,
// and the tests compare that with the handle and length the loader gives. The platform and
// BASS_Init must come before the first load, and PlayBriefly then drives what loaded.
std::vector<fs::path> CorpusFiles(const std::string& folder) {
    std::vector<fs::path> files;
    fs::path root = fs::path(QW_CORPUS_DIR) / "music" / folder;
    if (!fs::is_directory(root))
        return files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file())
            files.push_back(item.path());
    }
    // Directory iteration has no specified order; sorting makes runs visit the files alike.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct ModuleFacts {
    DWORD lengthBytes = 0;
    std::string title;
};

// Any exception from libopenmpt counts as a refusal, so the loader is then expected to return
// handle 0.
std::optional<ModuleFacts> AskLibopenmpt(const std::vector<uint8_t>& bytes) {
    try {
        // Takes the library's messages, which would otherwise go to std::clog.
        std::ostringstream log;
        openmpt::module module(bytes.data(), bytes.size(), log);
        double frames = std::round(module.get_duration_seconds() * 44100);
        // Four bytes a frame: two channels of 16 bits. A module of 3.84 s has 169344 frames, so
        // 677376 bytes. The cap comes before the cast because converting a double beyond DWORD's
        // range is undefined.
        double lengthBytes = std::min(frames * 4, double(std::numeric_limits<DWORD>::max()));
        return ModuleFacts{DWORD(lengthBytes), module.get_metadata("title")};
    } catch (...) {
        return std::nullopt;
    }
}

struct StreamFacts {
    QWORD lengthBytes = 0;
};

std::optional<StreamFacts> AskLibmpg123(const fs::path& path) {
    mpg123_init();
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    std::optional<StreamFacts> facts;
    long rate = 0;
    int channels = 0, encoding = 0;
    // The scan reads the whole file, so the length is exact and not an estimate. A length of zero
    // or an error code leaves the facts empty, as a failed open does.
    if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK &&
        mpg123_scan(handle) == MPG123_OK && mpg123_length(handle) > 0) {
        // The length counts samples per channel, hence the factor for channels and two bytes a
        // sample: 44100 stereo samples make 176400 bytes.
        facts = StreamFacts{QWORD(mpg123_length(handle)) * QWORD(channels) * 2};
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return facts;
}

// A failed ASSERT here leaves only this helper; the calling test goes on with its next file.
void PlayBriefly(TestPlatform& platform, DWORD channel) {
    ASSERT_TRUE(BASS_ChannelPlay(channel, 1));
    platform.Pull(44100);
    BASS_ChannelPause(channel);
    // Zero means no restart, so this resumes from the pause, where the first call began at the
    // start.
    BASS_ChannelPlay(channel, 0);
    platform.Pull(8192);
    BASS_ChannelStop(channel);
}

TEST(Corpus, ModulesLoadAsLibopenmptSaysOrFailCleanly) {
    std::vector<fs::path> files = CorpusFiles("modules");
    if (files.empty())
        GTEST_SKIP() << "no music corpus at " << QW_CORPUS_DIR;
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    int loaded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::optional<ModuleFacts> expected = AskLibopenmpt(Bytes(file));
        HMUSIC music = BASS_MusicLoad(0, file.c_str(), 0, 0, 0x18200, 0);
        // Fatal on purpose: the checks below need both a valid handle and the expected facts.
        ASSERT_EQ(music != 0, expected.has_value());
        if (!expected)
            continue;
        ++loaded;
        EXPECT_EQ(BASS_MusicGetLength(music, 1), expected->lengthBytes);
        EXPECT_EQ(BASS_MusicGetName(music), expected->title);
        PlayBriefly(*platform, music);
    }
    // Files refused by both sides also agree, so without this floor a corpus where nothing loads
    // would pass.
    EXPECT_GT(loaded, 40);
}

TEST(Corpus, Mp3sLoadAsLibmpg123SaysOrFailCleanly) {
    std::vector<fs::path> files = CorpusFiles("mp3");
    if (files.empty())
        GTEST_SKIP() << "no music corpus at " << QW_CORPUS_DIR;
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    int loaded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::optional<StreamFacts> expected = AskLibmpg123(file);
        HSTREAM stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
        ASSERT_EQ(stream != 0, expected.has_value());
        if (!expected)
            continue;
        ++loaded;
        EXPECT_EQ(BASS_StreamGetLength(stream), expected->lengthBytes);
        std::vector<uint8_t> bytes = Bytes(file);
        const char* tag = BASS_StreamGetTags(stream, 0);
        // An ID3v1 tag is the file's last 128 bytes and begins with "TAG". The size test must come
        // first, as the unsigned subtraction would wrap for a shorter file.
        bool tagged = bytes.size() >= 128 && std::memcmp(&bytes[bytes.size() - 128], "TAG", 3) == 0;
        // Stops the test on a mismatch, so the comparison below never reads through a null tag.
        ASSERT_EQ(tag != nullptr, tagged);
        if (tagged) {
            EXPECT_EQ(std::memcmp(tag, &bytes[bytes.size() - 128], 128), 0);
        }
        PlayBriefly(*platform, stream);
    }
    EXPECT_GT(loaded, 10);
}

// Each loader handed the other's files must refuse them or cope, never fault.
TEST(Corpus, EachLoaderSurvivesTheOtherKindOfFile) {
    std::vector<fs::path> modules = CorpusFiles("modules");
    std::vector<fs::path> mp3s = CorpusFiles("mp3");
    if (modules.empty() || mp3s.empty())
        GTEST_SKIP() << "no music corpus at " << QW_CORPUS_DIR;
    ScopedPlatform platform;
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    for (const fs::path& file : modules) {
        SCOPED_TRACE(file.string());
        // Either outcome passes here; a module that does open as a stream must also play.
        if (HSTREAM stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0))
            PlayBriefly(*platform, stream);
    }
    for (const fs::path& file : mp3s) {
        SCOPED_TRACE(file.string());
        std::optional<ModuleFacts> expected = AskLibopenmpt(Bytes(file));
        HMUSIC music = BASS_MusicLoad(0, file.c_str(), 0, 0, 0x18200, 0);
        // Refusal is not taken for granted: libopenmpt decides for each MP3, and the loader must
        // agree.
        EXPECT_EQ(music != 0, expected.has_value());
    }
}

} // namespace
} // namespace qw::audio::testing
