/*
 * Decodes hand-built icon and pointer files and checks how the AND mask, the XOR mask and the
 * colour bitmap combine into ARGB pixels. The builders share one set of mask rows that covers all
 * four AND and XOR combinations, so colour and monochrome files can be compared on the same mask.
 * Valid files go through decodeOk; cut or patched ones go through decodeError, which also demands
 * a cleared image. Array files test the choice between several icons and the fallback when the
 * preferred one is broken.
 */
#include "file_bytes.h"
#include "formats.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;
constexpr uint32_t kTransparent = 0x00000000;

// The mask of a 2 × 2 pointer, 1 bpp and 4 rows stored bottom-up: the XOR
// mask (bottom half) first, then the AND mask (top half). Pixels:
//   (0,0) AND 0 XOR 0   (1,0) AND 0 XOR 1
//   (0,1) AND 1 XOR 0   (1,1) AND 1 XOR 1
void maskRows(FileBytes& f) {
    // Each row holds 2 pixels in its top two bits and is padded to 4 bytes, so 0x40 reads 0 1 and
    // 0xC0 reads 1 1. The four rows take 16 bytes, which is why the builders place the colour
    // pixels at maskBits + 16.
    f.raw({0x40, 0, 0, 0}); // XOR, image row 1: 0 1
    f.raw({0x40, 0, 0, 0}); // XOR, image row 0: 0 1
    f.raw({0xC0, 0, 0, 0}); // AND, image row 1: 1 1
    f.raw({0x00, 0, 0, 0}); // AND, image row 0: 0 0
}

// A 2 × 2 colour icon whose colour bitmap is 1 bpp: red green / green red.
FileBytes colorIcon(const char* type = "CI") {
    FileBytes f;
    // Each header with its palette takes 86 bytes. Both stand before any pixels, so the mask
    // starts at 172 and the colour rows at 188. The mask's info header gives height 4 for an image
    // of height 2, as it holds both halves.
    size_t header = 14 + 64 + 2 * 4;
    uint32_t maskBits = uint32_t(2 * header);
    f.fileHeader(type, maskBits).info2(64, 2, 4, 1).rgb2(0x000000).rgb2(0xFFFFFF);
    f.fileHeader(type, maskBits + 16).info2(64, 2, 2, 1).rgb2(kRed).rgb2(kGreen);
    maskRows(f);
    f.raw({0x80, 0, 0, 0}); // colour, image row 1: green red
    f.raw({0x40, 0, 0, 0}); // colour, image row 0: red green
    return f;
}

// The same colour icon with version 1 headers and three-byte palettes.
FileBytes colorIconVersion1() {
    FileBytes f;
    // With 12-byte headers and 3-byte entries each part shrinks to 32 bytes, so the mask starts at
    // 64 and the colour rows at 80.
    size_t header = 14 + 12 + 2 * 3;
    uint32_t maskBits = uint32_t(2 * header);
    f.fileHeader("CI", maskBits).info1(2, 4, 1).rgb1(0x000000).rgb1(0xFFFFFF);
    f.fileHeader("CI", maskBits + 16).info1(2, 2, 1).rgb1(kRed).rgb1(kGreen);
    maskRows(f);
    f.raw({0x80, 0, 0, 0});
    f.raw({0x40, 0, 0, 0});
    return f;
}

// A monochrome icon: the mask alone.
FileBytes monoIcon() {
    FileBytes f;
    f.fileHeader("IC", 14 + 64 + 8).info2(64, 2, 4, 1).rgb2(0x000000).rgb2(0xFFFFFF);
    maskRows(f);
    return f;
}

// A bitmap array holding a larger monochrome icon and the colour icon.
FileBytes arrayOfIcons() {
    FileBytes f;
    // The monochrome element takes 100 bytes and the colour element 186, as it has two file
    // headers behind one array header. Pixels therefore start at 286 for the monochrome mask, at
    // 318 for the colour icon's mask and at 334 for its colours.
    size_t monoElement = 14 + 14 + 64 + 8;
    size_t colorElement = 14 + 2 * (14 + 64 + 8);
    size_t monoBits = monoElement + colorElement;
    size_t colorMask = monoBits + 8 * 4;
    f.arrayHeader(uint32_t(monoElement));
    f.fileHeader("IC", uint32_t(monoBits)).info2(64, 4, 8, 1).rgb2(0).rgb2(0xFFFFFF);
    f.arrayHeader(0);
    f.fileHeader("CI", uint32_t(colorMask)).info2(64, 2, 4, 1).rgb2(0).rgb2(0xFFFFFF);
    f.fileHeader("CI", uint32_t(colorMask + 16)).info2(64, 2, 2, 1).rgb2(kRed).rgb2(kGreen);
    // AND 0 with XOR 0 is black in a monochrome icon, so all 16 pixels are opaque black, easy to
    // tell from the colour icon.
    f.fill(8 * 4, 0); // mono: all black
    maskRows(f);
    f.raw({0x80, 0, 0, 0});
    f.raw({0x40, 0, 0, 0});
    return f;
}

PmImage decodeOk(const std::vector<uint8_t>& file) {
    PmImage image;
    std::string error;
    EXPECT_TRUE(decodePointerFile(file.data(), file.size(), image, error)) << error;
    return image;
}

// The height is set beforehand so that a decoder that leaves the image untouched on failure is
// noticed.
std::string decodeError(const std::vector<uint8_t>& bytes) {
    PmImage image;
    image.height = 3;
    std::string error;
    EXPECT_FALSE(decodePointerFile(bytes.data(), bytes.size(), image, error));
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.argb.empty());
    EXPECT_FALSE(error.empty());
    return error;
}

// Where AND is 0 the colour bitmap shows, whatever XOR says: red, then green. AND 1 with XOR 0 is
// transparent, and AND 1 with XOR 1 comes out as opaque black although the colour bitmap has red
// there.
const std::vector<uint32_t> kColorIconPixels{opaque(kRed), opaque(kGreen), kTransparent,
                                             0xFF000000};

} // namespace

TEST(PointerDecoder, MaskCombinationsOfColourIcons) {
    struct Case {
        const char* name;
        FileBytes file;
    } cases[] = {
        {"colour icon", colorIcon("CI")},
        {"colour pointer", colorIcon("CP")},
        {"version 1 headers", colorIconVersion1()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmImage image = decodeOk(c.file.bytes);
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.argb, kColorIconPixels);
    }
}

TEST(PointerDecoder, MonochromeIconIsBlackWhiteTransparent) {
    PmImage image = decodeOk(monoIcon().bytes);
    // Without a colour bitmap the XOR bit picks black or white where AND is 0. The lower row
    // follows the same rule as in colour icons.
    EXPECT_EQ(image.argb,
              (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, kTransparent, 0xFF000000}));
}

TEST(PointerDecoder, BitmapArrayPrefersColourOverSize) {
    PmImage image = decodeOk(arrayOfIcons().bytes);
    // The monochrome icon is 4 × 4 and comes first in the array, yet the 2 × 2 colour icon must
    // win.
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.argb, kColorIconPixels);
}

TEST(PointerDecoder, BitmapArraySkipsABrokenColourIcon) {
    FileBytes file = arrayOfIcons();
    // Adds up to 200. The damage hits only the colour part's header, so the element still looks
    // like a colour icon until its second half is read, and the decoder then has to go back to the
    // monochrome one.
    size_t colorHeader = 14 + 14 + 64 + 8 + 14 + 14 + 64 + 8; // second header of the CI element
    file.put16(colorHeader, 'B' | 'M' << 8);
    PmImage image = decodeOk(file.bytes);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.argb, std::vector<uint32_t>(16, 0xFF000000));
}

TEST(PointerDecoder, EncodedIconRoundTrips) {
    PmIndexedImage img{3, 2, {0x123456, 0xABCDEF, 0x00FF00}, {0, 1, 2, 2, 1, 0}};
    std::vector<bool> transparent{true, false, false, false, false, true};
    std::vector<uint8_t> file = encodePointerFile(img, transparent);
    PmImage image = decodeOk(file);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    // The first and last pixels had the colour 0x123456 in the source but are marked transparent,
    // so they come back as plain 0 without it.
    EXPECT_EQ(image.argb,
              (std::vector<uint32_t>{kTransparent, opaque(0xABCDEF), opaque(0x00FF00),
                                     opaque(0x00FF00), opaque(0xABCDEF), kTransparent}));
    // The bitmap decoder does not take a pointer file.
    PmImage other;
    std::string error;
    EXPECT_FALSE(decodeBitmapFile(file.data(), file.size(), other, error));
}

TEST(PointerDecoder, EveryTruncationFailsCleanly) {
    PmIndexedImage img{5, 4, {0, 0xFFFFFF}, std::vector<uint8_t>(20, 1)};
    // The pixel rows stand last in the hand-built files, so any missing byte cuts into data the
    // icon needs.
    std::vector<std::vector<uint8_t>> files{colorIcon().bytes, colorIconVersion1().bytes,
                                            monoIcon().bytes,
                                            encodePointerFile(img, std::vector<bool>(20, false))};
    for (const auto& file : files) {
        for (size_t length = 0; length < file.size(); ++length) {
            SCOPED_TRACE("prefix of " + std::to_string(length) + " bytes");
            decodeError(std::vector<uint8_t>(file.begin(), file.begin() + long(length)));
        }
    }
    // A cut array either fails or falls back to its intact monochrome icon.
    std::vector<uint8_t> array = arrayOfIcons().bytes;
    for (size_t length = 0; length < array.size(); ++length) {
        SCOPED_TRACE("array prefix of " + std::to_string(length) + " bytes");
        std::vector<uint8_t> prefix(array.begin(), array.begin() + long(length));
        PmImage image;
        std::string error;
        // The monochrome mask ends at 318 and the whole file at 342. Between those lengths only
        // the colour icon is incomplete, so a success must show width 4 and not the colour icon's
        // 2.
        if (decodePointerFile(prefix.data(), prefix.size(), image, error))
            EXPECT_EQ(image.width, 4);
        else
            EXPECT_TRUE(image.argb.empty() && !error.empty());
    }
}

TEST(PointerDecoder, MalformedFilesGiveTheirError) {
    // Offsets into colorIcon(): mask header 0, its info 14; colour header 86, its info 100.
    struct Case {
        const char* name;
        std::function<void(FileBytes&)> damage;
        const char* error;
    } cases[] = {
        {"bitmap given as pointer", [](FileBytes& f) { f.put16(0, 'B' | 'M' << 8); },
         "not a pointer file"},
        {"mask not 1 bpp", [](FileBytes& f) { f.put16(14 + 14, 4); }, "mask has 4 bits per pixel"},
        {"odd mask height", [](FileBytes& f) { f.put32(14 + 8, 3); }, "mask of odd height 3"},
        {"huge mask", [](FileBytes& f) { f.put32(14 + 8, 9000); }, "too large"},
        {"colour bitmap of another size", [](FileBytes& f) { f.put32(100 + 4, 1); },
         "sizes differ"},
        {"second header not a pointer's", [](FileBytes& f) { f.put16(86, 'B' | 'M' << 8); },
         "colour bitmap header missing"},
        {"colour pixels past the end", [](FileBytes& f) { f.put32(86 + 10, 0x10000); },
         "pixel data beyond end of file"},
        {"mask pixels inside the header", [](FileBytes& f) { f.put32(10, 50); },
         "inside the header"},
        {"colour compression", [](FileBytes& f) { f.put32(100 + 16, 4); },
         "unsupported compression 4"},
    };
    // The undamaged file has 196 bytes. The mask offset 50 falls inside the first info header,
    // which spans 14 to 78, and a colour width of 1 no longer matches the mask's 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileBytes file = colorIcon();
        c.damage(file);
        // The message is searched for the expected part only. On a mismatch the file is decoded
        // once more to print the full text.
        EXPECT_NE(decodeError(file.bytes).find(c.error), std::string::npos)
            << decodeError(file.bytes);
    }
}
