/*
 * Encodes a 3 by 2 image of three colours and decodes it, expecting the rows in their order and
 * each palette entry as an opaque ARGB pixel.
 */
#include "formats.h"

#include <gtest/gtest.h>

TEST(BitmapDecoder, RoundTripsEncodedBitmap) {
    PmIndexedImage img{3, 2, {0xFF0000, 0x00FF00, 0x0000FF}, {0, 1, 2, 2, 1, 0}};
    std::vector<uint8_t> file = encodeBitmapFile(img);
    PmImage out;
    std::string error;
    ASSERT_TRUE(decodeBitmapFile(file.data(), file.size(), out, error)) << error;
    EXPECT_EQ(out.argb, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF,
                                               0xFF00FF00, 0xFFFF0000}));
}
