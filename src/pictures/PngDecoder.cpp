// SPDX-License-Identifier: GPL-2.0-or-later
#include "pictures/PngDecoder.h"

#include "pictures/CodedRaster.h"
#include "pictures/PictureLimits.h"
#include "pictures/PngWholeImage.h"
#include "pictures/RasterStorage.h"
#include "system/Exception.h"
#include "system/FileReading.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <png.h>
#include <string>
#include <vector>

namespace qw {
namespace {

static_assert(std::endian::native == std::endian::little, "rows are decoded as B,G,R,A bytes");

// libpng reports errors through a callback that must not return; it longjmps back into the
// reader's calls, which only hold plain data, and the message is turned into an exception there.
// The bytes come from memory, or from an open file through a buffer (a page is not held whole).
struct PngInput {
    std::span<const uint8_t> data;
    size_t position = 0;
    int fd = -1;
    std::vector<uint8_t> buffer; // from the file: bytes read and not yet taken are [position, end)
    size_t end = 0;
    char message[256] = {};
    // The last 8 bytes libpng asked for in one read: after its header is read, the header of
    // the first IDAT chunk.
    uint8_t lastEight[8] = {};
};

// Reads up to `count` bytes, fewer only at the end of the input or on a read error.
size_t ReadRaw(PngInput& input, uint8_t* out, size_t count) {
    if (count == 0) // an empty chunk: `out` may be null
        return 0;
    if (input.fd < 0) {
        size_t take = std::min(count, input.data.size() - input.position);
        std::memcpy(out, input.data.data() + input.position, take);
        input.position += take;
        return take;
    }
    size_t done = 0;
    while (done < count) {
        if (input.position == input.end) {
            const int64_t got = files::ReadSome(input.fd, input.buffer.data(), input.buffer.size());
            if (got <= 0)
                break;
            input.position = 0;
            input.end = size_t(got);
        }
        size_t take = std::min(count - done, input.end - input.position);
        std::memcpy(out + done, input.buffer.data() + input.position, take);
        input.position += take;
        done += take;
    }
    return done;
}

// Refills the buffer from the file; false at its end.
bool Refill(png_structp png, PngInput& input) {
    for (;;) {
        const int64_t got = files::ReadSome(input.fd, input.buffer.data(), input.buffer.size());
        if (got < 0)
            png_error(png, "read error");
        input.position = 0;
        input.end = size_t(got);
        return got > 0;
    }
}

void ReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (input->fd < 0) {
        if (count > input->data.size() - input->position)
            png_error(png, "truncated data");
        std::memcpy(out, input->data.data() + input->position, count);
        input->position += count;
        if (count == sizeof input->lastEight)
            std::memcpy(input->lastEight, out, count);
        return;
    }
    const png_bytep start = out;
    const size_t asked = count;
    while (count > 0) {
        if (input->position == input->end && !Refill(png, *input))
            png_error(png, "truncated data");
        size_t take = std::min(count, input->end - input->position);
        std::memcpy(out, input->buffer.data() + input->position, take);
        input->position += take;
        out += take;
        count -= take;
    }
    if (asked == sizeof input->lastEight)
        std::memcpy(input->lastEight, start, asked);
}

void OnError(png_structp png, png_const_charp message) {
    auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(input->message, sizeof input->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Turns libpng's wording into ours ("IDAT: CRC error" -> "CRC error in chunk IDAT").
std::string Describe(const std::string& message) {
    const std::string prefix = "PNG image is not valid: ";
    auto colon = message.find(": ");
    if (colon != std::string::npos) {
        std::string chunk = message.substr(0, colon);
        std::string what = message.substr(colon + 2);
        if (what == "CRC error")
            return prefix + "CRC error in chunk " + chunk;
        if (what == "unknown critical chunk")
            return prefix + "unsupported critical chunk " + chunk;
        return prefix + what + " in chunk " + chunk;
    }
    if (message.empty())
        return prefix + "decoder failure";
    return prefix + message;
}

// Five bytes a chunk: its name and a NUL.
constexpr png_byte kUnusedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf";

// Where decoded rows go: each row is written as 0xAARRGGBB words into the room the sink gives,
// or, when equal to the row before it, told as a repeat.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual uint32_t* NewRow() = 0;
    virtual void EndRow() = 0;
    virtual void RepeatRow() = 0;
};

// Appends rows to a raster's reserved pixels, so they are written once and never cleared first.
class RasterSink : public RowSink {
public:
    explicit RasterSink(Raster& raster) : m_raster(raster) {}
    uint32_t* NewRow() override {
        size_t first = m_raster.pixels.size();
        m_raster.pixels.resize(first + size_t(m_raster.width));
        return m_raster.pixels.data() + first;
    }
    void EndRow() override {}
    void RepeatRow() override {
        uint32_t* row = NewRow();
        std::memcpy(row, row - m_raster.width, size_t(m_raster.width) * 4);
    }

private:
    Raster& m_raster;
};

class CodedSink : public RowSink {
public:
    explicit CodedSink(CodedRasterBuilder& builder) : m_builder(builder) {}
    uint32_t* NewRow() override { return m_builder.NewRow(); }
    void EndRow() override { m_builder.EndRow(); }
    void RepeatRow() override { m_builder.RepeatRow(); }

private:
    CodedRasterBuilder& m_builder;
};

// Each pixel's bytes are loaded as one word and turned around: R,G,B,x becomes
// 0xFFRRGGBB, R,G,B,A becomes 0xAARRGGBB. A row of RGB reads one byte past its end, which
// m_row has room for.
void SwizzleRgb(const uint8_t* rgb, uint32_t* out, int width) {
    for (int x = 0; x < width; ++x, rgb += 3) {
        uint32_t v;
        std::memcpy(&v, rgb, 4);
        out[x] = 0xFF000000u | __builtin_bswap32(v << 8);
    }
}
void SwizzleRgba(const uint8_t* rgba, uint32_t* out, int width) {
    for (int x = 0; x < width; ++x, rgba += 4) {
        uint32_t v;
        std::memcpy(&v, rgba, 4);
        out[x] = std::rotr(__builtin_bswap32(v), 8);
    }
}

// Writes rows [from, to) of an image inflated whole into the sink, unfiltering them as it goes
// (rows before `from` are unfiltered already); a row equal to the one before is a repeat.
void WriteWholeRows(PngWholeImage& whole, int width, int channels, int from, int to,
                    RowSink& sink) {
    const size_t storedBytes = size_t(width) * size_t(channels);
    const uint8_t* before = from > 0 ? whole.Unfiltered(uint32_t(from - 1)) : nullptr;
    for (int y = from; y < to; ++y) {
        const uint8_t* row = whole.Row(uint32_t(y));
        if (before && std::memcmp(row, before, storedBytes) == 0) {
            sink.RepeatRow();
        } else {
            if (channels == 3)
                SwizzleRgb(row, sink.NewRow(), width);
            else
                SwizzleRgba(row, sink.NewRow(), width);
            sink.EndRow();
        }
        before = row;
    }
}

// The rows of an 8-bit RGB image inflated whole, unfiltered into buffers of the cursor's own,
// so that cursors on several threads read the one image.
class WholeRgbCursor : public PageRowCursor {
public:
    WholeRgbCursor(std::shared_ptr<const PngWholeImage> whole, int width)
        : m_whole(std::move(whole)), m_width(width), m_bytes(size_t(width) * 3),
          m_prior(m_bytes + 1), m_row(m_bytes + 1) {}

    void MoveTo(int y, int coded, const std::function<void(uint32_t*)>& codedAbove) override {
        // Where the cursor is, when that is between the coded rows and y, serves as well as a
        // coded row; nearer still may be a row that needs none above it.
        const bool fromHere = m_next >= coded && m_next <= y;
        const int low = fromHere ? m_next : coded;
        int start = y;
        while (start > low && m_whole->Filter(uint32_t(start)) > 1)
            --start;
        if (start != m_next)
            m_fed = nullptr;
        if (start == low && !fromHere && coded > 0) {
            std::vector<uint32_t> above(m_bytes / 3);
            codedAbove(above.data());
            for (size_t x = 0; x < size_t(m_width); ++x) {
                m_prior[3 * x] = uint8_t(above[x] >> 16);
                m_prior[3 * x + 1] = uint8_t(above[x] >> 8);
                m_prior[3 * x + 2] = uint8_t(above[x]);
            }
        }
        m_next = start;
        while (m_next < y) {
            Step();
            m_fed = nullptr;
        }
    }

    void Add(CodedRasterBuilder& builder) override {
        const bool follows = m_fed == &builder && m_fedNext == m_next;
        Step();
        if (follows && std::memcmp(m_prior.data(), m_row.data(), m_bytes) == 0) {
            builder.RepeatRow();
        } else {
            SwizzleRgb(m_prior.data(), builder.NewRow(), m_width);
            builder.EndRow();
        }
        m_fed = &builder;
        m_fedNext = m_next;
    }

    void Take(uint32_t* out) override {
        Step();
        SwizzleRgb(m_prior.data(), out, m_width);
        m_fed = nullptr;
    }

private:
    // Unfilters the next row; m_prior is then that row, m_row the one above it.
    void Step() {
        m_whole->UnfilterInto(uint32_t(m_next), m_prior.data(), m_row.data());
        m_prior.swap(m_row);
        ++m_next;
    }

    std::shared_ptr<const PngWholeImage> m_whole;
    int m_width;
    size_t m_bytes;
    std::vector<uint8_t> m_prior, m_row;       // with a byte to spare for SwizzleRgb
    int m_next = -1;                           // the row given next; -1 before the first move
    const CodedRasterBuilder* m_fed = nullptr; // given the row above m_fedNext last
    int m_fedNext = -1;
};

class PngReader {
public:
    PngReader(std::span<const uint8_t> data, PngInflate inflate) : m_inflate(inflate) {
        m_input.data = data;
        Create();
    }
    // Reads from the file; `alreadyRead` are its first bytes, taken from it before.
    PngReader(int fd, std::span<const uint8_t> alreadyRead) {
        Create();
        m_input.fd = fd;
        m_input.buffer.resize(size_t(64) << 10);
        std::copy(alreadyRead.begin(), alreadyRead.end(), m_input.buffer.begin());
        m_input.end = alreadyRead.size();
        // Where the file can be read again from its start, its image data may be read whole.
        const int64_t at = files::Seek(fd, 0, files::SeekFrom::Current);
        m_fileStart = at >= int64_t(alreadyRead.size()) ? at - int64_t(alreadyRead.size()) : -1;
        if (m_fileStart < 0)
            m_inflate = PngInflate::RowByRow;
    }
    ~PngReader() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // Reads the header and sets up the transformations to 8-bit B,G,R,A bytes, so that every
    // row lands in memory as 0xAARRGGBB words. False on a libpng error.
    bool ReadHeader(png_uint_32& width, png_uint_32& height, bool& mayHaveAlpha) {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        // Our own size limit decides, with its own message, not libpng's default one.
        png_set_user_limits(m_png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        // libpng allocates the declared length of these chunks before reading them, so a file
        // of a few bytes could make it ask for 2 GB. We use none of them; skipped, they are
        // read through a small buffer and dropped.
        png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks,
                                    int(sizeof kUnusedChunks / 5));
        png_set_read_fn(m_png, &m_input, ReadBytes);
        png_read_info(m_png, m_info);
        int bitDepth = 0, colorType = 0;
        png_get_IHDR(m_png, m_info, &width, &height, &bitDepth, &colorType, nullptr, nullptr,
                     nullptr);
        bool transparentKey = png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
        mayHaveAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparentKey;
        // The common 8-bit true-colour rows are swizzled by our own loop, which the compiler
        // vectorises; libpng's filler and BGR transforms walk them byte by byte.
        if (bitDepth == 8 && !transparentKey &&
            png_get_interlace_type(m_png, m_info) == PNG_INTERLACE_NONE &&
            (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA)) {
            m_storedChannels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
            png_read_update_info(m_png, m_info);
            if (png_get_rowbytes(m_png, m_info) != size_t(width) * m_storedChannels)
                png_error(m_png, "unsupported pixel layout");
            return true;
        }
        png_set_expand(m_png);
        png_set_scale_16(m_png);
        png_set_gray_to_rgb(m_png);
        png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(m_png);
        m_passes = png_set_interlace_handling(m_png);
        png_read_update_info(m_png, m_info);
        if (png_get_rowbytes(m_png, m_info) != size_t(width) * 4)
            png_error(m_png, "unsupported pixel layout");
        return true;
    }

    bool Interlaced() const { return m_passes > 1; }

    // Decodes every pass of an interlaced image into the raster, which has its full size.
    bool ReadPasses(Raster& raster) {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        for (int pass = 0; pass < m_passes; ++pass)
            for (int y = 0; y < raster.height; ++y)
                png_read_row(m_png, reinterpret_cast<png_bytep>(&raster.At(0, y)), nullptr);
        return true;
    }

    // Decodes the rows of a non-interlaced image, top to bottom, into the sink. Rows stored as
    // 8-bit RGB or RGBA are read as they are and swizzled here, unless equal to the row before
    // (blank lines of a page): inflated whole where the data allows, else through libpng.
    // libpng writes the other rows.
    bool ReadRows(int width, int height, RowSink& sink) {
        const size_t storedBytes = size_t(width) * size_t(m_storedChannels);
        if (m_storedChannels && m_inflate == PngInflate::WholeWhereSound) {
            std::optional<PngWholeImage> whole;
            if (!InflateWhole(width, height, whole))
                return false;
            if (whole) {
                WriteWholeRows(*whole, width, m_storedChannels, 0, height, sink);
                return true;
            }
        }
        if (m_storedChannels) {
            m_row.resize(storedBytes + 1);
            m_rowBefore.resize(storedBytes + 1);
        }
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        for (int y = 0; y < height; ++y) {
            if (m_storedChannels == 0) {
                png_read_row(m_png, reinterpret_cast<png_bytep>(sink.NewRow()), nullptr);
                sink.EndRow();
                continue;
            }
            png_read_row(m_png, m_row.data(), nullptr);
            if (y > 0 && std::memcmp(m_row.data(), m_rowBefore.data(), storedBytes) == 0) {
                sink.RepeatRow();
                continue;
            }
            if (m_storedChannels == 3)
                SwizzleRgb(m_row.data(), sink.NewRow(), width);
            else
                SwizzleRgba(m_row.data(), sink.NewRow(), width);
            sink.EndRow();
            m_row.swap(m_rowBefore);
        }
        return true;
    }

    // A page of 8-bit RGB rows (no alpha, so that no later row can change how the page is
    // drawn) whose image data is sound and which cannot outgrow maxBytes: its first `rowsAtOnce`
    // rows now, the others on a thread of their own. Null when the page is not for this way; the
    // reader is then ready for ReadRows as if this had not been called.
    std::shared_ptr<const CodedRaster> ReadPageTopFirst(int width, int height, size_t maxBytes,
                                                        int rowsAtOnce) {
        if (m_storedChannels != 3 || m_inflate != PngInflate::WholeWhereSound ||
            !CodedRasterBuilder::CannotOutgrow(width, height, maxBytes))
            return nullptr;
        std::optional<PngWholeImage> read;
        if (!InflateWhole(width, height, read))
            throw Exception(Describe(Message()));
        if (!read)
            return nullptr;
        auto whole = std::make_shared<const PngWholeImage>(std::move(*read));
        auto cursors = [whole, width]() -> std::unique_ptr<PageRowCursor> {
            return std::make_unique<WholeRgbCursor>(whole, width);
        };
        auto builder = std::make_unique<CodedRasterBuilder>(width, height, maxBytes);
        const int first = std::min(height, rowsAtOnce);
        std::unique_ptr<PageRowCursor> cursor = cursors();
        cursor->MoveTo(0, 0, nullptr);
        for (int y = 0; y < first; ++y)
            cursor->Add(*builder);
        if (first == height)
            return std::make_shared<CodedRaster>(builder->Finish());
        return CodedRasterBuilder::FinishInBackground(std::move(builder), std::move(cursors));
    }

    const char* Message() const { return m_input.message; }

private:
    // The image data inflated whole into `whole`, or, where that gives up, the reader started
    // again for libpng to read the rows (the bytes it read are gone from libpng's view). False
    // only when it cannot start again; Message() then says why.
    bool InflateWhole(int width, int height, std::optional<PngWholeImage>& whole) {
        whole = PngWholeImage::Read(
            m_input.lastEight,
            [this](uint8_t* out, size_t count) { return ReadRaw(m_input, out, count); },
            size_t(width) * size_t(m_storedChannels), uint32_t(height), size_t(m_storedChannels));
        return whole || Restart();
    }

    // A new libpng reader from the input's first byte, its header read again.
    bool Restart() {
        png_destroy_read_struct(&m_png, &m_info, nullptr);
        m_input.position = 0;
        if (m_input.fd >= 0) {
            m_input.end = 0;
            if (files::Seek(m_input.fd, m_fileStart, files::SeekFrom::Start) != m_fileStart) {
                std::snprintf(m_input.message, sizeof m_input.message, "read error");
                return false;
            }
        }
        m_inflate = PngInflate::RowByRow;
        Create();
        png_uint_32 width = 0, height = 0;
        bool mayHaveAlpha = false;
        return ReadHeader(width, height, mayHaveAlpha);
    }

    void Create() {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_input, OnError, OnWarning);
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (!m_png || !m_info) {
            png_destroy_read_struct(&m_png, &m_info, nullptr);
            throw Exception("PNG image is not valid: out of memory");
        }
    }

    PngInflate m_inflate = PngInflate::WholeWhereSound;
    int64_t m_fileStart = -1; // where the file's first byte is, when it is read from a file
    int m_storedChannels = 0; // 3 or 4 when rows are read as stored and swizzled here
    std::vector<uint8_t> m_row, m_rowBefore; // as stored
    PngInput m_input;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int m_passes = 1;
};

} // namespace

bool LooksLikePng(std::span<const uint8_t> data) {
    return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

uint64_t DeclaredPngPixels(std::span<const uint8_t> head) {
    if (head.size() < 24 || !LooksLikePng(head) || std::memcmp(head.data() + 12, "IHDR", 4) != 0)
        return 0;
    auto word = [&](size_t at) {
        return uint64_t(head[at]) << 24 | uint64_t(head[at + 1]) << 16 |
               uint64_t(head[at + 2]) << 8 | head[at + 3];
    };
    return word(16) * word(20);
}

uint64_t DeclaredPngPixels(const std::string& path) {
    const int fd = files::OpenForReading(path);
    if (fd < 0)
        return 0;
    uint8_t head[24];
    const int64_t got = files::ReadAt(fd, head, sizeof head, 0);
    files::Close(fd);
    return got == int64_t(sizeof head) ? DeclaredPngPixels(head) : 0;
}

namespace {

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool mayHaveAlpha = false;
};

PngHeader ReadHeader(PngReader& reader) {
    PngHeader header;
    if (!reader.ReadHeader(header.width, header.height, header.mayHaveAlpha))
        throw Exception(Describe(reader.Message()));
    return header;
}

// The whole image flat, within the limits of a flat picture.
Raster ReadFlat(PngReader& reader, const PngHeader& header) {
    CheckPictureSize(header.width, header.height);
    Raster raster;
    bool read = false;
    if (reader.Interlaced()) {
        raster = Raster{int(header.width), int(header.height)};
        read = reader.ReadPasses(raster);
    } else {
        ReserveRaster(raster, int(header.width), int(header.height));
        RasterSink sink(raster);
        read = reader.ReadRows(raster.width, raster.height, sink);
    }
    if (!read)
        throw Exception(Describe(reader.Message()));
    if (header.mayHaveAlpha)
        raster.hasAlpha = std::any_of(raster.pixels.begin(), raster.pixels.end(),
                                      [](uint32_t p) { return (p >> 24) != 0xFF; });
    return raster;
}

CodedRaster ReadCoded(PngReader& reader, const PngHeader& header, size_t maxBytes) {
    // libpng's own limit keeps both below 2^31.
    CodedRasterBuilder builder(int(header.width), int(header.height), maxBytes);
    if (reader.Interlaced()) {
        // The passes fill the whole image at once, so an interlaced page is first decoded flat,
        // within the limits of a flat picture.
        Raster raster = ReadFlat(reader, header);
        for (int y = 0; y < raster.height; ++y) {
            std::memcpy(builder.NewRow(), &raster.At(0, y), size_t(raster.width) * 4);
            builder.EndRow();
        }
        return builder.Finish();
    }
    CodedSink sink(builder);
    if (!reader.ReadRows(int(header.width), int(header.height), sink))
        throw Exception(Describe(reader.Message()));
    return builder.Finish();
}

} // namespace

Raster DecodePng(std::span<const uint8_t> data, PngInflate inflate) {
    if (!LooksLikePng(data))
        throw Exception("PNG image is not valid: bad signature");
    PngReader reader(data, inflate);
    return ReadFlat(reader, ReadHeader(reader));
}

CodedRaster DecodePngPage(std::span<const uint8_t> data, size_t maxBytes, PngInflate inflate) {
    if (!LooksLikePng(data))
        throw Exception("PNG image is not valid: bad signature");
    PngReader reader(data, inflate);
    return ReadCoded(reader, ReadHeader(reader), maxBytes);
}

namespace {

// A reader of the file `fd` from its current offset, once its first bytes are a PNG signature.
PngReader& OpenPngFile(int fd, std::optional<PngReader>& reader) {
    uint8_t signature[8];
    size_t got = 0;
    while (got < sizeof signature) {
        const int64_t n = files::ReadSome(fd, signature + got, sizeof signature - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    if (!LooksLikePng({signature, got}))
        throw Exception("PNG image is not valid: bad signature");
    return reader.emplace(fd, std::span<const uint8_t>(signature, got));
}

} // namespace

std::shared_ptr<const CodedRaster> ReadPngPageTopFirst(int fd, size_t maxBytes) {
    std::optional<PngReader> reader;
    PngReader& r = OpenPngFile(fd, reader);
    const PngHeader header = ReadHeader(r);
    if (std::shared_ptr<const CodedRaster> page =
            r.ReadPageTopFirst(int(header.width), int(header.height), maxBytes, kPageRowsAtOnce))
        return page;
    return std::make_shared<CodedRaster>(ReadCoded(r, header, maxBytes));
}

CodedRaster ReadPngPage(int fd, size_t maxBytes) {
    std::optional<PngReader> reader;
    PngReader& r = OpenPngFile(fd, reader);
    return ReadCoded(r, ReadHeader(r), maxBytes);
}

Raster ReadPng(int fd) {
    std::optional<PngReader> reader;
    PngReader& r = OpenPngFile(fd, reader);
    return ReadFlat(r, ReadHeader(r));
}

} // namespace qw
