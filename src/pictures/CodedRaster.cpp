// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/CodedRaster.h"

#include "pictures/PictureLimits.h"
#include "pictures/RasterStorage.h"
#include "system/ThreadPriority.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qw {
namespace {

// A row's codes are a sequence of headers, each followed by its data. A header h below 0x80
// starts a literal of h + 1 pixels, each given; 0x80 and above a run of (h & 0x7F) + 1 pixels
// of the one colour given. Indexed strips give 1-byte palette indices, direct strips 4-byte
// colours.
constexpr int kMaxCount = 128;
constexpr uint8_t kRunFlag = 0x80;
// Shorter runs are cheaper inside a literal than as a run of their own.
constexpr int kShortestIndexedRun = 3;
constexpr int kShortestDirectRun = 2;

// Blocks grow from 64 KB to 2 MB, so that a short page takes little and a tall one few blocks.
// A block of 2 MB is one huge page where the system allows it, so that the tens of megabytes of
// a tall page are not faulted in 4 KB at a time.
constexpr size_t kFirstBlockBytes = size_t(64) << 10;
constexpr size_t kBlockBytes = size_t(2) << 20;

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// The colour a code gives: a palette index, or the colour itself.
template <int kColourBytes> uint32_t ColourAt(const uint8_t* q, const uint32_t* palette) {
    if constexpr (kColourBytes == 1)
        return palette[*q];
    else
        return Load32(q);
}

// Decodes pixels [x, x + count) of one row whose codes start at p.
template <int kColourBytes>
void DecodeRow(const uint8_t* p, const uint32_t* palette, int x, int count, uint32_t* out) {
    // Skip the codes wholly left of x.
    int pos = 0;
    int n = 0;
    for (;;) {
        const uint8_t h = *p++;
        n = (h & 0x7F) + 1;
        if (pos + n > x) {
            --p;
            break;
        }
        p += h & kRunFlag ? kColourBytes : n * kColourBytes;
        pos += n;
    }
    int skip = x - pos;
    for (;;) {
        const uint8_t h = *p++;
        n = (h & 0x7F) + 1;
        const int take = std::min(n - skip, count);
        if (h & kRunFlag) {
            std::fill_n(out, take, ColourAt<kColourBytes>(p, palette));
            p += kColourBytes;
        } else {
            const uint8_t* q = p + skip * kColourBytes;
            for (int i = 0; i < take; ++i, q += kColourBytes)
                out[i] = ColourAt<kColourBytes>(q, palette);
            p += n * kColourBytes;
        }
        out += take;
        count -= take;
        if (count == 0)
            return;
        skip = 0;
    }
}

// The end of the run of equal pixels that starts at x. Most pixels of a page lie in runs, so
// they are compared four at a time.
inline int RunEnd(const uint32_t* row, int x, int width) {
    const uint32_t colour = row[x];
    int end = x + 1;
    // A pixel of anti-aliased ink is usually a run of one.
    if (end == width || row[end] != colour)
        return end;
    ++end;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(int(colour));
    for (; end + 4 <= width; end += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + end));
        const unsigned equal =
            unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, wanted))));
        if (equal != 0xF)
            return end + std::countr_one(equal);
    }
#endif
    while (end < width && row[end] == colour)
        ++end;
    return end;
}

bool AnyBelowOpaque(const uint32_t* pixels, size_t count) {
    uint32_t all = 0xFF000000u;
    for (size_t i = 0; i < count; ++i)
        all &= pixels[i];
    return (all >> 24) != 0xFF;
}

} // namespace

struct CodedRaster::Background {
    std::atomic<int> rowsReady{0}; // strips [0, rowsReady / kStripRows) are coded
    std::atomic<bool> stop{false};
    std::thread thread;
    CodedRasterBuilder::Cursors cursors;
    PageCodingHooks hooks;

    // What readers ahead of the background code: strips of a picture of their own. Readers
    // only wait for each other here, never for the background.
    std::mutex readerMutex;
    std::unique_ptr<CodedRasterBuilder> readerBuilder;
    std::vector<bool> readerStrips; // which of readerBuilder's strips are coded
    std::unique_ptr<PageRowCursor> readerCursor;
    bool readersOutOfMemory = false;
    std::vector<uint32_t> row; // the pixels of row rowHeld, decoded without being kept
    int rowHeld = -1;

    void Publish(int rows) { rowsReady.store(rows, std::memory_order_release); }
    void Read(const CodedRaster& page, int y, int x, int count, uint32_t* out);
    // Moves the readers' cursor to row y, from the nearest coded row above it.
    void MoveReaderCursor(const CodedRaster& page, int y, int ready);
};

void CodedRaster::ReadRow(int y, int x, int count, uint32_t* out) const {
    if (count <= 0)
        return;
    if (m_background && y >= m_background->rowsReady.load(std::memory_order_acquire))
        m_background->Read(*this, y, x, count, out);
    else
        DecodeRowAt(y, x, count, out);
}

void CodedRaster::DecodeRowAt(int y, int x, int count, uint32_t* out) const {
    const Strip& strip = m_strips[size_t(y / kStripRows)];
    const int row = y % kStripRows;
    switch (strip.coding) {
    case Coding::Flat:
        std::memcpy(out, strip.codes + (size_t(row) * size_t(m_width) + size_t(x)) * 4,
                    size_t(count) * 4);
        return;
    case Coding::Indexed:
        DecodeRow<1>(strip.codes + strip.rowStarts[row], strip.palette, x, count, out);
        return;
    case Coding::Direct:
        DecodeRow<4>(strip.codes + strip.rowStarts[row], nullptr, x, count, out);
        return;
    }
}

CodedRasterBuilder::CodedRasterBuilder(int width, int height, size_t maxBytes)
    : m_maxBytes(maxBytes), m_width(width), m_height(height) {
    const int64_t strips =
        (int64_t(height) + CodedRaster::kStripRows - 1) / CodedRaster::kStripRows;
    // Every row costs at least its entry in its strip's row table.
    const int64_t leastBytes =
        strips * int64_t(sizeof(CodedRaster::Strip)) + int64_t(height) * int64_t(sizeof(uint32_t));
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || leastBytes > int64_t(maxBytes))
        ThrowPictureTooLarge(width, height);
    m_target->m_width = width;
    m_target->m_height = height;
    m_target->m_strips.resize(size_t(strips)); // each written once, where readers may look
    m_target->m_storedBytes = size_t(strips) * sizeof(CodedRaster::Strip);
    const size_t stripPixels = size_t(CodedRaster::kStripRows) * size_t(width);
    m_rows.resize(stripPixels);
    // The worst a strip can code to: every pixel a literal 4-byte colour, with its headers.
    m_codes.resize(stripPixels * 4 + size_t(CodedRaster::kStripRows) * (size_t(width) / 64 + 2));
    m_palette.reserve(256);
    m_slotIndex.fill(-1);
}

void CodedRasterBuilder::EndRow() {
    const int r = m_rowInStrip;
    const uint32_t* row = NewRow();
    if (r > 0 && std::memcmp(row, row - m_width, size_t(m_width) * 4) == 0) {
        m_rowStarts[size_t(r)] = m_rowStarts[size_t(r - 1)];
    } else if (m_indexed) {
        m_rowStarts[size_t(r)] = uint32_t(m_codeBytes);
        m_indexed = CodeIndexedRow(row);
    }
    RowDone();
}

void CodedRasterBuilder::RepeatRow() {
    const int r = m_rowInStrip;
    uint32_t* row = NewRow();
    // The row before the first of a strip is the last of the strip before, still in place.
    const uint32_t* above =
        r > 0 ? row - m_width : &m_rows[size_t(CodedRaster::kStripRows - 1) * size_t(m_width)];
    std::memcpy(row, above, size_t(m_width) * 4);
    if (r == 0) {
        EndRow();
        return;
    }
    m_rowStarts[size_t(r)] = m_rowStarts[size_t(r - 1)];
    RowDone();
}

void CodedRasterBuilder::StartStrip(size_t strip) {
    m_stripsStored = strip;
    m_rowsDone = int(strip) * CodedRaster::kStripRows;
    m_rowInStrip = 0;
    m_codeBytes = 0;
    m_indexed = true;
    m_palette.clear();
    m_slotIndex.fill(-1);
}

void CodedRasterBuilder::RowDone() {
    ++m_rowInStrip;
    ++m_rowsDone;
    if (m_rowInStrip == CodedRaster::kStripRows || m_rowsDone == m_height)
        EndStrip();
}

CodedRaster CodedRaster::OverPixels(int width, int height, bool hasAlpha, const uint32_t* pixels) {
    CodedRaster picture;
    picture.m_width = width;
    picture.m_height = height;
    picture.m_hasAlpha = hasAlpha;
    for (int y = 0; y < height; y += kStripRows) {
        Strip strip;
        strip.codes = reinterpret_cast<const uint8_t*>(pixels + size_t(y) * size_t(width));
        picture.m_strips.push_back(strip);
    }
    picture.m_storedBytes = picture.m_strips.size() * sizeof(Strip);
    return picture;
}

CodedRaster CodedRasterBuilder::Finish() {
    return std::move(*m_owned);
}

bool CodedRasterBuilder::CannotOutgrow(int width, int height, size_t maxBytes) {
    // A strip takes at most its pixels as they are, with its row table and palette; a new
    // block leaves at most a strip's worth unused in the one before.
    const uint64_t strips =
        (uint64_t(height) + CodedRaster::kStripRows - 1) / CodedRaster::kStripRows;
    const uint64_t stripBytes = sizeof(CodedRaster::Strip) + CodedRaster::kStripRows * 4 + 256 * 4;
    const uint64_t worst =
        2 * (uint64_t(width) * uint64_t(height) * 4 + strips * stripBytes) + kBlockBytes;
    return width > 0 && height > 0 && width <= kMaxPictureSide && worst <= maxBytes;
}

void CodedRaster::EndBackground::operator()(Background* background) const {
    if (background->thread.joinable()) {
        background->stop.store(true);
        background->thread.join();
    }
    delete background;
}

CodedRaster::~CodedRaster() = default;

namespace {

std::mutex hooksMutex;
PageCodingHooks& Hooks() {
    static PageCodingHooks hooks;
    return hooks;
}

} // namespace

void SetPageCodingHooksForTesting(PageCodingHooks hooks) {
    std::lock_guard lock(hooksMutex);
    Hooks() = std::move(hooks);
}

std::shared_ptr<const CodedRaster>
CodedRasterBuilder::FinishInBackground(std::unique_ptr<CodedRasterBuilder> builder,
                                       Cursors cursors) {
    CodedRaster* picture = builder->m_target;
    std::shared_ptr<CodedRaster> shared(builder->m_owned.release());
    picture->m_background.reset(new CodedRaster::Background);
    CodedRaster::Background& background = *picture->m_background;
    {
        std::lock_guard lock(hooksMutex);
        background.hooks = Hooks();
    }
    background.cursors = std::move(cursors);
    background.readerBuilder = std::make_unique<CodedRasterBuilder>(
        builder->m_width, builder->m_height, builder->m_maxBytes);
    background.readerStrips.resize(picture->m_strips.size());
    background.row.resize(size_t(builder->m_width));
    const int first = builder->m_rowsDone;
    background.rowsReady.store(first, std::memory_order_release);
    background.thread = std::thread([builder = std::move(builder), picture, &background, first] {
        // Rows soon on the screen were coded before, and a reader ahead of this thread codes
        // what it needs itself: the rest gives way to every other work.
        LowerThisThreadPriority();
        try {
            if (background.hooks.backgroundStart)
                background.hooks.backgroundStart(background.stop);
            std::unique_ptr<PageRowCursor> cursor = background.cursors();
            cursor->MoveTo(first, first, [&](uint32_t* out) {
                picture->DecodeRowAt(first - 1, 0, picture->m_width, out);
            });
            for (int y = first; y < picture->m_height && !background.stop.load(); ++y)
                cursor->Add(*builder);
        } catch (...) {
            // Out of memory: the readers code the rows this did not.
        }
    });
    return shared;
}

void CodedRaster::Background::Read(const CodedRaster& page, int y, int x, int count,
                                   uint32_t* out) {
    std::lock_guard lock(readerMutex);
    const int ready = rowsReady.load(std::memory_order_acquire);
    if (y < ready) {
        page.DecodeRowAt(y, x, count, out);
        return;
    }
    const size_t strip = size_t(y / kStripRows);
    if (!readerStrips[strip] && !readersOutOfMemory) {
        try {
            if (!readerCursor)
                readerCursor = cursors();
            const int start = int(strip) * kStripRows;
            MoveReaderCursor(page, start, ready);
            readerBuilder->StartStrip(strip);
            if (hooks.readersOutOfMemory)
                throw std::bad_alloc();
            const int end = std::min(page.m_height, start + kStripRows);
            for (int r = start; r < end; ++r)
                readerCursor->Add(*readerBuilder);
            readerStrips[strip] = true;
        } catch (...) {
            // Out of memory: from now on rows are decoded as they are read, and not kept.
            readersOutOfMemory = true;
        }
    }
    if (readerStrips[strip]) {
        readerBuilder->m_target->DecodeRowAt(y, x, count, out);
        return;
    }
    if (!readerCursor) {
        // Not even room for a cursor.
        std::fill_n(out, count, 0xFF000000u);
        return;
    }
    if (y != rowHeld) {
        MoveReaderCursor(page, y, ready);
        readerCursor->Take(row.data());
        rowHeld = y;
    }
    std::memcpy(out, row.data() + x, size_t(count) * 4);
}

void CodedRaster::Background::MoveReaderCursor(const CodedRaster& page, int y, int ready) {
    // The nearest coded row above y: the last of a strip of the readers', or of the background's.
    int coded = std::min(ready, y);
    const CodedRaster* from = &page;
    for (int strip = y / kStripRows - 1; strip >= 0 && (strip + 1) * kStripRows > ready; --strip)
        if (readerStrips[size_t(strip)]) {
            coded = (strip + 1) * kStripRows;
            from = readerBuilder->m_target;
            break;
        }
    readerCursor->MoveTo(
        y, coded, [&](uint32_t* pixels) { from->DecodeRowAt(coded - 1, 0, page.m_width, pixels); });
}

int CodedRaster::RowsReady() const {
    return m_background ? m_background->rowsReady.load(std::memory_order_acquire) : m_height;
}

int CodedRasterBuilder::AddColour(uint32_t colour, uint32_t slot) {
    if (m_palette.size() == 256)
        return -1;
    m_slotColour[slot] = colour;
    m_slotIndex[slot] = int16_t(m_palette.size());
    m_palette.push_back(colour);
    // Written only when set: rows may be coded while others are read (FinishInBackground).
    if ((colour >> 24) != 0xFF)
        m_target->m_hasAlpha = true;
    return int(m_palette.size() - 1);
}

// Both coders keep what they use in locals: their stores through byte pointers could otherwise
// change any member, as far as the compiler knows, and every member would be read again.

bool CodedRasterBuilder::CodeIndexedRow(const uint32_t* row) {
    const int width = m_width;
    uint8_t* out = m_codes.data() + m_codeBytes;
    uint8_t* literal = nullptr; // the header of the literal being added to, and its length
    int literalLength = 0;
    uint32_t lastColour = 0;
    int lastIndex = -1;
    for (int x = 0; x < width;) {
        const uint32_t colour = row[x];
        const int end = RunEnd(row, x, width);
        int n = end - x;
        x = end;
        if (colour != lastColour || lastIndex < 0) {
            lastIndex = IndexOf(colour);
            lastColour = colour;
            if (lastIndex < 0)
                return false;
        }
        const uint8_t index = uint8_t(lastIndex);
        if (n >= kShortestIndexedRun) {
            literalLength = 0;
            for (; n > 0; n -= kMaxCount) {
                *out++ = uint8_t(kRunFlag | (std::min(n, kMaxCount) - 1));
                *out++ = index;
            }
            continue;
        }
        for (; n > 0; --n) {
            if (literalLength == 0 || literalLength == kMaxCount) {
                literal = out++;
                literalLength = 0;
            }
            *literal = uint8_t(literalLength++);
            *out++ = index;
        }
    }
    m_codeBytes = size_t(out - m_codes.data());
    return true;
}

void CodedRasterBuilder::CodeDirectRow(const uint32_t* row) {
    const int width = m_width;
    uint8_t* out = m_codes.data() + m_codeBytes;
    uint8_t* literal = nullptr;
    int literalLength = 0;
    for (int x = 0; x < width;) {
        const uint32_t colour = row[x];
        const int end = RunEnd(row, x, width);
        int n = end - x;
        x = end;
        if (n >= kShortestDirectRun) {
            literalLength = 0;
            for (; n > 0; n -= kMaxCount) {
                *out++ = uint8_t(kRunFlag | (std::min(n, kMaxCount) - 1));
                Store32(out, colour);
                out += 4;
            }
            continue;
        }
        if (literalLength == 0 || literalLength == kMaxCount) {
            literal = out++;
            literalLength = 0;
        }
        *literal = uint8_t(literalLength++);
        Store32(out, colour);
        out += 4;
    }
    m_codeBytes = size_t(out - m_codes.data());
}

void CodedRasterBuilder::EndStrip() {
    const int rows = m_rowInStrip;
    const size_t stripPixels = size_t(rows) * size_t(m_width);
    if (m_indexed) {
        StoreStrip(CodedRaster::Coding::Indexed, m_codes.data(), m_codeBytes, rows);
    } else {
        if (AnyBelowOpaque(m_rows.data(), stripPixels))
            m_target->m_hasAlpha = true;
        m_codeBytes = 0;
        for (int r = 0; r < rows; ++r) {
            const uint32_t* row = &m_rows[size_t(r) * size_t(m_width)];
            if (r > 0 && std::memcmp(row, row - m_width, size_t(m_width) * 4) == 0) {
                m_rowStarts[size_t(r)] = m_rowStarts[size_t(r - 1)];
                continue;
            }
            m_rowStarts[size_t(r)] = uint32_t(m_codeBytes);
            CodeDirectRow(row);
        }
        if (m_codeBytes + size_t(rows) * 4 < stripPixels * 4)
            StoreStrip(CodedRaster::Coding::Direct, m_codes.data(), m_codeBytes, rows);
        else
            StoreStrip(CodedRaster::Coding::Flat, reinterpret_cast<const uint8_t*>(m_rows.data()),
                       stripPixels * 4, rows);
    }
    m_rowInStrip = 0;
    m_codeBytes = 0;
    m_indexed = true;
    m_palette.clear();
    m_slotIndex.fill(-1);
}

void CodedRasterBuilder::StoreStrip(CodedRaster::Coding coding, const uint8_t* codes,
                                    size_t codeBytes, int rows) {
    using Coding = CodedRaster::Coding;
    const size_t tableBytes = coding == Coding::Flat ? 0 : size_t(rows) * 4;
    const size_t paletteBytes = coding == Coding::Indexed ? m_palette.size() * 4 : 0;
    // Tables first, so that they stay 4-byte aligned; the codes follow.
    uint8_t* room = Allocate(tableBytes + paletteBytes + codeBytes);
    CodedRaster::Strip strip;
    strip.coding = coding;
    std::memcpy(room, m_rowStarts.data(), tableBytes);
    strip.rowStarts = tableBytes ? reinterpret_cast<const uint32_t*>(room) : nullptr;
    std::memcpy(room + tableBytes, m_palette.data(), paletteBytes);
    strip.palette = paletteBytes ? reinterpret_cast<const uint32_t*>(room + tableBytes) : nullptr;
    std::memcpy(room + tableBytes + paletteBytes, codes, codeBytes);
    strip.codes = room + tableBytes + paletteBytes;
    m_target->m_strips[m_stripsStored++] = strip;
    if (m_target->m_background)
        m_target->m_background->Publish(m_rowsDone);
}

void CodedRaster::FreeBlock::operator()(uint8_t* block) const {
    FreeHeapBlock(block);
}

uint8_t* CodedRasterBuilder::Allocate(size_t bytes) {
    bytes = (bytes + 3) & ~size_t(3);
    if (bytes > m_blockLeft) {
        // A strip never spans two blocks; a strip larger than a block gets one of its own.
        const size_t grown = std::min(
            kBlockBytes, kFirstBlockBytes << std::min<size_t>(m_target->m_blocks.size(), 5));
        const size_t blockBytes = std::max(grown, bytes);
        if (m_target->m_storedBytes + blockBytes > m_maxBytes)
            ThrowPictureTooLarge(m_width, m_height);
        const bool huge = blockBytes % kBlockBytes == 0;
        void* block = AllocateHeapBlock(blockBytes, huge ? kBlockBytes : 0);
        if (!block)
            throw std::bad_alloc();
        m_target->m_blocks.emplace_back(static_cast<uint8_t*>(block));
        if (huge)
            AdviseHugePages(block, blockBytes);
        m_target->m_storedBytes += blockBytes;
        m_block = m_target->m_blocks.back().get();
        m_blockLeft = blockBytes;
    }
    uint8_t* room = m_block;
    m_block += bytes;
    m_blockLeft -= bytes;
    return room;
}

} // namespace qw
