/*
 * Writes an image as a PNG held in memory, without compressing it. encodePng lays the pixels out
 * as filtered rows, storedZlib wraps them in a zlib stream, and putChunk frames each part with its
 * length and checksum.
 */
#include "png.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The inversions on entry and exit cancel out between calls, so passing an earlier result as crc
// continues that checksum over more data.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Reducing at each byte keeps both sums below 65521, so each fits its 16-bit half of the result.
uint32_t adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const std::string& type,
              const std::vector<uint8_t>& data) {
    // The length covers the data alone, while the checksum also takes in the four type letters, so
    // start is noted after the length.
    putBig32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z{0x78, 0x01};
    size_t at = 0;
    // The body runs once even for empty input, because the stream needs a final block. A stored
    // block's length has 16 bits: 65536 bytes become blocks of 65535 and 1, and only the second is
    // marked last.
    do {
        size_t length = std::min<size_t>(65535, raw.size() - at);
        bool last = at + length == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(length));
        z.push_back(static_cast<uint8_t>(length >> 8));
        // The length is repeated with its bits inverted, low byte first, as the format requires.
        z.push_back(static_cast<uint8_t>(~length));
        z.push_back(static_cast<uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + length));
        at += length;
    } while (at < raw.size());
    putBig32(z, adler32(raw));
    return z;
}

} // namespace

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            uint32_t p = argb[size_t(y) * size_t(width) + size_t(x)];
            // Reorders ARGB to the file's RGBA: 0xFF102030 is written as 10 20 30 FF.
            for (int shift : {16, 8, 0, 24})
                raw.push_back(static_cast<uint8_t>(p >> shift));
        }
    }
    std::vector<uint8_t> header;
    putBig32(header, uint32_t(width));
    putBig32(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", storedZlib(raw));
    putChunk(png, "IEND", {});
    return png;
}
