// Pixel art kept as text: a palette block mapping characters to colours of
// the standard colour set (or to "transparent"), then the rows.
//
//   size 32 32
//   palette
//   . palegray
//   k black
//   end
//   ..kk..
//
// Lines starting with '#' are comments. The palette's order is the order of
// the colours in the image's palette.
#pragma once

#include "formats.h"

#include <string>
#include <vector>

struct Art {
    PmIndexedImage image;
    std::vector<bool> transparent; // one flag per pixel
};

// The RGB value of a colour of the standard set by its name ("darkblue").
bool standardColor(const std::string& name, uint32_t& rgb);

bool parseArt(const std::string& text, Art& art, std::string& error);
