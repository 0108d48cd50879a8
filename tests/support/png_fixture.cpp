/*
 * Reads a PNG in stages: the signature, each chunk with its length and CRC, the joined image data,
 * and last the pixel rows. Each stage relies on bounds the earlier ones have checked, so their
 * order matters. The first fault ends the read with its text in `error`; the picture may by then
 * hold a size or some pixels, so look at `error` before using it.
 */
#include "png_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Highest byte first, as PNG and the zlib checksum store numbers: 00 00 01 02 is 258. The caller
// makes sure that four bytes remain at `at`.
uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Undoes the zlib wrapper and its stored blocks; false on any fault.
bool Inflate(const std::vector<uint8_t>& z, std::vector<uint8_t>* out, std::string* error) {
    // Six bytes are the two of the header and four of the checksum. The low four bits must name
    // deflate (8), the header read as one number must divide by 31 (0x7801 is 31 * 991), and bit
    // 0x20 would announce a preset dictionary.
    if (z.size() < 6 || (z[0] & 0x0F) != 8 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[1] & 0x20)) {
        *error = "not a zlib stream without a dictionary";
        return false;
    }
    size_t pos = 2;
    for (bool last = false; !last;) {
        if (pos + 5 > z.size()) return *error = "cut block", false;
        // Bit 0 marks the last block and the next two bits give its type, 0 for stored. Stored
        // blocks end on a byte boundary, so the next header starts at bit 0 again.
        last = z[pos] & 1;
        if ((z[pos] >> 1) != 0) return *error = "not a stored block", false;
        // Both lengths are low byte first: a block of 5 bytes has 05 00 FA FF here.
        const unsigned len = (unsigned)(z[pos + 1] | z[pos + 2] << 8), nlen = (unsigned)(z[pos + 3] | z[pos + 4] << 8);
        if ((len ^ 0xFFFF) != nlen) return *error = "block length and its complement differ", false;
        pos += 5;
        if (pos + len > z.size()) return *error = "cut block data", false;
        out->insert(out->end(), z.begin() + (std::ptrdiff_t)pos, z.begin() + (std::ptrdiff_t)pos + len);
        pos += len;
    }
    // Exactly the four checksum bytes must be left, which also keeps the read of them below in
    // bounds.
    if (pos + 4 != z.size()) return *error = "bytes after the last block", false;
    uint32_t a = 1, b = 0;
    // For the single byte 0x61, a and b both become 98, so the stored sum must be 0x00620062.
    for (uint8_t c : *out) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    if (Big32(z, pos) != (b << 16 | a)) return *error = "wrong Adler-32", false;
    return true;
}

}  // namespace

uint32_t PngCrc32(const uint8_t* data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        // Works from the lowest bit up, with the polynomial reversed to match. The register starts
        // as all ones and is inverted at the end, so no data at all gives 0.
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

PngPicture ReadStoredPng(const std::filesystem::path& path) {
    PngPicture p;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() < 8 || !std::equal(signature, signature + 8, b.begin())) return p.error = "no PNG signature", p;
    std::vector<uint8_t> idat;
    std::vector<std::string> order;
    size_t pos = 8;
    // A chunk takes 12 bytes besides its data: length, type and CRC, four each. An IEND is just
    // these.
    while (pos + 12 <= b.size()) {
        const uint32_t len = Big32(b, pos);
        if (pos + 12 + len > b.size()) return p.error = "cut chunk", p;
        const std::string type(b.begin() + (std::ptrdiff_t)pos + 4, b.begin() + (std::ptrdiff_t)pos + 8);
        // The CRC covers the type and the data but not the length, hence `len + 4` from the type
        // on.
        if (PngCrc32(&b[pos + 4], len + 4) != Big32(b, pos + 8 + len)) return p.error = "wrong CRC in " + type, p;
        order.push_back(type);
        if (type == "IHDR") {
            if (len != 13) return p.error = "IHDR of the wrong size", p;
            p.width = int(Big32(b, pos + 8));
            p.height = int(Big32(b, pos + 12));
            const uint8_t* h = &b[pos + 16];
            if (h[0] != 8 || h[1] != 6 || h[2] || h[3] || h[4]) return p.error = "not plain 8-bit RGBA", p;
        }
        // Image data may be split over several chunks at any byte, so it is joined before it is
        // unpacked.
        if (type == "IDAT")
            idat.insert(idat.end(), b.begin() + (std::ptrdiff_t)pos + 8, b.begin() + (std::ptrdiff_t)pos + 8 + len);
        pos += 12 + len;
    }
    if (pos != b.size()) return p.error = "bytes after the chunks", p;
    if (order.empty() || order.front() != "IHDR" || order.back() != "IEND") return p.error = "chunks out of order", p;
    std::vector<uint8_t> raw;
    if (!Inflate(idat, &raw, &p.error)) return p;
    // Each row has a filter byte before its pixels: a width of 2 gives 9 bytes. The size check
    // that follows keeps the row indexing in bounds.
    const size_t stride = 1 + 4 * size_t(p.width);
    if (p.width <= 0 || p.height <= 0 || raw.size() != stride * (size_t)p.height)
        return p.error = "wrong image data size", p;
    for (int y = 0; y < p.height; ++y) {
        if (raw[(size_t)y * stride] != 0) return p.error = "a row with a filter", p;
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* q = &raw[(size_t)y * stride + 1 + (size_t)(4 * x)];
            p.pixels.push_back({q[0], q[1], q[2], q[3]});
        }
    }
    return p;
}
