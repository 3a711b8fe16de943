// The image encoders against the decoders: any indexed image that encodes
// must decode to exactly its own colours (and its transparency, for an icon).
#include "formats.h"
#include "fuzz_support.h"

#include <string>
#include <vector>

namespace {

// Reads the fuzz input as an image description, one byte at a time.
struct Input {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    // Past the end of the input this gives 0, so any input describes a complete image. An empty
    // one gives a single black, opaque pixel.
    uint8_t next() { return at < size ? data[at++] : 0; }
};

void checkSame(const PmImage& image, const PmIndexedImage& indexed,
               const std::vector<bool>* transparent, const char* what) {
    // The sizes are compared before the pixels, because the loop below indexes the decoded image
    // by the pixel count of the original.
    FUZZ_CHECK(image.width == indexed.width && image.height == indexed.height,
               "%s: %d x %d came back as %d x %d", what, indexed.width, indexed.height, image.width,
               image.height);
    for (std::size_t i = 0; i < indexed.pixels.size(); ++i) {
        // Palette entries carry no alpha, so a colour 0x102030 must come back opaque as
        // 0xFF102030. A transparent pixel must come back as 0, its colour dropped too.
        uint32_t expected = 0xFF000000u | indexed.palette[indexed.pixels[i]];
        if (transparent && (*transparent)[i])
            expected = 0;
        FUZZ_CHECK(image.argb[i] == expected, "%s: pixel %zu of a %d x %d image is %08x, not %08x",
                   what, i, indexed.width, indexed.height, image.argb[i], expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input in{data, size};
    PmIndexedImage indexed;
    // Both sides run from 1 to 40: a byte of 79 gives 40, and a byte of 80 gives 1 again.
    indexed.width = 1 + in.next() % 40;
    indexed.height = 1 + in.next() % 40;
    // One byte gives 1 to 256 colours, so the palette is never empty and every index still fits in
    // a uint8_t.
    std::size_t colours = 1 + in.next();
    for (std::size_t i = 0; i < colours; ++i)
        indexed.palette.push_back(uint32_t(in.next()) << 16 | uint32_t(in.next()) << 8 | in.next());
    std::size_t count = std::size_t(indexed.width) * std::size_t(indexed.height);
    std::vector<bool> transparent;
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t byte = in.next();
        // The remainder keeps the index inside the palette. The same byte also sets the
        // transparency by its top bit: with 3 colours, 0x85 (133) gives index 1 and a transparent
        // pixel.
        indexed.pixels.push_back(static_cast<uint8_t>(byte % colours));
        transparent.push_back(byte & 0x80);
    }

    std::vector<uint8_t> bitmap = encodeBitmapFile(indexed);
    FUZZ_CHECK(!bitmap.empty(), "a valid %d x %d image of %zu colours did not encode",
               indexed.width, indexed.height, colours);
    PmImage image;
    std::string error;
    FUZZ_CHECK(decodeBitmapFile(bitmap.data(), bitmap.size(), image, error),
               "an encoded bitmap does not decode: %s", error.c_str());
    // Without a transparency list every pixel of the bitmap must come back opaque.
    checkSame(image, indexed, nullptr, "bitmap");

    std::vector<uint8_t> icon = encodePointerFile(indexed, transparent);
    FUZZ_CHECK(!icon.empty(), "a valid %d x %d icon did not encode", indexed.width, indexed.height);
    // The image still holds the pixels of the bitmap here, so the icon decoder has to replace them
    // rather than add to them.
    FUZZ_CHECK(decodePointerFile(icon.data(), icon.size(), image, error),
               "an encoded icon does not decode: %s", error.c_str());
    checkSame(image, indexed, &transparent, "icon");
    return 0;
}
