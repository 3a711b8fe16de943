/*
 * Encodes small generated images and checks the result twice: header fields are read straight from
 * the bytes at fixed offsets, and bitmap files are also decoded and compared pixel by pixel.
 * Reading the bytes directly keeps the layout checks independent of the decoder. Images the
 * encoders cannot represent must give an empty vector, which is the only sign of failure looked at
 * here.
 */
#include "formats.h"

#include <gtest/gtest.h>

namespace {

// Puts a little-endian value together from single bytes. The index is not checked, so callers
// first assert that the file is long enough.
uint32_t read32(const std::vector<uint8_t>& f, size_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
           uint32_t(f[at + 3]) << 24;
}
uint16_t read16(const std::vector<uint8_t>& f, size_t at) {
    return static_cast<uint16_t>(f[at] | f[at + 1] << 8);
}

// Pixel i gets index i modulo the number of colours, so colors must not be 0. A 5 × 3 image has 15
// pixels and uses at most the first 15 entries of a larger palette.
PmIndexedImage checker(int width, int height, size_t colors) {
    PmIndexedImage img{width, height, {}, {}};
    for (size_t i = 0; i < colors; ++i)
        img.palette.push_back(uint32_t(i * 0x010203));
    for (int i = 0; i < width * height; ++i)
        img.pixels.push_back(static_cast<uint8_t>(size_t(i) % colors));
    return img;
}

} // namespace

TEST(BitmapEncoder, DepthFollowsPaletteAndHeaderIsVersion2) {
    struct Case {
        size_t colors;
        uint16_t bits;
    } cases[] = {{2, 4}, {16, 4}, {17, 8}, {256, 8}};
    // Two colours still give 4 bits, and 17 are the first to need 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colors) + " colours");
        PmIndexedImage img = checker(5, 3, c.colors);
        std::vector<uint8_t> file = encodeBitmapFile(img);
        ASSERT_GT(file.size(), 78u);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(read32(file, 14), 64u); // full version 2 info header
        EXPECT_EQ(read16(file, 14 + 14), c.bits);
        EXPECT_EQ(read32(file, 14 + 16), 0u); // uncompressed
        size_t palette = size_t(4) << c.bits; // padded to the full depth
        // Rows are rounded up to 4 bytes. At 4 bits, 5 pixels make 20 bits and a stride of 4, so
        // the file has 78 + 64 + 12 = 154 bytes; at 8 bits the stride is 8 and the total 78 + 1024
        // + 24 = 1126.
        size_t stride = (5 * size_t(c.bits) + 31) / 32 * 4;
        EXPECT_EQ(read32(file, 10), 78 + palette);
        EXPECT_EQ(file.size(), 78 + palette + 3 * stride);

        PmImage image;
        std::string error;
        ASSERT_TRUE(decodeBitmapFile(file.data(), file.size(), image, error)) << error;
        for (size_t i = 0; i < img.pixels.size(); ++i)
            ASSERT_EQ(image.argb[i], 0xFF000000 | img.palette[img.pixels[i]]) << i;
    }
}

TEST(BitmapEncoder, InvalidImagesGiveNothing) {
    struct Case {
        const char* name;
        PmIndexedImage img;
    } cases[] = {
        {"zero width", {0, 1, {0}, {}}},
        {"too wide", {kPmMaxImageSide + 1, 1, {0}, std::vector<uint8_t>(kPmMaxImageSide + 1)}},
        {"negative height", {1, -1, {0}, {}}},
        {"no palette", {1, 1, {}, {0}}},
        {"palette too large", {1, 1, std::vector<uint32_t>(257), {0}}},
        {"too few pixels", {2, 2, {0}, {0, 0, 0}}},
        {"index beyond palette", {2, 1, {0, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask below always has as many entries as the image has pixels, so the image alone is
        // the reason for the refusal.
        EXPECT_TRUE(encodeBitmapFile(c.img).empty());
        EXPECT_TRUE(
            encodePointerFile(c.img, std::vector<bool>(c.img.pixels.size(), false)).empty());
    }
    // The reverse case: a valid image of 4 pixels with a mask of only 3 entries.
    PmIndexedImage good = checker(2, 2, 2);
    EXPECT_TRUE(encodePointerFile(good, std::vector<bool>(3, false)).empty());
}

TEST(PointerEncoder, ColourIconWithDoubleHeightMask) {
    PmIndexedImage img = checker(32, 32, 16);
    std::vector<bool> transparent(32 * 32, false);
    transparent[0] = true;
    std::vector<uint8_t> file = encodePointerFile(img, transparent);
    ASSERT_GT(file.size(), 200u);
    // The colour bitmap's header follows the mask's header and its two palette entries, at 86.
    size_t second = 14 + 64 + 2 * 4;
    EXPECT_EQ(file[0], 'C');
    EXPECT_EQ(file[1], 'I');
    EXPECT_EQ(read32(file, 14 + 8), 64u); // mask height: twice the image
    EXPECT_EQ(read16(file, 14 + 14), 1u); // mask: 1 bpp
    EXPECT_EQ(file[second], 'C');
    EXPECT_EQ(file[second + 1], 'I');
    EXPECT_EQ(read32(file, second + 14 + 8), 32u);
    EXPECT_EQ(read16(file, second + 14 + 14), 4u); // 16 colours
    // Top-left pixel: the AND mask's top row is the last row stored.
    size_t maskBits = read32(file, 10);
    // The mask has 64 rows of 4 bytes, stored bottom-up. Row 63 is the top of the AND half, and
    // 0x80 marks its leftmost pixel as transparent; row 31 is the top of the XOR half, where that
    // pixel stays 0.
    EXPECT_EQ(file[maskBits + 63 * 4], 0x80);
    EXPECT_EQ(file[maskBits + 31 * 4], 0x00); // the XOR mask's top row
}
