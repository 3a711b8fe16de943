/*
 * Turns a bitmap file, or the largest usable bitmap of a bitmap array, into opaque pixels. The
 * leading type decides the path: an array is first walked to choose an offset, while a plain
 * bitmap starts at 0. decodeAt then parses the header at that offset and reads the pixels, relying
 * on parseBitmapHeader having checked their range.
 */
#include "bitmap_header.h"
#include "formats.h"

namespace {

bool decodeAt(const ByteReader& file, size_t offset, PmImage& out, std::string& error) {
    BitmapHeader header;
    if (!parseBitmapHeader(file, offset, kPmMaxImageSide, header, error))
        return false;
    // parseBitmapHeader accepts any type, so the type has to be tested here.
    if (header.type != kTypeBitmap) {
        error = "not a bitmap";
        return false;
    }
    out.width = int(header.width);
    out.height = int(header.height);
    out.argb = readPixels(file, header);
    return true;
}

// The offset of the largest bitmap in a bitmap array.
bool pickFromArray(const ByteReader& file, size_t& chosen, std::string& error) {
    uint64_t bestArea = 0;
    bool found = false;
    // A bad element is skipped, and its error is reported only if no bitmap is found.
    std::string elementError;
    bool walked = walkBitmapArray(
        file,
        [&](size_t offset) {
            BitmapHeader header;
            if (!parseBitmapHeader(file, offset, kPmMaxImageSide, header, elementError))
                return;
            uint64_t area = uint64_t(header.width) * header.height;
            // The strict comparison keeps the first of two equally large bitmaps.
            if (header.type == kTypeBitmap && (!found || area > bestArea)) {
                found = true;
                bestArea = area;
                chosen = offset;
            }
        },
        error);
    if (!walked)
        return false;
    if (!found) {
        error = elementError.empty() ? "bitmap array holds no bitmap" : elementError;
        return false;
    }
    return true;
}

} // namespace

bool decodeBitmapFile(const uint8_t* data, size_t size, PmImage& out, std::string& error) {
    out = PmImage{};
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
    } else if (type != kTypeBitmap) {
        error = "not a bitmap file";
        return false;
    }
    // Decoding into a local image leaves out empty on failure.
    PmImage image;
    if (!decodeAt(file, offset, image, error))
        return false;
    out = std::move(image);
    return true;
}
