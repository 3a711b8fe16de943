/*
 * Parses one header with its palette, expands the stored rows into indices or colours, and follows
 * the chain of a bitmap array. parseBitmapHeader does all range checks and records the stride and
 * offsets in BitmapHeader. readIndices and readPixels index the file without further checks, so
 * they need a header that was parsed successfully from the same file. walkBitmapArray checks just
 * the array elements and leaves the header inside each one to its visitor.
 */
#include "bitmap_header.h"

#include "formats.h"

namespace {

// The number of palette entries that follow the info header.
bool paletteCount(uint16_t bitCount, uint32_t used, uint32_t& count, std::string& error) {
    if (bitCount == 24) {
        // No limit is applied here; the caller's test against the file size bounds the table.
        count = used; // an optional table, skipped by the pixel offset
        return true;
    }
    uint32_t full = 1u << bitCount;
    if (used > full) {
        error = "palette of " + std::to_string(used) + " entries for " + std::to_string(bitCount) +
                " bits per pixel";
        return false;
    }
    // A count of 0 means the full palette: 16 entries at 4 bits per pixel. Version 1 headers take
    // this path, as they carry no count.
    count = used ? used : full;
    return true;
}

uint32_t opaque(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

} // namespace

bool parseBitmapHeader(const ByteReader& file, size_t offset, uint32_t maxHeight,
                       BitmapHeader& header, std::string& error) {
    // The 4 extra bytes cover the info header's size, which is read before the rest of that header
    // is checked.
    if (!file.has(offset, kFileHeaderSize + 4)) {
        error = "truncated file header";
        return false;
    }
    header.type = file.u16(offset);
    uint32_t bitsOffset = file.u32(offset + 10);
    size_t info = offset + kFileHeaderSize;
    uint32_t infoSize = file.u32(info);
    uint16_t planes = 0;
    uint32_t compression = 0;
    uint32_t used = 0;
    size_t entrySize = 0;
    if (infoSize == kInfoHeader1Size) {
        if (!file.has(info, infoSize)) {
            error = "truncated bitmap header";
            return false;
        }
        header.width = file.u16(info + 4);
        header.height = file.u16(info + 6);
        planes = file.u16(info + 8);
        header.bitCount = file.u16(info + 10);
        entrySize = 3;
    } else if (infoSize >= kInfoHeader2MinSize && infoSize <= kInfoHeader2Size) {
        if (!file.has(info, infoSize)) {
            error = "truncated bitmap header";
            return false;
        }
        // A shortened version 2 header leaves the fields it omits at 0.
        auto field = [&](size_t at) { return at + 4 <= infoSize ? file.u32(info + at) : 0u; };
        header.width = file.u32(info + 4);
        header.height = file.u32(info + 8);
        planes = file.u16(info + 12);
        header.bitCount = file.u16(info + 14);
        compression = field(16);
        used = field(32);
        entrySize = 4;
    } else {
        error = "unsupported header size " + std::to_string(infoSize);
        return false;
    }

    if (planes != 1) {
        error = "unsupported plane count " + std::to_string(planes);
        return false;
    }
    uint16_t bits = header.bitCount;
    // readIndices depends on this list: it divides 8 by the bit count and needs pixels that do not
    // straddle bytes.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        error = "unsupported bit count " + std::to_string(bits);
        return false;
    }
    if (compression != 0) {
        error = "unsupported compression " + std::to_string(compression);
        return false;
    }
    if (header.width == 0 || header.height == 0) {
        error = "empty bitmap";
        return false;
    }
    // These limits also keep the later size arithmetic small. At 4096 pixels of 24 bits a stride
    // is 12288 bytes, and 8192 such rows take about 100 million bytes.
    if (header.width > uint32_t(kPmMaxImageSide) || header.height > maxHeight) {
        error = "bitmap too large (" + std::to_string(header.width) + " x " +
                std::to_string(header.height) + ")";
        return false;
    }

    uint32_t count = 0;
    if (!paletteCount(bits, used, count, error))
        return false;
    size_t paletteOffset = info + infoSize;
    size_t paletteBytes = size_t(count) * entrySize;
    if (!file.has(paletteOffset, paletteBytes)) {
        error = "palette beyond end of file";
        return false;
    }
    // Cleared because the caller may pass a header that was used before.
    header.palette.clear();
    if (bits != 24) {
        header.palette.reserve(count);
        // Entries are stored blue, green, red; the step of entrySize skips the fourth byte of a
        // version 2 entry.
        for (size_t at = paletteOffset; at < paletteOffset + paletteBytes; at += entrySize)
            header.palette.push_back(opaque(file.u8(at + 2), file.u8(at + 1), file.u8(at)));
    }
    // The pointer decoder looks for the colour header at this offset. It counts a 24-bit file's
    // optional table too, although those colours are not kept.
    header.end = paletteOffset + paletteBytes;

    // Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, giving 4 units or
    // 16 bytes.
    header.stride = (size_t(header.width) * bits + 31) / 32 * 4;
    // The offset counts from the start of the file, not from this header, which matters for
    // headers inside an array.
    header.bitsOffset = bitsOffset;
    if (header.bitsOffset < header.end) {
        error = "pixel data offset " + std::to_string(bitsOffset) + " inside the header";
        return false;
    }
    if (!file.has(header.bitsOffset, header.stride * header.height)) {
        error = "pixel data beyond end of file";
        return false;
    }
    return true;
}

std::vector<uint8_t> readIndices(const ByteReader& file, const BitmapHeader& header) {
    std::vector<uint8_t> indices;
    indices.reserve(size_t(header.width) * header.height);
    unsigned bits = header.bitCount;
    // Needs a bit count of 1, 4 or 8; at 24 this would be 0 and the modulo below would divide by
    // zero.
    unsigned perByte = 8 / bits;
    unsigned mask = (1u << bits) - 1;
    // Rows are stored bottom-up.
    for (uint32_t y = header.height; y-- > 0;) {
        const uint8_t* row = file.data + header.bitsOffset + size_t(y) * header.stride;
        for (uint32_t x = 0; x < header.width; ++x) {
            // The leftmost pixel sits in the highest bits. At 4 bits, x 0 shifts by 4 and x 1 by
            // 0, so the byte 0xA3 yields 10 and then 3.
            unsigned shift = 8 - bits * (x % perByte + 1);
            indices.push_back(static_cast<uint8_t>(row[x / perByte] >> shift & mask));
        }
    }
    return indices;
}

std::vector<uint32_t> readPixels(const ByteReader& file, const BitmapHeader& header) {
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(header.width) * header.height);
    if (header.bitCount == 24) {
        for (uint32_t y = header.height; y-- > 0;) {
            const uint8_t* row = file.data + header.bitsOffset + size_t(y) * header.stride;
            for (uint32_t x = 0; x < header.width; ++x)
                pixels.push_back(opaque(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
        }
        return pixels;
    }
    // The indices already run top row first. The size test is needed because a palette may be
    // shorter than the bit depth allows.
    for (uint8_t index : readIndices(file, header))
        pixels.push_back(index < header.palette.size() ? header.palette[index] : 0xFF000000u);
    return pixels;
}

bool walkBitmapArray(const ByteReader& file, const std::function<void(size_t)>& visit,
                     std::string& error) {
    size_t offset = 0;
    for (;;) {
        if (!file.has(offset, kArrayHeaderSize)) {
            error = "truncated bitmap array header";
            return false;
        }
        if (file.u16(offset) != kTypeArray) {
            error = "bad bitmap array element at offset " + std::to_string(offset);
            return false;
        }
        // The visitor runs before the link is checked, so it may have seen elements of a chain
        // that fails later; callers must test the result. The offset passed may also lie at the
        // very end of the file.
        visit(offset + kArrayHeaderSize);
        uint32_t next = file.u32(offset + 6);
        if (next == 0)
            return true;
        // Each element must lie further into the file, so the walk ends.
        if (next <= offset) {
            error = "bitmap array loops back to offset " + std::to_string(next);
            return false;
        }
        offset = next;
    }
}
