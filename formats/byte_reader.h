// Little-endian reads from a byte span, each one bounds-checked by the caller
// through has().
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteReader {
    const uint8_t* data = nullptr;
    size_t size = 0;

    bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint8_t u8(size_t offset) const { return data[offset]; }
    uint16_t u16(size_t offset) const {
        return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
    }
    uint32_t u32(size_t offset) const {
        return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
               static_cast<uint32_t>(data[offset + 2]) << 16 |
               static_cast<uint32_t>(data[offset + 3]) << 24;
    }
};

// The two-character type of a file header, as it reads in the file ("BM").
constexpr uint16_t fileType(char first, char second) {
    return static_cast<uint16_t>(static_cast<uint8_t>(first) | static_cast<uint8_t>(second) << 8);
}
