// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/ZipWriter.h"

#include "system/Exception.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

namespace qw::checker {

namespace {

// Writes a zip archive front to back into a partial file. Adding a file or folder appends a local
// header, and a file's data behind it, to m_file, and leaves an Entry in m_entries. Finish turns
// those entries into the central directory, so it must come last, after the additions, and it
// commits the file. m_limits decides, in the local headers and in Finish alike, when a value moves
// to a Zip64 record.
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint16_t kZip64Tag = 0x0001;
constexpr uint16_t kTimestampTag = 0x5455; // "UT": the modification time in Unix seconds
constexpr uint16_t kUtf8Names = 1 << 11;
constexpr uint16_t kMadeOnUnix = (3 << 8) | 63; // Unix, by the format's version 6.3
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint32_t kDosFolder = 0x10;
constexpr uint32_t kUnixFile = 0100000;
constexpr uint32_t kUnixFolder = 0040000;

// Little-endian fields, appended.
struct Bytes {
    std::vector<unsigned char> data;
    // Keeps the low 16 bits and silently drops the rest, so a caller must put the 0xFFFF or
    // 0xFFFFFFFF marker in place of a value too big for its field.
    void U16(uint64_t v) {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
    }
    void U32(uint64_t v) {
        U16(v & 0xFFFF);
        U16((v >> 16) & 0xFFFF);
    }
    void U64(uint64_t v) {
        U32(v & 0xFFFFFFFF);
        U32(v >> 32);
    }
    void Text(const std::string& text) { data.insert(data.end(), text.begin(), text.end()); }
    void Add(const Bytes& more) { data.insert(data.end(), more.data.begin(), more.data.end()); }
};

// Files compressed already, which deflating would only make a little smaller, slowly.
bool CompressedAlready(const std::string& name) {
    // Goes by the last dot alone: "a.tar.gz" gives ".gz" and is stored, while a name without a dot
    // gives an empty suffix and matches nothing.
    const size_t dot = name.rfind('.');
    std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* known : {".png", ".jpg", ".jpeg", ".gif", ".mp3", ".ogg", ".zip", ".gz",
                              ".tgz", ".xz", ".bz2", ".7z"})
        if (suffix == known)
            return true;
    return false;
}

// Rebuilds each code point, since the byte pattern alone cannot show an overlong form. C3 A9 gives
// 3, then (3 << 6) | 0x29 = 0xE9, and passes; C0 AF gives 0x2F, below the least 0x80 of two bytes,
// and fails. Empty text passes.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The sequence's length, from its lead byte's high bits: 0, 110, 1110, 11110.
        size_t length = 0;
        if (c < 0x80)
            length = 1;
        else if ((c >> 5) == 6)
            length = 2;
        else if ((c >> 4) == 14)
            length = 3;
        else if ((c >> 3) == 30)
            length = 4;
        // Length 0 is a byte that cannot lead a sequence; the sum keeps the loop below from
        // reading past the end of a cut one.
        if (length == 0 || i + length > text.size())
            return false;
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto more = static_cast<unsigned char>(text[i + k]);
            if ((more >> 6) != 2)
                return false;
            code = (code << 6) | (more & 0x3F);
        }
        // Overlong forms, surrogates and what lies beyond Unicode are no UTF-8.
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// Why Windows cannot make a file or folder of this name, or "": the characters its names
// cannot hold, a space or dot at the end, and the device names it keeps for itself.
std::string WhyNotOnWindows(const std::string& part) {
    for (const char c : part) {
        // char may be signed, and without the cast the bytes of a UTF-8 letter would be negative
        // and pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20)
            return "it holds a control character";
        if (std::string_view("<>:\"\\|?*").find(c) != std::string_view::npos)
            return std::string("it holds ") + c + ", which Windows keeps out of names";
    }
    if (!part.empty() && (part.back() == ' ' || part.back() == '.'))
        return "Windows drops a space or dot at a name's end";
    // Windows reserves a device name whatever follows the first dot and in either letter case, so
    // "nul.tar.gz" is reduced to "NUL" and refused.
    std::string stem = part.substr(0, part.find('.'));
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    // COM1 to COM9 and LPT1 to LPT9; COM0 and COM10 pass. The size test comes first because it
    // guards stem[3].
    const bool numbered = stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9' &&
                          (stem.starts_with("COM") || stem.starts_with("LPT"));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || numbered)
        return stem + " names a device there";
    return {};
}

// The time and date fields of the DOS format, which holds 1980 to 2107 in two-second steps.
uint32_t DosTime(int64_t mtime) {
    LocalTime t = LocalTimeOf(mtime);
    // The year has seven bits counted from 1980: 2107 gives 127, the most they hold, and an
    // earlier year than 1980 would go negative. The lower bound packs to date (0 << 9) | (1 << 5)
    // | 1 = 33 and time 0.
    if (t.year < 1980)
        t = {1980, 1, 1, 0, 0, 0};
    else if (t.year > 2107)
        t = {2107, 12, 31, 23, 59, 58};
    const uint32_t date = uint32_t(((t.year - 1980) << 9) | (t.month << 5) | t.day);
    const uint32_t time = uint32_t((t.hour << 11) | (t.minute << 5) | (t.second / 2));
    return (date << 16) | time;
}

// The timestamp field is a signed 32-bit count, so a time before 1970 becomes 0 and a late one
// stays at 2147483647.
uint32_t UnixSeconds(int64_t mtime) {
    return uint32_t(std::clamp<int64_t>(mtime, 0, INT32_MAX));
}

} // namespace

ZipWriter::ZipWriter(std::string path, ZipLimits limits)
    : m_file(std::move(path)), m_limits(limits) {}

// Called before an entry writes anything, so a refused name leaves no half entry behind. Windows'
// rules hold for each folder on the way too, hence the check part by part.
void ZipWriter::CheckName(const std::string& name) const {
    if (!IsUtf8(name))
        m_file.Fail("the name " + name +
                    " is not UTF-8 text, which a zip archive's names are: rename it");
    if (name.size() > 0xFFFF)
        m_file.Fail("the name " + name.substr(0, 60) + "... is longer than a zip archive holds");
    // For "a/b" the parts are 0 to 1 and 2 to 3; then start is 4, past the size 3, and the loop
    // ends. min turns find's npos into the end of the last part.
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string why = WhyNotOnWindows(name.substr(start, end - start));
        if (!why.empty())
            m_file.Fail("the name " + name + " cannot be unpacked on Windows (" + why +
                        "): rename it, or pack a .tar.gz for Linux readers alone");
        start = end + 1;
    }
}

// AddFile calls this twice for one entry, and the second header must cover the first exactly. The
// length may therefore never depend on crc, compressed or method, which change in between.
std::vector<unsigned char> ZipWriter::LocalHeader(const Entry& entry) const {
    const bool zip64Sizes = entry.size >= m_limits.largest;
    const bool zip64 = zip64Sizes || entry.offset >= m_limits.largest;
    Bytes extra;
    // Both sizes move together, even if the compressed one would fit: it is still unknown when the
    // placeholder is written, and the format wants both in a local header's Zip64 field.
    if (zip64Sizes) {
        extra.U16(kZip64Tag);
        extra.U16(16);
        extra.U64(entry.size);
        extra.U64(entry.compressed);
    }
    extra.U16(kTimestampTag);
    extra.U16(5);
    extra.data.push_back(1); // the modification time alone
    extra.U32(entry.mtime);
    Bytes header;
    header.U32(kLocalSignature);
    header.U16(zip64 ? 45 : entry.method == kDeflated || entry.name.ends_with('/') ? 20 : 10);
    header.U16(kUtf8Names);
    header.U16(entry.method);
    header.U32(entry.dosTime);
    header.U32(entry.crc);
    header.U32(zip64Sizes ? 0xFFFFFFFF : entry.compressed);
    header.U32(zip64Sizes ? 0xFFFFFFFF : entry.size);
    header.U16(entry.name.size());
    header.U16(extra.data.size());
    header.Text(entry.name);
    header.Add(extra);
    return header.data;
}

void ZipWriter::AddFolder(const std::string& name, int64_t mtime) {
    CheckName(name);
    Entry entry;
    entry.name = name + "/";
    entry.offset = m_file.Size();
    entry.dosTime = DosTime(mtime);
    entry.mtime = UnixSeconds(mtime);
    entry.attributes = ((kUnixFolder | 0755) << 16) | kDosFolder;
    const std::vector<unsigned char> header = LocalHeader(entry);
    m_file.Write(header.data(), header.size());
    m_entries.push_back(std::move(entry));
}

bool ZipWriter::Deflate(SourceFile& file, Entry& entry) {
    z_stream zlib{};
    // Negative window bits ask zlib for a raw deflate stream without a header or checksum of its
    // own; zip keeps the CRC-32 in its headers.
    if (deflateInit2(&zlib, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        m_file.Fail("cannot start compressing");
    struct Ender {
        z_stream* zlib;
        ~Ender() { deflateEnd(zlib); }
    } ender{&zlib};
    const uint64_t start = m_file.Size();
    std::vector<unsigned char> out(1 << 16);
    uLong crc = crc32(0, nullptr, 0);
    bool smaller = true; // until the output has grown as large as the file
    // Without Z_FINISH, room left in the buffer means the input is used up. An exactly full buffer
    // costs one more call, which may return Z_BUF_ERROR; that is harmless, so it is not treated as
    // a failure. With Z_FINISH the loop must reach Z_STREAM_END, or the stream would lack its end.
    auto pump = [&](int flush) {
        int status = Z_OK;
        do {
            zlib.next_out = out.data();
            zlib.avail_out = unsigned(out.size());
            status = deflate(&zlib, flush);
            if (status == Z_STREAM_ERROR)
                m_file.Fail("compression failed");
            m_file.Write(out.data(), out.size() - zlib.avail_out);
        } while (flush == Z_FINISH ? status != Z_STREAM_END : zlib.avail_out == 0);
        // Equal is not smaller: a 1000-byte file stays deflated at 999 bytes but is stored at
        // 1000.
        smaller = m_file.Size() - start < entry.size;
    };
    file.Read([&](const unsigned char* data, size_t size) {
        crc = crc32(crc, data, unsigned(size));
        if (!smaller)
            return; // it is read to its end all the same, to find a change of its size
        zlib.next_in = const_cast<unsigned char*>(data);
        zlib.avail_in = unsigned(size);
        pump(Z_NO_FLUSH);
    });
    // zlib holds output back until the finish, so the size can still reach the file's here and is
    // tested again below.
    if (smaller)
        pump(Z_FINISH);
    if (!smaller) {
        m_file.CutTo(start);
        return false;
    }
    entry.crc = uint32_t(crc);
    entry.compressed = m_file.Size() - start;
    return true;
}

void ZipWriter::AddFile(const std::string& name, const std::string& source, bool executable,
                        int64_t mtime) {
    CheckName(name);
    SourceFile file(source);
    Entry entry;
    entry.name = name;
    entry.size = file.Size();
    entry.offset = m_file.Size();
    entry.dosTime = DosTime(mtime);
    entry.mtime = UnixSeconds(mtime);
    entry.attributes = (kUnixFile | (executable ? 0755 : 0644)) << 16;
    // The header goes first with its sizes still unknown, and again once they are; its length
    // stays, as what it holds depends only on the file's size and place.
    const std::vector<unsigned char> placeholder = LocalHeader(entry);
    m_file.Write(placeholder.data(), placeholder.size());
    entry.method = kDeflated;
    // The order matters: an empty file can never get smaller and a compressed kind is not worth
    // trying, so Deflate, which writes to the archive, is asked last.
    if (entry.size == 0 || CompressedAlready(name) || !Deflate(file, entry)) {
        entry.method = kStored;
        uLong crc = crc32(0, nullptr, 0);
        file.Read([&](const unsigned char* data, size_t size) {
            crc = crc32(crc, data, unsigned(size));
            m_file.Write(data, size);
        });
        entry.crc = uint32_t(crc);
        entry.compressed = entry.size;
    }
    const std::vector<unsigned char> header = LocalHeader(entry);
    m_file.WriteAt(entry.offset, header.data(), header.size());
    m_entries.push_back(std::move(entry));
}

void ZipWriter::Finish() {
    const uint64_t centralStart = m_file.Size();
    for (const Entry& entry : m_entries) {
        const bool bigSize = entry.size >= m_limits.largest;
        const bool bigCompressed = entry.compressed >= m_limits.largest;
        const bool bigOffset = entry.offset >= m_limits.largest;
        Bytes extra;
        if (bigSize || bigCompressed || bigOffset) {
            // Only the fields the header itself cannot hold, in this order.
            extra.U16(kZip64Tag);
            // A 5 GB file deflated to 1 GB near the archive's start moves its size alone: the
            // length is 8, and the compressed size stays in the header.
            extra.U16(8 * (int(bigSize) + int(bigCompressed) + int(bigOffset)));
            if (bigSize)
                extra.U64(entry.size);
            if (bigCompressed)
                extra.U64(entry.compressed);
            if (bigOffset)
                extra.U64(entry.offset);
        }
        extra.U16(kTimestampTag);
        extra.U16(5);
        extra.data.push_back(1);
        extra.U32(entry.mtime);
        // bigCompressed need not be asked: deflated data is kept when smaller than the file and
        // stored data equals it, so a big compressed size comes with a big size.
        const bool zip64 = bigSize || bigOffset;
        Bytes header;
        header.U32(kCentralSignature);
        header.U16(kMadeOnUnix);
        header.U16(zip64 ? 45 : entry.method == kDeflated || entry.name.ends_with('/') ? 20 : 10);
        header.U16(kUtf8Names);
        header.U16(entry.method);
        header.U32(entry.dosTime);
        header.U32(entry.crc);
        header.U32(bigCompressed ? 0xFFFFFFFF : entry.compressed);
        header.U32(bigSize ? 0xFFFFFFFF : entry.size);
        header.U16(entry.name.size());
        header.U16(extra.data.size());
        header.U16(0); // comment
        header.U16(0); // disk
        header.U16(0); // internal attributes
        header.U32(entry.attributes);
        header.U32(bigOffset ? 0xFFFFFFFF : entry.offset);
        header.Text(entry.name);
        header.Add(extra);
        m_file.Write(header.data.data(), header.data.size());
    }
    const uint64_t centralSize = m_file.Size() - centralStart;
    const uint64_t count = m_entries.size();
    // The limit itself counts as too many, since 0xFFFF in the classic count field is the marker
    // that sends readers to the Zip64 record.
    const bool manyEntries = count >= m_limits.mostEntries;
    const bool bigStart = centralStart >= m_limits.largest;
    const bool bigCentral = centralSize >= m_limits.largest;
    Bytes end;
    if (manyEntries || bigStart || bigCentral) {
        const uint64_t zip64End = m_file.Size();
        end.U32(kZip64EndSignature);
        // Two 2-byte versions, two 4-byte disk numbers and four 8-byte values: 4 + 8 + 32 = 44.
        end.U64(44); // the record's size after this field
        end.U16(kMadeOnUnix);
        end.U16(45);
        end.U32(0); // this disk
        end.U32(0); // the central directory's disk
        end.U64(count);
        end.U64(count);
        end.U64(centralSize);
        end.U64(centralStart);
        // The locator has a fixed length and stands right before the classic end record, so a
        // reader that has found that one can step back to it and follow zip64End.
        end.U32(kZip64LocatorSignature);
        end.U32(0);
        end.U64(zip64End);
        end.U32(1); // disks
    }
    end.U32(kEndSignature);
    end.U16(0);
    end.U16(0);
    end.U16(manyEntries ? 0xFFFF : count);
    end.U16(manyEntries ? 0xFFFF : count);
    end.U32(bigCentral ? 0xFFFFFFFF : centralSize);
    end.U32(bigStart ? 0xFFFFFFFF : centralStart);
    end.U16(0); // comment
    m_file.Write(end.data.data(), end.data.size());
    m_file.Commit();
}

} // namespace qw::checker
