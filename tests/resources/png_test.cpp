/*
 * Checks encodePng by taking its output apart with independent code. chunks walks the file and
 * verifies each CRC, unstore unpacks the zlib stream of the image data and verifies its Adler-32,
 * and the tests compare the resulting rows with the pixels given. Only stored deflate blocks are
 * understood, so an encoder that compresses would fail here.
 */
#include "png.h"

#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t big32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Bit by bit, as the PNG standard defines it.
uint32_t slowCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
    std::vector<Chunk> out;
    // Skips the 8-byte signature. A chunk adds 12 bytes to its data: 4 each for length, type and
    // CRC.
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = big32(png, at);
        Chunk c{
            std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
            std::vector<uint8_t>(png.begin() + long(at) + 8, png.begin() + long(at) + 8 + length)};
        // The CRC covers type and data but not the length field.
        EXPECT_EQ(big32(png, at + 8 + length), slowCrc(png.data() + at + 4, length + 4)) << c.type;
        out.push_back(c);
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return out;
}

// Undoes the stored deflate blocks of a zlib stream and checks its Adler-32.
std::vector<uint8_t> unstore(const std::vector<uint8_t>& z) {
    std::vector<uint8_t> raw;
    size_t at = 2;
    for (bool last = false; !last;) {
        last = z.at(at) & 1;
        EXPECT_EQ(z[at] >> 1, 0) << "stored block";
        // Stored lengths are little-endian and followed by their complement.
        size_t length = z[at + 1] | z[at + 2] << 8;
        EXPECT_EQ(length ^ 0xFFFF, size_t(z[at + 3] | z[at + 4] << 8));
        raw.insert(raw.end(), z.begin() + long(at) + 5, z.begin() + long(at + 5 + length));
        at += 5 + length;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(big32(z, at), b << 16 | a);
    return raw;
}

} // namespace

TEST(Png, WritesRgbaRowsInValidChunks) {
    std::vector<uint32_t> argb{0xFF102030, 0x00000000, 0x80FFFFFF,
                               0xFF000000, 0x01020304, 0xFFFFFFFF};
    std::vector<uint8_t> png = encodePng(3, 2, argb);
    ASSERT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    std::vector<Chunk> list = chunks(png);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].type, "IHDR");
    EXPECT_EQ(big32(list[0].data, 0), 3u);
    EXPECT_EQ(big32(list[0].data, 4), 2u);
    EXPECT_EQ(list[0].data[8], 8); // bits per channel
    EXPECT_EQ(list[0].data[9], 6); // RGBA
    EXPECT_EQ(list[2].type, "IEND");
    // Each row is a filter byte 0 and 3 pixels of R, G, B, A, 13 bytes in all; 0x80FFFFFF becomes
    // FF FF FF 80.
    EXPECT_EQ(unstore(list[1].data),
              (std::vector<uint8_t>{0,    0x10, 0x20, 0x30, 0xFF, 0,    0,    0,   0,
                                    0xFF, 0xFF, 0xFF, 0x80, 0,    0,    0,    0,   0xFF,
                                    0x02, 0x03, 0x04, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Png, LargeImageSpansSeveralStoredBlocks) {
    // 256 rows of 1025 bytes make 262400, and a stored block holds at most 65535, so at least five
    // are needed.
    std::vector<uint32_t> argb(256 * 256);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = uint32_t(i * 2654435761u);
    std::vector<uint8_t> png = encodePng(256, 256, argb);
    std::vector<Chunk> list = chunks(png);
    ASSERT_EQ(list.size(), 3u);
    std::vector<uint8_t> raw = unstore(list[1].data);
    ASSERT_EQ(raw.size(), 256u * (256 * 4 + 1));
    // This pixel's bytes start at 100 * 1025 + 1 + 308 = 102809, beyond what the first block can
    // hold.
    size_t row = 100, x = 77;
    uint32_t p = argb[row * 256 + x];
    EXPECT_EQ(raw[row * 1025], 0);
    EXPECT_EQ(raw[row * 1025 + 1 + 4 * x], uint8_t(p >> 16));
    EXPECT_EQ(raw[row * 1025 + 1 + 4 * x + 3], uint8_t(p >> 24));
}
