// SPDX-License-Identifier: GPL-2.0-or-later
#include "assets/Assets.h"

#include "assets/DecodedFormat.h"
#include "assets/Entries.h"
#include "system/FreshMemory.h"

#include <cstring>

namespace qw::assets {

namespace {

// Walks the table in order up to the entry whose name is null, which marks its end; the match is
// exact, case included.
const Entry* Find(std::string_view name) {
    for (const Entry* e = Entries(); e->name; ++e)
        if (name == e->name)
            return e;
    return nullptr;
}

} // namespace

std::span<const uint8_t> Get(std::string_view name) {
    const Entry* e = Find(name);
    return e ? std::span<const uint8_t>(e->begin, size_t(e->end - e->begin))
             : std::span<const uint8_t>();
}

DecodedPixels GetDecoded(std::string_view name) {
    const Entry* e = Find(name);
    if (!e || !e->rawBegin)
        return {};
    size_t bytes = size_t(e->rawEnd - e->rawBegin);
    uint32_t header[kDecodedHeaderWords];
    // Checked before the copy, so that a form shorter than its header is never read past its end.
    if (bytes < sizeof header)
        return {};
    std::memcpy(header, e->rawBegin, sizeof header);
    // Widened before multiplying, so that with a 64-bit size_t two 32-bit sizes cannot wrap.
    size_t count = size_t(header[1]) * header[2];
    // A 2 x 3 picture takes 16 + 24 = 40 bytes: (40 - 16) / 4 = 6 words, its count.
    if (header[0] != kDecodedMagic || (bytes - sizeof header) / 4 != count)
        return {};
    // The span points into the entry's own bytes, past the header; no pixel is copied.
    return {int(header[1]),
            int(header[2]),
            (header[3] & kDecodedHasAlpha) != 0,
            {reinterpret_cast<const uint32_t*>(e->rawBegin + sizeof header), count}};
}

void ReleaseDecoded(const DecodedPixels& decoded) {
    ReleaseFilePages(decoded.pixels.data(), decoded.pixels.size_bytes());
}

} // namespace qw::assets
