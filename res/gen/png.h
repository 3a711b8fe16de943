// A minimal PNG writer: 8-bit RGBA, deflate with stored blocks only.
#pragma once

#include <cstdint>
#include <vector>

// `argb` holds width × height pixels, top row first, 0xAARRGGBB.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint32_t>& argb);
