/*
 * Decodes a pointer or icon by combining a one-bit mask with an optional colour bitmap.
 * parsePointer checks the mask and, for colour types, the second header behind it; both the array
 * search and decodeAt use it, so an element is chosen only if its headers are valid. decodeAt then
 * reads the rows and merges them pixel by pixel. The size checks in parsePointer are what keep
 * that merge within its vectors.
 */
#include "bitmap_header.h"
#include "formats.h"

namespace {

bool isColor(uint16_t type) {
    return type == kTypeColorIcon || type == kTypeColorPointer;
}
bool isMono(uint16_t type) {
    return type == kTypeIcon || type == kTypePointer;
}

// The mask of a pointer: 1 bpp, twice the image's height, the AND mask in
// the top half and the XOR mask in the bottom half.
bool parseMask(const ByteReader& file, size_t offset, BitmapHeader& mask, std::string& error) {
    // Twice the normal side limit is allowed, as the two mask halves are stacked; each half still
    // has at most 4096 rows.
    if (!parseBitmapHeader(file, offset, 2 * uint32_t(kPmMaxImageSide), mask, error))
        return false;
    if (!isColor(mask.type) && !isMono(mask.type)) {
        error = "not a pointer";
        return false;
    }
    if (mask.bitCount != 1) {
        error = "mask has " + std::to_string(mask.bitCount) + " bits per pixel";
        return false;
    }
    // An odd height could not be split into two equal halves.
    if (mask.height % 2 != 0) {
        error = "mask of odd height " + std::to_string(mask.height);
        return false;
    }
    return true;
}

// A pointer's headers: the mask, and for a colour pointer the colour bitmap
// that follows the mask's palette.
struct PointerHeaders {
    // The colour header is filled in only for a colour type, so test hasColor before using it.
    BitmapHeader mask;
    BitmapHeader color;
    bool hasColor = false;
};

bool parsePointer(const ByteReader& file, size_t offset, PointerHeaders& headers,
                  std::string& error) {
    if (!parseMask(file, offset, headers.mask, error))
        return false;
    headers.hasColor = isColor(headers.mask.type);
    if (!headers.hasColor)
        return true;
    BitmapHeader& color = headers.color;
    if (!parseBitmapHeader(file, headers.mask.end, kPmMaxImageSide, color, error))
        return false;
    // Either colour type is accepted here, even if it differs from the mask's type.
    if (!isColor(color.type)) {
        error = "colour bitmap header missing";
        return false;
    }
    // A 32 by 64 mask needs a 32 by 32 colour bitmap. Without this test, decodeAt could index past
    // the end of colors.
    if (color.width != headers.mask.width || color.height != headers.mask.height / 2) {
        error = "mask and colour bitmap sizes differ";
        return false;
    }
    return true;
}

bool decodeAt(const ByteReader& file, size_t offset, PmImage& out, std::string& error) {
    PointerHeaders headers;
    if (!parsePointer(file, offset, headers, error))
        return false;
    std::vector<uint32_t> colors;
    if (headers.hasColor)
        colors = readPixels(file, headers.color);
    std::vector<uint8_t> bits = readIndices(file, headers.mask);
    uint32_t width = headers.mask.width;
    uint32_t height = headers.mask.height / 2;
    size_t count = size_t(width) * height;
    out.width = int(width);
    out.height = int(height);
    out.argb.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Both halves lie in one vector, with the XOR half starting count entries in. For a 32 by
        // 64 mask, count is 1024 and pixel 0 uses entries 0 and 1024.
        bool andBit = bits[i] != 0;
        bool xorBit = bits[count + i] != 0;
        // The AND bit is tested first because it overrides the colour bitmap.
        if (andBit)
            out.argb[i] = xorBit ? 0xFF000000u : 0x00000000u;
        else if (headers.hasColor)
            out.argb[i] = colors[i];
        else
            out.argb[i] = xorBit ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return true;
}

// The element of a bitmap array to show: a colour one before a monochrome
// one, then the largest.
bool pickFromArray(const ByteReader& file, size_t& chosen, std::string& error) {
    bool found = false;
    bool bestColor = false;
    uint64_t bestArea = 0;
    std::string elementError;
    bool walked = walkBitmapArray(
        file,
        [&](size_t offset) {
            PointerHeaders headers;
            if (!parsePointer(file, offset, headers, elementError))
                return;
            bool color = headers.hasColor;
            // The mask height is double the image height for all elements, so the comparison of
            // areas still holds.
            uint64_t area = uint64_t(headers.mask.width) * headers.mask.height;
            // A 32 by 32 colour icon replaces a 64 by 64 monochrome one, and a monochrome one
            // never replaces a colour one. Equal areas of the same kind keep the earlier element.
            if (!found || (color && !bestColor) || (color == bestColor && area > bestArea)) {
                found = true;
                bestColor = color;
                bestArea = area;
                chosen = offset;
            }
        },
        error);
    // A broken chain fails the whole file, even if a usable element was already found.
    if (!walked)
        return false;
    if (!found) {
        error = elementError.empty() ? "bitmap array holds no pointer" : elementError;
        return false;
    }
    return true;
}

} // namespace

bool decodePointerFile(const uint8_t* data, size_t size, PmImage& out, std::string& error) {
    out = PmImage{};
    // A null pointer is given size 0, so it fails the length test below instead of being read.
    ByteReader file{data, data ? size : 0};
    if (!file.has(0, 2)) {
        error = "truncated file header";
        return false;
    }
    size_t offset = 0;
    uint16_t type = file.u16(0);
    if (type == kTypeArray) {
        if (!pickFromArray(file, offset, error))
            return false;
    } else if (!isColor(type) && !isMono(type)) {
        error = "not a pointer file";
        return false;
    }
    // The chosen element is parsed again here, and out receives the result only after full
    // success.
    PmImage image;
    if (!decodeAt(file, offset, image, error))
        return false;
    out = std::move(image);
    return true;
}
