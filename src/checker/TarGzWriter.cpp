// SPDX-License-Identifier: GPL-2.0-or-later
#include "checker/TarGzWriter.h"

#include "system/Exception.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace qw::checker {

namespace {

constexpr size_t kBlock = 512;
constexpr size_t kNameField = 100;
constexpr size_t kPrefixField = 155;
constexpr uint64_t kLargestUstarSize = 077777777777ULL; // eleven octal digits

using Block = std::array<unsigned char, kBlock>;

void PutText(Block& block, size_t at, size_t width, std::string_view text) {
    std::memcpy(block.data() + at, text.data(), std::min(width, text.size()));
}

// A number as the octal digits of a field `width` bytes wide, ending in a NUL.
void PutOctal(Block& block, size_t at, size_t width, uint64_t value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*llo", int(width - 1),
                  static_cast<unsigned long long>(value));
    std::memcpy(block.data() + at, digits, width - 1);
    block[at + width - 1] = 0;
}

// One "LENGTH key=value\n" record of a pax header; its length counts its own digits.
std::string PaxRecord(const std::string& key, const std::string& value) {
    const size_t rest = key.size() + value.size() + 3; // the space, "=" and "\n"
    size_t length = rest + 1;
    while (std::to_string(length).size() + rest != length)
        length = std::to_string(length).size() + rest;
    return std::to_string(length) + " " + key + "=" + value + "\n";
}

// Where a ustar header can split `name` into its prefix and name fields: the position of the
// "/" between them, 0 when the name fits alone, or npos when it cannot be held.
size_t UstarSplit(const std::string& name) {
    if (name.size() <= kNameField)
        return 0;
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
        if (slash > kPrefixField)
            break;
        if (name.size() - slash - 1 <= kNameField && slash > 0)
            return slash;
    }
    return std::string::npos;
}

} // namespace

TarGzWriter::TarGzWriter(std::string path) : m_file(std::move(path)) {
    if (deflateInit2(&m_zlib, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        m_file.Fail("cannot start compressing");
    m_zlibReady = true;
    m_out.resize(1 << 16);
}

TarGzWriter::~TarGzWriter() {
    if (m_zlibReady)
        deflateEnd(&m_zlib);
}

void TarGzWriter::Deflate(int flush) {
    int status = Z_OK;
    do {
        m_zlib.next_out = m_out.data();
        m_zlib.avail_out = unsigned(m_out.size());
        status = deflate(&m_zlib, flush);
        if (status == Z_STREAM_ERROR)
            m_file.Fail("compression failed");
        m_file.Write(m_out.data(), m_out.size() - m_zlib.avail_out);
    } while (flush == Z_FINISH ? status != Z_STREAM_END : m_zlib.avail_out == 0);
}

void TarGzWriter::Write(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const size_t part = std::min<size_t>(size, 1u << 30);
        m_zlib.next_in = const_cast<unsigned char*>(bytes);
        m_zlib.avail_in = unsigned(part);
        Deflate(Z_NO_FLUSH);
        bytes += part;
        size -= part;
    }
}

void TarGzWriter::Pad(uint64_t size) {
    static const Block zeros{};
    if (size % kBlock != 0)
        Write(zeros.data(), kBlock - size % kBlock);
}

void TarGzWriter::Header(const std::string& name, char type, uint64_t size, unsigned mode,
                         int64_t mtime) {
    const size_t split = UstarSplit(name);
    std::string pax;
    if (split == std::string::npos)
        pax += PaxRecord("path", name);
    if (size > kLargestUstarSize)
        pax += PaxRecord("size", std::to_string(size));
    if (!pax.empty()) {
        // The extended header's own name only needs to be harmless to a tar that ignores it.
        Header("PaxHeaders/" + name.substr(name.rfind('/') + 1).substr(0, 80), 'x', pax.size(),
               0644, mtime);
        Write(pax.data(), pax.size());
        Pad(pax.size());
    }
    Block block{};
    if (split == 0) {
        PutText(block, 0, kNameField, name);
    } else if (split != std::string::npos) {
        PutText(block, 345, kPrefixField, std::string_view(name).substr(0, split));
        PutText(block, 0, kNameField, std::string_view(name).substr(split + 1));
    } else {
        PutText(block, 0, kNameField, name.substr(0, kNameField));
    }
    PutOctal(block, 100, 8, mode);
    PutOctal(block, 108, 8, 0); // uid
    PutOctal(block, 116, 8, 0); // gid
    PutOctal(block, 124, 12, std::min(size, kLargestUstarSize));
    PutOctal(block, 136, 12, uint64_t(std::max<int64_t>(mtime, 0)));
    block[156] = static_cast<unsigned char>(type);
    PutText(block, 257, 6, std::string_view("ustar\0", 6));
    PutText(block, 263, 2, "00");
    // The checksum is the sum of the header's bytes with its own field read as spaces.
    std::memset(block.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char b : block)
        sum += b;
    PutOctal(block, 148, 7, sum);
    Write(block.data(), block.size());
}

void TarGzWriter::AddFolder(const std::string& name, int64_t mtime) {
    Header(name, '5', 0, 0755, mtime);
}

void TarGzWriter::AddFile(const std::string& name, const std::string& source, bool executable,
                          int64_t mtime) {
    SourceFile file(source);
    const uint64_t size = file.Size();
    Header(name, '0', size, executable ? 0755 : 0644, mtime);
    file.Read([&](const unsigned char* data, size_t got) { Write(data, got); });
    Pad(size);
}

void TarGzWriter::Finish() {
    static const Block zeros{};
    Write(zeros.data(), kBlock); // the end: two empty blocks
    Write(zeros.data(), kBlock);
    Deflate(Z_FINISH);
    m_file.Commit();
}

} // namespace qw::checker
