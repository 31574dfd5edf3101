// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A picture kept as coded rows instead of 4 bytes a pixel: the form pages are held in, so that a
// page may be far taller than a flat picture could be, while a screenful of it still decodes in
// a fraction of a millisecond.
//
// Rows are coded in strips of kStripRows, each strip in the smallest of three forms:
//  - indexed: the strip's own palette of at most 256 colours, and each row as runs and literals
//    of 1-byte indices (text on black: long runs of the ground, a few hundred shades of ink);
//  - direct: runs and literals of 4-byte colours, for a strip of more colours;
//  - flat: the pixels as they are, where neither coding is smaller (photographs, noise).
// A row equal to the row above it in its strip shares that row's codes. Rows are decoded each
// time they are drawn; nothing is cached.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qw {

class CodedRasterBuilder;

class CodedRaster {
public:
    static constexpr int kStripRows = 32;

    CodedRaster() = default;
    // Moved only while no rows are being coded in the background.
    CodedRaster(CodedRaster&&) noexcept = default;
    CodedRaster& operator=(CodedRaster&&) noexcept = default;
    // Stops the coding of rows still under way (CodedRasterBuilder::FinishInBackground) and
    // waits for it.
    ~CodedRaster();

    // `pixels` (row-major 0xAARRGGBB) held as flat strips without a copy: for pixels that outlive
    // the picture, such as the program's own data.
    static CodedRaster OverPixels(int width, int height, bool hasAlpha, const uint32_t* pixels);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Some pixel has alpha below 255.
    bool HasAlpha() const { return m_hasAlpha; }
    // Everything the picture holds: codes, palettes, row and strip tables (once every row is
    // coded; the strips its readers coded ahead of the background aside).
    size_t StoredBytes() const { return m_storedBytes; }

    // Writes `count` pixels of row y, from column x on, to `out` as 0xAARRGGBB (straight alpha).
    // The pixels must lie inside the picture. A row that the background has not coded yet
    // (CodedRasterBuilder::FinishInBackground) is coded at once on the calling thread, with its
    // strip, so that a reader never waits for the background.
    void ReadRow(int y, int x, int count, uint32_t* out) const;
    // The rows the background has coded so far, from the top: all of them when there is no
    // background, or once it is done. For tests.
    int RowsReady() const;

private:
    friend class CodedRasterBuilder;
    struct Background;
    struct EndBackground {
        void operator()(Background* background) const;
    };

    void DecodeRowAt(int y, int x, int count, uint32_t* out) const;

    enum class Coding : uint8_t { Indexed, Direct, Flat };
    struct Strip {
        const uint8_t* codes = nullptr;
        const uint32_t* rowStarts = nullptr; // each row's offset into codes; none when flat
        const uint32_t* palette = nullptr;   // an indexed strip's colours
        Coding coding = Coding::Flat;
    };

    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = false;
    size_t m_storedBytes = 0;
    std::vector<Strip> m_strips;
    struct FreeBlock {
        void operator()(uint8_t* block) const;
    };
    std::vector<std::unique_ptr<uint8_t[], FreeBlock>> m_blocks; // what the strips point into
    std::unique_ptr<Background, EndBackground> m_background;     // while rows are coded
};

// Gives a page's rows in order from any row on: the background has one, and the readers that
// are ahead of it another (CodedRasterBuilder::FinishInBackground).
class PageRowCursor {
public:
    virtual ~PageRowCursor() = default;
    // Makes row y the next one given. Rows [0, coded) are coded, coded <= y; `codedAbove` writes
    // row coded - 1 as 0xAARRGGBB pixels, for a cursor that starts from it (never when coded
    // is 0).
    virtual void MoveTo(int y, int coded, const std::function<void(uint32_t*)>& codedAbove) = 0;
    // Adds the next row to `builder`, and moves on.
    virtual void Add(CodedRasterBuilder& builder) = 0;
    // Writes the next row's pixels (the picture's width) to `out`, and moves on.
    virtual void Take(uint32_t* out) = 0;
};

// For tests: how the coding of a page's rows in the background and by its readers goes wrong.
struct PageCodingHooks {
    // Called on the background's thread before its first row, with the flag that tells it the
    // page is going. It may wait (a background held back by a busy machine); what it throws
    // ends the background there (std::bad_alloc: out of memory).
    std::function<void(const std::atomic<bool>& stop)> backgroundStart;
    // The rows a reader codes cannot be stored (out of memory).
    bool readersOutOfMemory = false;
};
// Taken by each page handed out with rows still to code, from then on.
void SetPageCodingHooksForTesting(PageCodingHooks hooks);

// Codes a picture's rows as a decoder produces them, top to bottom.
class CodedRasterBuilder {
public:
    // Throws PictureTooLarge ("Picture is too large (WxH)") when the width is over the side
    // limit, or when the least that `height` rows take is already over maxBytes.
    CodedRasterBuilder(int width, int height, size_t maxBytes);

    // Room for the next row: Width() pixels, 0xAARRGGBB, to be written before EndRow.
    uint32_t* NewRow() { return &m_rows[size_t(m_rowInStrip) * size_t(m_width)]; }
    // Codes the row just written. Throws PictureTooLarge when the picture outgrows maxBytes.
    void EndRow();
    // Adds a row equal to the one before it, instead of NewRow and EndRow (not for the first).
    void RepeatRow();
    // After the last row: the picture, which takes the builder's storage.
    CodedRaster Finish();
    // Before the last row: the picture now, with the rows added so far; the others are added on
    // a thread of their own at the lowest priority, through a cursor of `cursors`. A reader that
    // needs a row before that thread got there codes the row's strip itself, through a cursor
    // of its own, and keeps it. Should the thread fail (it may only run out of memory: see
    // CannotOutgrow), the readers code every row it did not; should a reader run out of memory
    // too, it decodes the rows it reads straight from its cursor.
    using Cursors = std::function<std::unique_ptr<PageRowCursor>()>;
    static std::shared_ptr<const CodedRaster>
    FinishInBackground(std::unique_ptr<CodedRasterBuilder> builder, Cursors cursors);
    // Whether a picture of this size codes within maxBytes whatever its rows hold, so that
    // adding rows cannot throw PictureTooLarge.
    static bool CannotOutgrow(int width, int height, size_t maxBytes);

private:
    friend struct CodedRaster::Background;
    // Makes the builder code strip `strip` next, as if the ones before were coded (readers'
    // strips, coded out of order).
    void StartStrip(size_t strip);
    void RowDone();
    void EndStrip();
    // Codes the strip's rows as runs and literals of palette indices; false (and nothing
    // usable in the codes) as soon as the strip needs a 257th colour.
    bool CodeIndexedRow(const uint32_t* row);
    void CodeDirectRow(const uint32_t* row);
    // The palette index of a colour, added if new; -1 when the palette is full.
    int IndexOf(uint32_t colour) {
        uint32_t slot = (colour * 0x9E3779B1u) >> 22;
        for (; m_slotIndex[slot] >= 0; slot = (slot + 1) & 1023)
            if (m_slotColour[slot] == colour)
                return m_slotIndex[slot];
        return AddColour(colour, slot);
    }
    int AddColour(uint32_t colour, uint32_t slot);
    // Room in the picture's blocks; counts against maxBytes.
    uint8_t* Allocate(size_t bytes);
    void StoreStrip(CodedRaster::Coding coding, const uint8_t* codes, size_t codeBytes, int rows);

    // Owned until handed out; written through m_target all the same, also in the background.
    std::unique_ptr<CodedRaster> m_owned = std::make_unique<CodedRaster>();
    CodedRaster* m_target = m_owned.get();
    size_t m_stripsStored = 0;
    size_t m_maxBytes;
    int m_width;
    int m_height;
    int m_rowsDone = 0;
    int m_rowInStrip = 0;
    std::vector<uint32_t> m_rows; // the strip's pixels
    std::vector<uint8_t> m_codes; // the strip's codes, big enough for the worst case
    size_t m_codeBytes = 0;       // of m_codes in use
    std::array<uint32_t, CodedRaster::kStripRows> m_rowStarts{};
    bool m_indexed = true; // the strip's colours still fit a palette
    std::vector<uint32_t> m_palette;
    std::array<uint32_t, 1024> m_slotColour{}; // open-addressed colour -> palette index
    std::array<int16_t, 1024> m_slotIndex{};   // -1: empty
    uint8_t* m_block = nullptr;                // the block being filled, and what is left of it
    size_t m_blockLeft = 0;
};

} // namespace qw
