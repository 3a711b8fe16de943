// The parts shared by the bitmap and pointer decoders: one file header with
// its info header and palette, the pixel rows it points to, and the walk over
// a bitmap array.
#pragma once

#include "byte_reader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr uint16_t kTypeBitmap = fileType('B', 'M');
inline constexpr uint16_t kTypeArray = fileType('B', 'A');
inline constexpr uint16_t kTypeColorIcon = fileType('C', 'I');
inline constexpr uint16_t kTypeColorPointer = fileType('C', 'P');
inline constexpr uint16_t kTypeIcon = fileType('I', 'C');
inline constexpr uint16_t kTypePointer = fileType('P', 'T');

inline constexpr size_t kFileHeaderSize = 14;  // type, cbSize, hotspot x/y, offBits
inline constexpr size_t kArrayHeaderSize = 14; // type, cbSize, offNext, display cx/cy
inline constexpr uint32_t kInfoHeader1Size = 12;
inline constexpr uint32_t kInfoHeader2MinSize = 16;
inline constexpr uint32_t kInfoHeader2Size = 64;

// One file header at a known offset, parsed and checked against the file.
struct BitmapHeader {
    uint16_t type = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitCount = 0;
    std::vector<uint32_t> palette; // 0xFFRRGGBB
    size_t end = 0;                // first byte after the palette
    size_t bitsOffset = 0;
    size_t stride = 0; // bytes per stored row, a multiple of 4
};

// Parses the file header at `offset`: info header of either version, palette
// and the place of the pixel rows, all within the file. `maxHeight` allows
// the double height of a pointer mask.
bool parseBitmapHeader(const ByteReader& file, size_t offset, uint32_t maxHeight,
                       BitmapHeader& header, std::string& error);

// The palette indices of a 1-, 4- or 8-bpp bitmap, top row first.
std::vector<uint8_t> readIndices(const ByteReader& file, const BitmapHeader& header);

// The pixels of a bitmap of any supported depth, top row first, opaque.
std::vector<uint32_t> readPixels(const ByteReader& file, const BitmapHeader& header);

// Calls `visit` with the offset of the file header inside each element of
// the bitmap array that starts at offset 0. Stops at the first element whose
// next-offset is 0, and fails on a broken chain.
bool walkBitmapArray(const ByteReader& file, const std::function<void(size_t)>& visit,
                     std::string& error);
