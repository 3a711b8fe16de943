/*
 * Decodes bitmap files assembled byte by byte and compares the resulting ARGB pixels, top row
 * first, with values worked out by hand. Builder functions supply one valid file per format
 * variant; the success tests pass them through decodeOk. The failure tests cut or patch such a
 * file and pass it through decodeError, which also checks that the output image was cleared.
 * Patches are written at fixed offsets, so changing a builder's header sizes or palette means
 * recomputing the offsets in the damage tables.
 */
#include "file_bytes.h"
#include "formats.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Uses EXPECT because a function that returns a value cannot use ASSERT. After a failed decode the
// caller still gets an image, and its own comparisons run on that.
PmImage decodeOk(const FileBytes& file) {
    PmImage image;
    std::string error;
    EXPECT_TRUE(decodeBitmapFile(file.bytes.data(), file.size(), image, error)) << error;
    return image;
}

// Checks everything a failed decode promises, an emptied image and a message, then returns the
// message so that callers can look for the expected part.
std::string decodeError(const std::vector<uint8_t>& bytes) {
    PmImage image;
    image.width = 7; // must be cleared on failure
    std::string error;
    EXPECT_FALSE(decodeBitmapFile(bytes.data(), bytes.size(), image, error));
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.argb.empty());
    EXPECT_FALSE(error.empty());
    return error;
}

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// 1 bpp, 3 × 2, full version 2 header. Padding bits and bytes hold garbage
// that must be ignored.
FileBytes oneBitFile() {
    FileBytes f;
    // Pixel data starts at 86. Three 1-bit pixels fill one 4-byte row, so only the top three bits
    // of each first byte count: 0xBF is 101 followed by ones that must be ignored.
    f.fileHeader("BM", 14 + 64 + 8).info2(64, 3, 2, 1).rgb2(kRed).rgb2(kBlue);
    f.raw({0xBF, 0xEE, 0xEE, 0xEE}); // bottom row: 1 0 1
    f.raw({0x7F, 0xEE, 0xEE, 0xEE}); // top row:    0 1 1
    return f;
}

// Blue equals the index, so no two entries share a colour, and the three channels run differently,
// so swapped channels show up. Index 200 gives red 100, green 55, blue 200.
uint32_t rampColor(uint32_t i) {
    return (i / 2) << 16 | (255 - i) << 8 | i;
}

// 8 bpp, 3 × 2, version 1 header with its 256 three-byte palette entries.
FileBytes eightBitVersion1File() {
    FileBytes f;
    // The palette takes 768 bytes, which puts the pixels at 794. Each row is 3 index bytes and one
    // pad byte.
    f.fileHeader("BM", 14 + 12 + 256 * 3).info1(3, 2, 8);
    for (uint32_t i = 0; i < 256; ++i)
        f.rgb1(rampColor(i));
    f.raw({7, 128, 255, 0xAA}); // bottom row
    f.raw({0, 1, 200, 0xAA});   // top row
    return f;
}

// 24 bpp, 2 × 2, a 40-byte version 2 header; rows of 6 bytes padded to 8.
FileBytes trueColorFile() {
    FileBytes f;
    // There is no palette at this depth, so the pixels follow the headers directly at offset 54.
    f.fileHeader("BM", 14 + 40).info2(40, 2, 2, 24);
    f.raw({1, 2, 3, 4, 5, 6, 0xCC, 0xCC});    // bottom row
    f.raw({7, 8, 9, 10, 11, 12, 0xCC, 0xCC}); // top row
    return f;
}

// 4 bpp, 3 × 1, the shortest version 2 header (16 bytes): a full palette.
FileBytes fourBitShortHeaderFile() {
    FileBytes f;
    // A 16-byte header ends after the bit count and has no field for the number of colours used,
    // so all 16 entries must be present and the pixels start at 94.
    f.fileHeader("BM", 14 + 16 + 16 * 4).info2(16, 3, 1, 4);
    for (uint32_t i = 0; i < 16; ++i)
        f.rgb2(i * 0x111111);
    f.raw({0x1F, 0xA0, 0x00, 0x00}); // 1 15 10, then a pad nibble
    return f;
}

// A bitmap array of a 1 × 1 and a 2 × 1 bitmap; the pixel data comes last.
FileBytes arrayFile() {
    FileBytes f;
    // An element takes 100 bytes, so the second starts at 100 and the pixels at 200 and 204. All
    // these offsets count from the start of the file, not from the element. A next offset of 0
    // ends the chain.
    size_t element = 14 + 14 + 64 + 8; // array header, file header, info, palette
    f.arrayHeader(uint32_t(element)).fileHeader("BM", uint32_t(2 * element)).info2(64, 1, 1, 1);
    f.rgb2(kRed).rgb2(kBlue);
    f.arrayHeader(0).fileHeader("BM", uint32_t(2 * element + 4)).info2(64, 2, 1, 1);
    f.rgb2(kRed).rgb2(kBlue);
    f.raw({0x00, 0, 0, 0}); // small: red
    f.raw({0x40, 0, 0, 0}); // large: red blue
    return f;
}

// Inside this namespace the plain name finds this list version first, so the single-colour
// function of file_bytes.h has to be called with a leading ::.
std::vector<uint32_t> opaque(std::initializer_list<uint32_t> rgbs) {
    std::vector<uint32_t> out;
    for (uint32_t rgb : rgbs)
        out.push_back(::opaque(rgb));
    return out;
}

} // namespace

TEST(BitmapDecoder, OneBitRowsBottomUpWithPadding) {
    PmImage image = decodeOk(oneBitFile());
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    // The row stored last comes first in the image: 0 1 1 from the top row, then 1 0 1 from the
    // bottom row.
    EXPECT_EQ(image.argb, opaque({kRed, kBlue, kBlue, kBlue, kRed, kBlue}));
}

TEST(BitmapDecoder, EightBitsWithVersion1PaletteOfTriples) {
    PmImage image = decodeOk(eightBitVersion1File());
    std::vector<uint32_t> expected;
    // Image order again, top row before bottom row. The indices above 127 would go wrong if a
    // pixel byte were taken as signed, and those past 0 if palette entries were read in steps of
    // four bytes.
    for (uint32_t i : {0, 1, 200, 7, 128, 255})
        expected.push_back(::opaque(rampColor(i)));
    EXPECT_EQ(image.argb, expected);
}

TEST(BitmapDecoder, TrueColorBlueGreenRedOrder) {
    PmImage image = decodeOk(trueColorFile());
    // The first pixel of the top row is stored as 7, 8, 9, meaning blue, green, red, and so
    // becomes 0x090807.
    EXPECT_EQ(image.argb, opaque({0x090807, 0x0C0B0A, 0x030201, 0x060504}));
}

TEST(BitmapDecoder, ShortVersion2HeaderTakesFullPalette) {
    PmImage image = decodeOk(fourBitShortHeaderFile());
    EXPECT_EQ(image.argb, opaque({0x111111, 0xFFFFFF, 0xAAAAAA}));
}

TEST(BitmapDecoder, UsedColourCountShortensPaletteAndUnknownIndexIsBlack) {
    FileBytes f;
    // The last argument is the number of colours used. It cuts the palette from 16 entries to 2,
    // so the pixels start at 86 instead of 142.
    f.fileHeader("BM", 14 + 64 + 2 * 4).info2(64, 2, 1, 4, 0, 2).rgb2(kRed).rgb2(kBlue);
    f.raw({0x15, 0, 0, 0}); // 1, then 5: beyond the two entries
    EXPECT_EQ(decodeOk(f).argb, opaque({kBlue, 0x000000}));
}

TEST(BitmapDecoder, BitmapArrayGivesLargestBitmap) {
    PmImage image = decodeOk(arrayFile());
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.argb, opaque({kRed, kBlue}));
}

TEST(BitmapDecoder, EncodedBitmapRoundTrips) {
    // Five pixels per row is an odd count for 4 bits each, so the last byte of a row is half used
    // and padding follows it.
    PmIndexedImage img{
        5, 3, {0x102030, 0xFFFFFF, 0x00FF00}, {0, 1, 2, 2, 1, 1, 1, 0, 0, 2, 2, 2, 2, 1, 0}};
    std::vector<uint8_t> file = encodeBitmapFile(img);
    PmImage image;
    std::string error;
    ASSERT_TRUE(decodeBitmapFile(file.data(), file.size(), image, error)) << error;
    // Must hold before the loop, which indexes the decoded pixels by the positions of the source
    // image.
    ASSERT_EQ(image.argb.size(), img.pixels.size());
    for (size_t i = 0; i < img.pixels.size(); ++i)
        EXPECT_EQ(image.argb[i], ::opaque(img.palette[img.pixels[i]])) << "pixel " << i;
}

TEST(BitmapDecoder, EveryTruncationFailsCleanly) {
    PmIndexedImage img{5, 3, {0x102030, 0xFFFFFF}, std::vector<uint8_t>(15, 1)};
    // Each of these files ends with its pixel rows, padding included. Even a prefix that lacks
    // only the last pad byte must therefore be refused.
    std::vector<std::vector<uint8_t>> files{oneBitFile().bytes, eightBitVersion1File().bytes,
                                            trueColorFile().bytes, encodeBitmapFile(img)};
    for (const auto& file : files) {
        for (size_t length = 0; length < file.size(); ++length) {
            std::vector<uint8_t> prefix(file.begin(), file.begin() + long(length));
            SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
            decodeError(prefix);
        }
    }
    PmImage image;
    std::string error;
    // A null pointer must be refused even though the size given with it is not zero.
    EXPECT_FALSE(decodeBitmapFile(nullptr, 100, image, error));
}

// A cut through one element of an array leaves the others usable.
TEST(BitmapDecoder, TruncatedArrayFailsOrFallsBackToAnIntactElement) {
    // The file has 208 bytes, with the small bitmap's row at 200 and the large one's at 204. From
    // a length of 204 on, only the large bitmap is cut, so a successful decode can show nothing
    // but the single red pixel.
    std::vector<uint8_t> file = arrayFile().bytes;
    for (size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
        std::vector<uint8_t> prefix(file.begin(), file.begin() + long(length));
        PmImage image;
        std::string error;
        if (decodeBitmapFile(prefix.data(), prefix.size(), image, error))
            EXPECT_EQ(image.argb, opaque({kRed})) << "only the small element is complete";
        else
            EXPECT_TRUE(image.argb.empty() && !error.empty());
    }
}

TEST(BitmapDecoder, MalformedFilesGiveTheirError) {
    // Offsets into oneBitFile(): file header 0, info header 14, palette 78.
    struct Case {
        const char* name;
        std::function<void(FileBytes&)> damage;
        // Only a part of the message, since the test searches for it inside the full text.
        const char* error;
    } cases[] = {
        {"bad magic", [](FileBytes& f) { f.put16(0, 'X' | 'Y' << 8); }, "not a bitmap file"},
        {"pointer given as bitmap", [](FileBytes& f) { f.put16(0, 'C' | 'I' << 8); },
         "not a bitmap file"},
        {"pixels past the end", [](FileBytes& f) { f.put32(10, uint32_t(f.size()) - 4); },
         "pixel data beyond end of file"},
        {"huge pixel offset", [](FileBytes& f) { f.put32(10, 0xFFFFFFF0); },
         "pixel data beyond end of file"},
        {"pixels inside the header", [](FileBytes& f) { f.put32(10, 20); }, "inside the header"},
        {"huge width", [](FileBytes& f) { f.put32(18, 5000); }, "too large"},
        {"huge height", [](FileBytes& f) { f.put32(22, 0xFFFFFFFF); }, "too large"},
        {"zero width", [](FileBytes& f) { f.put32(18, 0); }, "empty bitmap"},
        {"more colours than the depth holds", [](FileBytes& f) { f.put32(14 + 32, 3); },
         "palette of 3 entries for 1 bits per pixel"},
        {"palette past the end", [](FileBytes& f) { f.bytes.resize(14 + 64 + 4); },
         "palette beyond end of file"},
        {"compression", [](FileBytes& f) { f.put32(14 + 16, 3); }, "unsupported compression 3"},
        {"bit count", [](FileBytes& f) { f.put16(14 + 14, 16); }, "unsupported bit count 16"},
        {"planes", [](FileBytes& f) { f.put16(14 + 12, 2); }, "unsupported plane count 2"},
        {"header too long", [](FileBytes& f) { f.put32(14, 100); }, "unsupported header size 100"},
        {"header too short", [](FileBytes& f) { f.put32(14, 8); }, "unsupported header size 8"},
        {"header longer than the file", [](FileBytes& f) { f.bytes.resize(14 + 40); },
         "truncated bitmap header"},
    };
    // The undamaged file has 94 bytes, its pixels at 86 and 8 bytes of rows. "Pixels past the end"
    // moves the offset to 90, where just 4 bytes are left; "palette past the end" cuts the file at
    // 82, after the first of two entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case so that the damage of one does not carry over to the next.
        FileBytes file = oneBitFile();
        c.damage(file);
        EXPECT_NE(decodeError(file.bytes).find(c.error), std::string::npos)
            << decodeError(file.bytes);
    }
}

TEST(BitmapDecoder, BrokenBitmapArrays) {
    // The next offset lies 6 bytes into an array header, after the type and the size. Writing 5 at
    // second + 6 makes the element at 100 point back to before itself.
    size_t second = 14 + 14 + 64 + 8; // offset of the second element
    struct Case {
        const char* name;
        std::function<void(FileBytes&)> damage;
        const char* error;
    } cases[] = {
        {"chain loops back", [&](FileBytes& f) { f.put32(second + 6, 5); }, "loops back"},
        {"next element past the end", [](FileBytes& f) { f.put32(6, 0x7FFFFFFF); },
         "truncated bitmap array header"},
        {"element of another type", [&](FileBytes& f) { f.put16(second, 'B' | 'M' << 8); },
         "bad bitmap array element"},
        {"no bitmap inside",
         [&](FileBytes& f) {
             // Offset 14 is the file header that follows the array header. Both elements are
             // changed, because one remaining bitmap would be enough for the file to decode.
             f.put16(14, 'C' | 'I' << 8);
             f.put16(second + 14, 'C' | 'I' << 8);
         },
         "holds no bitmap"},
        {"only broken bitmaps inside",
         [&](FileBytes& f) {
             // Skips the array header, the file header and 14 bytes of the info header to reach
             // the bit count at 42. With both elements broken, the error must name their fault
             // instead of saying that no bitmap was found.
             f.put16(14 + 14 + 14, 16);
             f.put16(second + 14 + 14 + 14, 16);
         },
         "unsupported bit count 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileBytes file = arrayFile();
        c.damage(file);
        EXPECT_NE(decodeError(file.bytes).find(c.error), std::string::npos)
            << decodeError(file.bytes);
    }
}
