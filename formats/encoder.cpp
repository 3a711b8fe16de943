/*
 * Builds bitmap and colour icon files in memory from a palette image. Both encoders validate the
 * input first, then compute where the pixel rows will start, and then append headers, palettes and
 * rows in exactly that order. ByteWriter only appends, so the computed offsets hold only while the
 * writing order and the block sizes match them. The layout is the one parseBitmapHeader reads
 * back.
 */
#include "bitmap_header.h"
#include "formats.h"

namespace {

// Values are stored low byte first, and higher bits than the field holds are dropped.
struct ByteWriter {
    std::vector<uint8_t> bytes;

    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
};

bool valid(const PmIndexedImage& img) {
    // The sides are tested before the product below, so negative values never reach the conversion
    // to size_t.
    if (img.width < 1 || img.width > kPmMaxImageSide || img.height < 1 ||
        img.height > kPmMaxImageSide)
        return false;
    if (img.palette.empty() || img.palette.size() > 256)
        return false;
    if (img.pixels.size() != size_t(img.width) * size_t(img.height))
        return false;
    // Besides protecting palette lookups, this ensures that an index fits the depth chosen by
    // depthFor; a larger one would spill into the neighbouring pixel in writeRows.
    for (uint8_t index : img.pixels)
        if (index >= img.palette.size())
            return false;
    return true;
}

// Must round as parseBitmapHeader does, or rows would be read from the wrong places. Ten pixels of
// 4 bits are 40 bits, stored in 8 bytes.
size_t strideOf(int width, unsigned bits) {
    return (size_t(width) * bits + 31) / 32 * 4;
}

// File header and a full version 2 info header; the palette follows.
void writeHeader(ByteWriter& w, uint16_t type, uint32_t bitsOffset, int width, int height,
                 unsigned bits, uint32_t hotspotX, uint32_t hotspotY) {
    // The fields up to the pixel offset make 14 bytes and the rest 64, matching the constants used
    // for the offsets.
    w.u16(type);
    w.u32(kFileHeaderSize + kInfoHeader2Size); // size of this header
    w.u16(hotspotX);
    w.u16(hotspotY);
    w.u32(bitsOffset);
    w.u32(kInfoHeader2Size);
    w.u32(uint32_t(width));
    w.u32(uint32_t(height));
    w.u16(1); // planes
    w.u16(bits);
    w.u32(0);                                                // uncompressed
    w.u32(uint32_t(strideOf(width, bits) * size_t(height))); // image bytes
    for (int i = 0; i < 4; ++i)
        w.u32(0); // resolution, colours used (all), colours important
    for (int i = 0; i < 4; ++i)
        w.u16(0); // units, reserved, recording (bottom-up), rendering
    for (int i = 0; i < 4; ++i)
        w.u32(0); // sizes, colour encoding (RGB), identifier
}

void writePalette(ByteWriter& w, const std::vector<uint32_t>& palette, unsigned bits) {
    // Fills the table to the full depth with black, as the header's count of 0 promises: 3 colours
    // at 4 bits are followed by 13 black entries.
    for (size_t i = 0; i < size_t(1) << bits; ++i) {
        uint32_t rgb = i < palette.size() ? palette[i] : 0;
        w.u8(rgb);
        w.u8(rgb >> 8);
        w.u8(rgb >> 16);
        w.u8(0);
    }
}

// Rows bottom-up, each padded to 4 bytes; `value(x, y)` is a pixel's bits.
template <typename Value>
void writeRows(ByteWriter& w, int width, int height, unsigned bits, Value value) {
    size_t stride = strideOf(width, bits);
    for (int y = height; y-- > 0;) {
        // Starting from zeros lets the pixels be merged with OR and leaves the padding at 0.
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            size_t bit = size_t(x) * bits;
            // At 4 bits, x 3 starts at bit 12, so it goes into byte 1 with a shift of 0; x 2 goes
            // into the same byte with a shift of 4.
            row[bit / 8] |= static_cast<uint8_t>(value(x, y) << (8 - bits - bit % 8));
        }
        w.bytes.insert(w.bytes.end(), row.begin(), row.end());
    }
}

unsigned depthFor(const PmIndexedImage& img) {
    return img.palette.size() <= 16 ? 4 : 8;
}

size_t paletteBytes(unsigned bits) {
    return 4 * (size_t(1) << bits);
}

} // namespace

std::vector<uint8_t> encodeBitmapFile(const PmIndexedImage& img) {
    if (!valid(img))
        return {};
    unsigned bits = depthFor(img);
    // With 4 bits this is 14 + 64 + 64 = 142, and with 8 bits 1102.
    size_t bitsOffset = kFileHeaderSize + kInfoHeader2Size + paletteBytes(bits);
    ByteWriter w;
    writeHeader(w, kTypeBitmap, uint32_t(bitsOffset), img.width, img.height, bits, 0, 0);
    writePalette(w, img.palette, bits);
    writeRows(w, img.width, img.height, bits,
              [&](int x, int y) { return img.pixels[size_t(y) * size_t(img.width) + size_t(x)]; });
    return w.bytes;
}

std::vector<uint8_t> encodePointerFile(const PmIndexedImage& img,
                                       const std::vector<bool>& transparent) {
    if (!valid(img) || transparent.size() != img.pixels.size())
        return {};
    unsigned bits = depthFor(img);
    size_t header = kFileHeaderSize + kInfoHeader2Size;
    // Both headers and palettes come before any rows, since the decoder expects the colour header
    // right after the mask's palette. At 4 bits the mask starts at 78 + 8 + 78 + 64 = 228; for a
    // 32 by 32 image it takes 256 bytes, so the colours start at 484.
    size_t maskOffset = header + paletteBytes(1) + header + paletteBytes(bits);
    size_t colorOffset = maskOffset + strideOf(img.width, 1) * size_t(img.height) * 2;
    auto hotX = uint32_t(img.width / 2);
    auto hotY = uint32_t(img.height / 2);

    ByteWriter w;
    writeHeader(w, kTypeColorIcon, uint32_t(maskOffset), img.width, 2 * img.height, 1, hotX, hotY);
    writePalette(w, {0x000000, 0xFFFFFF}, 1);
    writeHeader(w, kTypeColorIcon, uint32_t(colorOffset), img.width, img.height, bits, hotX, hotY);
    writePalette(w, img.palette, bits);
    // The mask's top half is the AND mask, its bottom half the XOR mask (all 0).
    auto at = [&](int x, int y) { return size_t(y) * size_t(img.width) + size_t(x); };
    writeRows(w, img.width, 2 * img.height, 1, [&](int x, int y) -> uint8_t {
        // The row test comes first because transparent has no entries for the lower half.
        return y < img.height && transparent[at(x, y)] ? 1 : 0;
    });
    // Transparent pixels keep their colour here; the mask alone hides them.
    writeRows(w, img.width, img.height, bits, [&](int x, int y) { return img.pixels[at(x, y)]; });
    return w.bytes;
}
