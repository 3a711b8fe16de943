// Decoders and encoders of the platform's image files: the bitmap file
// (version 1 and 2 headers, bitmap arrays) and the pointer/icon file.
//
// Plain standard C++ with no windowing dependency, so that it can be fuzzed.
// Every size, offset and count read from a file is checked before use; a
// malformed file gives false, a one-line error and an empty image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Largest width or height accepted by the decoders and encoders.
inline constexpr int kPmMaxImageSide = 4096;

// A decoded image: width × height pixels, top row first, 0xAARRGGBB.
struct PmImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// An image with a palette: the input of the encoders.
struct PmIndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB, 1 to 256 entries
    std::vector<uint8_t> pixels;   // one palette index per pixel, top row first
};

// Bitmap file ('BM', or a bitmap array 'BA' holding bitmaps, of which the
// largest is taken): version 1 (12-byte) or version 2 (16- to 64-byte) info
// header; 1, 4, 8 or 24 bits per pixel, uncompressed. The palette has RGB
// triples after a version 1 header and 4-byte entries after a version 2
// header. A pixel whose index lies beyond the palette is black. Every pixel
// is opaque.
bool decodeBitmapFile(const uint8_t* data, size_t size, PmImage& out, std::string& error);

// Pointer or icon file: a colour icon or pointer ('CI', 'CP') made of a 1-bpp
// AND/XOR mask of double height and a colour bitmap; a monochrome icon or
// pointer ('IC', 'PT') made of the mask alone; or a bitmap array ('BA') of
// them, of which a colour one is preferred and then the largest. The mask is
// applied per pixel:
//   AND 0: the colour bitmap's pixel (monochrome: XOR 0 black, XOR 1 white);
//   AND 1, XOR 0: transparent (0x00000000);
//   AND 1, XOR 1: "inverted screen", which an image cannot show; it is given
//                 as opaque black, so that such outlines stay visible.
bool decodePointerFile(const uint8_t* data, size_t size, PmImage& out, std::string& error);

// A bitmap file with a version 2 header: 4 bits per pixel for a palette of up
// to 16 colours, 8 bits per pixel above; the palette is padded to the full
// 16 or 256 entries. Gives an empty vector when the image is invalid (size
// out of range, no palette or more than 256 entries, wrong pixel count, an
// index beyond the palette).
std::vector<uint8_t> encodeBitmapFile(const PmIndexedImage& img);

// A colour icon file ('CI') with version 2 headers: the mask (AND 1, XOR 0
// where transparent[i], AND 0, XOR 0 elsewhere) and the colour bitmap as
// encodeBitmapFile writes it. Gives an empty vector when the image is
// invalid or transparent does not hold one flag per pixel.
std::vector<uint8_t> encodePointerFile(const PmIndexedImage& img,
                                       const std::vector<bool>& transparent);
