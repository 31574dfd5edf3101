// SPDX-License-Identifier: GPL-2.0-or-later
// The title line of an MP3 track: the stream is opened from a file as the player opens it, its
// ID3v1 block looked up and read by Id3v1Title. The block must be the file's last 128 bytes
// exactly when they begin with "TAG", the title a blank-trimmed piece of its bytes 3 to 32, and
// its UTF-8 form one character for each byte, all of them what the title line draws.
#include "ScratchFile.h"
#include "audio/Bass.h"
#include "audio/Id3v1.h"
#include "player/TrackFacts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The title must be the block's bytes from 3 on, cut at 30 characters or the first NUL of the
// block, with only blanks removed from its end.
void CheckTitle(const std::string& title, const char* block) {
    Check(title.size() <= 30);
    Check(std::memcmp(title.data(), block + 3, title.size()) == 0);
    Check(title.empty() || title.back() != ' ');
    // The text ends at the first NUL, which may come before the title even begins.
    const size_t textEnd = strnlen(block, 33);
    for (size_t i = 3 + title.size(); i < textEnd; ++i)
        Check(block[i] == ' ');

    // As text: valid UTF-8 with nothing the title line would replace but the control bytes
    // kept for it, and as many characters as the title has bytes.
    std::string text = qw::player::Windows1252ToUtf8(title);
    Check(qw::player::ShownModuleTitle(text) == text);
    size_t characters = 0;
    for (char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    Check(characters == title.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024)
        return 0;
    static const qw::fuzz::ScratchFile scratch("track.mp3");

    // The reader on its own, on a block of exactly 128 bytes with no NUL after it: it must not
    // read past the block.
    if (size >= 128) {
        auto block = std::make_unique<char[]>(128);
        std::memcpy(block.get(), data + size - 128, 128);
        CheckTitle(qw::player::Id3v1Title(block.get()), block.get());
    }

    const std::string& path = scratch.Write(data, size);
    auto expected = qw::audio::FindId3v1({data, size});
    Check(expected.has_value() == (size >= 128 && std::memcmp(data + size - 128, "TAG", 3) == 0));
    HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    const char* tag = BASS_StreamGetTags(stream, BASS_TAG_ID3);
    if (stream != 0) {
        Check((tag != nullptr) == expected.has_value());
        if (tag != nullptr)
            Check(std::memcmp(tag, data + size - 128, 128) == 0);
    } else {
        Check(tag == nullptr);
    }
    std::string title = qw::player::Id3v1Title(tag);
    if (tag != nullptr)
        CheckTitle(title, tag);
    else
        Check(title.empty());
    Check(BASS_StreamGetTags(stream, 1) == nullptr);
    BASS_Free();
    return 0;
}
