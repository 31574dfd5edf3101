// SPDX-License-Identifier: GPL-2.0-or-later
#include "assets/Assets.h"

#include "assets/DecodedFormat.h"
#include "assets/Entries.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace qw::assets {

namespace {

// Walks the table in order until the entry whose name is null, so that end marker must stay last;
// the first match wins.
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
    if (bytes < sizeof header)
        return {};
    std::memcpy(header, e->rawBegin, sizeof header);
    // Widened before multiplying, so that two 32-bit sizes do not wrap in 32 bits where size_t is
    // 64.
    size_t count = size_t(header[1]) * header[2];
    // The header must agree with the bytes present: a 2x3 picture takes 16 + 24 bytes, and 24 / 4
    // = 6 words.
    if (header[0] != kDecodedMagic || (bytes - sizeof header) / 4 != count)
        return {};
    // The span points into the built-in data; no pixel is copied.
    return {int(header[1]),
            int(header[2]),
            (header[3] & kDecodedHasAlpha) != 0,
            {reinterpret_cast<const uint32_t*>(e->rawBegin + sizeof header), count}};
}

void ReleaseDecoded(const DecodedPixels& decoded) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(decoded.pixels.data());
    const uintptr_t end = begin + decoded.pixels.size_bytes();
    // Only whole pages inside the pixels: the neighbours may still be in use.
    const uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
    // With 4096-byte pages, pixels from 0x1010 to 0x3020 release only 0x2000 to 0x3000. Pixels
    // within one page can put `last` below `first`, and the unsigned length would wrap.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

} // namespace qw::assets
