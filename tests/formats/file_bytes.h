// Hand-built bitmap and pointer files for the decoder tests: each field is
// written as the test states it, independently of the encoders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

struct FileBytes {
    std::vector<uint8_t> bytes;

    size_t size() const { return bytes.size(); }
    FileBytes& u8(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    FileBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    FileBytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    FileBytes& raw(std::initializer_list<uint8_t> values) {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    FileBytes& fill(size_t count, uint8_t value) {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    // Type, size of the header, hotspot, offset of the pixel data.
    FileBytes& fileHeader(const char* type, uint32_t bitsOffset) {
        return u8(uint8_t(type[0])).u8(uint8_t(type[1])).u32(0).u16(0).u16(0).u32(bitsOffset);
    }
    // Type, size, next element, display size.
    FileBytes& arrayHeader(uint32_t next) { return u8('B').u8('A').u32(0).u32(next).u16(0).u16(0); }
    // The 12-byte version 1 info header.
    FileBytes& info1(uint16_t cx, uint16_t cy, uint16_t bits, uint16_t planes = 1) {
        return u32(12).u16(cx).u16(cy).u16(planes).u16(bits);
    }
    // A version 2 info header of `length` bytes (16 to 64).
    FileBytes& info2(uint32_t length, uint32_t cx, uint32_t cy, uint16_t bits,
                     uint32_t compression = 0, uint32_t used = 0, uint16_t planes = 1) {
        size_t start = bytes.size();
        u32(length).u32(cx).u32(cy).u16(planes).u16(bits);
        u32(compression).u32(0).u32(0).u32(0).u32(used);
        fill(64 - (bytes.size() - start), 0);
        bytes.resize(start + length);
        return *this;
    }
    // A version 2 palette entry: blue, green, red, reserved.
    FileBytes& rgb2(uint32_t rgb) { return u8(rgb).u8(rgb >> 8).u8(rgb >> 16).u8(0); }
    // A version 1 palette entry: blue, green, red.
    FileBytes& rgb1(uint32_t rgb) { return u8(rgb).u8(rgb >> 8).u8(rgb >> 16); }

    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    void put16(size_t at, uint32_t v) {
        bytes[at] = static_cast<uint8_t>(v);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }
};

constexpr uint32_t opaque(uint32_t rgb) {
    return 0xFF000000u | rgb;
}
