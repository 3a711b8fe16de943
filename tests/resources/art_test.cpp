/*
 * Tests the text sources of the program's images through parseArt, the platform file encoders and
 * decoders, and the arrays built into the executable. Text is parsed into palette indexes plus a
 * transparency flag per pixel, encoded, compared with the embedded bytes, then decoded to ARGB and
 * compared with the source pixel by pixel. QUINDLE_ART_DIR must name the folder of the sources and
 * QUINDLE_PREVIEW_DIR one that can be written, as the last test leaves PNG files there.
 */
#include "art.h"
#include "formats.h"
#include "png.h"
#include "res_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file that can't be opened gives an empty string, which loadArt then hands to parseArt.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Art loadArt(const std::string& name) {
    Art art;
    std::string error;
    // ASSERT_TRUE needs a void function, so a parse error is only recorded here and the caller
    // goes on with what parseArt left in art.
    EXPECT_TRUE(parseArt(readText(std::string(QUINDLE_ART_DIR) + "/" + name), art, error))
        << name << ": " << error;
    return art;
}

// Gives the ARGB value a decoder should return for pixel i: 0 where transparent, else the 0xRRGGBB
// palette entry with full alpha, so white 0xFFFFFF becomes 0xFFFFFFFF.
uint32_t artPixel(const Art& art, size_t i) {
    return art.transparent[i] ? 0u : 0xFF000000u | art.image.palette[art.image.pixels[i]];
}

void writePreview(const std::string& name, const PmImage& image, int scale) {
    std::vector<uint32_t> big;
    // Each target pixel finds its source by integer division: at scale 8 and width 32, x 17 and y
    // 9 read index 1 * 32 + 2 = 34.
    for (int y = 0; y < image.height * scale; ++y)
        for (int x = 0; x < image.width * scale; ++x)
            big.push_back(image.argb[size_t(y / scale * image.width + x / scale)]);
    std::filesystem::create_directories(QUINDLE_PREVIEW_DIR);
    std::vector<uint8_t> png = encodePng(image.width * scale, image.height * scale, big);
    std::ofstream(std::string(QUINDLE_PREVIEW_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

} // namespace

TEST(Art, ParsesPaletteAndRows) {
    Art art;
    std::string error;
    ASSERT_TRUE(parseArt("# comment\nsize 3 2\npalette\n. white\nk black\n~ transparent\nend\n"
                         ".k~\n  ~k.  \n",
                         art, error))
        << error;
    EXPECT_EQ(art.image.width, 3);
    EXPECT_EQ(art.image.palette, (std::vector<uint32_t>{0xFFFFFF, 0x000000}));
    // A transparent pixel holds index 0, the same as white here, so only the transparent flags
    // tell them apart. The blanks around the second row are not pixels.
    EXPECT_EQ(art.image.pixels, (std::vector<uint8_t>{0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(art.transparent, (std::vector<bool>{false, false, true, true, false, false}));
}

TEST(Art, RejectsBrokenSources) {
    // Line numbers start at 1 with the size line. A missing row shows only at the end of the text,
    // so that message has no line number, and a palette with nothing but a transparent entry
    // counts as having no colours.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"size 2 1\npalette\n. white\nend\n...\n", "line 5: row of 3 pixels, not 2"},
        {"size 2 1\npalette\n. mauve\nend\n..\n", "line 3: unknown colour mauve"},
        {"size 2 1\npalette\n. white\nend\n.x\n", "line 5: character 'x' not in the palette"},
        {"size 2 1\npalette\n. white\n. black\nend\n..\n", "line 4: character '.' given twice"},
        {"size 2 2\npalette\n. white\nend\n..\n", "1 rows, not 2"},
        {"size 0 2\n", "line 1: bad size"},
        {"size 2 1\n..\n", "line 2: expected size or palette"},
        {"size 2 1\npalette\n. white\n", "no palette block"},
        {"size 1 1\npalette\n~ transparent\nend\n~\n", "palette needs 1 to 256 colours"},
    };
    for (const Case& c : cases) {
        Art art;
        std::string error;
        EXPECT_FALSE(parseArt(c.text, art, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Each source decodes back to itself from its platform file, and the
// executable embeds exactly the file that the current source gives.
TEST(Art, ProgramArtRoundTripsAndIsEmbedded) {
    struct Case {
        const char* source;
        bool pointer;
        const uint8_t* embedded;
        size_t embeddedSize;
    } cases[] = {
        {"bitmap1047.txt", false, kBitmap1047, sizeof(kBitmap1047)},
        {"bitmap1048.txt", false, kBitmap1048, sizeof(kBitmap1048)},
        {"icon111.txt", true, kIcon111, sizeof(kIcon111)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Art art = loadArt(c.source);
        EXPECT_EQ(art.image.width, 32);
        EXPECT_EQ(art.image.height, 32);
        // Sixteen colours are the most that four bits per pixel can index.
        EXPECT_LE(art.image.palette.size(), 16u);
        std::vector<uint8_t> file =
            c.pointer ? encodePointerFile(art.image, art.transparent) : encodeBitmapFile(art.image);
        // Fails when a source is edited and the embedded array is not brought in line with it.
        EXPECT_EQ(file, std::vector<uint8_t>(c.embedded, c.embedded + c.embeddedSize));

        PmImage image;
        std::string error;
        bool decoded = c.pointer ? decodePointerFile(file.data(), file.size(), image, error)
                                 : decodeBitmapFile(file.data(), file.size(), image, error);
        ASSERT_TRUE(decoded) << error;
        ASSERT_EQ(image.argb.size(), art.image.pixels.size());
        for (size_t i = 0; i < image.argb.size(); ++i)
            ASSERT_EQ(image.argb[i], artPixel(art, i)) << "pixel " << i;
    }
}

TEST(Art, IconIsTheEmblemWithTransparentSurroundings) {
    Art emblem = loadArt("bitmap1047.txt");
    Art icon = loadArt("icon111.txt");
    EXPECT_EQ(std::count(emblem.transparent.begin(), emblem.transparent.end(), true), 0);
    // Rows of 32 pixels put the corners at 0, 31, 992 and 1023.
    for (size_t corner : {size_t(0), size_t(31), size_t(31 * 32), size_t(32 * 32 - 1)})
        EXPECT_TRUE(icon.transparent[corner]) << corner;
    size_t transparent = 0;
    for (size_t i = 0; i < icon.transparent.size(); ++i) {
        if (icon.transparent[i]) {
            ++transparent;
            continue;
        }
        // Where the icon is opaque it shows the emblem's pixel.
        ASSERT_EQ(artPixel(icon, i), artPixel(emblem, i)) << "pixel " << i;
    }
    // The outer ring of a 32 by 32 image has 32 * 4 - 4 = 124 pixels, as each corner belongs to
    // two sides.
    EXPECT_GT(transparent, 32u * 4 - 4) << "at least the border around the diskette";
    EXPECT_LT(transparent, 32u * 32 / 4);
}

// Writes the three images, 8 times enlarged, to the build folder to be looked at.
TEST(Art, RendersPreviews) {
    struct Case {
        const uint8_t* data;
        size_t size;
        bool pointer;
        const char* name;
    } cases[] = {
        {kBitmap1047, sizeof(kBitmap1047), false, "bitmap1047.png"},
        {kBitmap1048, sizeof(kBitmap1048), false, "bitmap1048.png"},
        {kIcon111, sizeof(kIcon111), true, "icon111.png"},
    };
    for (const Case& c : cases) {
        PmImage image;
        std::string error;
        ASSERT_TRUE(c.pointer ? decodePointerFile(c.data, c.size, image, error)
                              : decodeBitmapFile(c.data, c.size, image, error))
            << error;
        writePreview(c.name, image, 8);
        EXPECT_TRUE(std::filesystem::exists(std::string(QUINDLE_PREVIEW_DIR) + "/" + c.name));
    }
}
