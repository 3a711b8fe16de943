// What every decode must give: an image of width × height pixels within the
// decoder's limits, or a one-line error and an empty image.
#pragma once

#include "formats.h"
#include "fuzz_support.h"

#include <string>

using Decoder = bool (*)(const uint8_t*, size_t, PmImage&, std::string&);

inline void checkDecode(Decoder decode, const uint8_t* data, std::size_t size) {
    PmImage image;
    // Left over from an earlier image: a decode must not build on it.
    image.width = 7;
    image.height = 3;
    image.argb.assign(5, 0x12345678);
    std::string error = "stale";
    bool ok = decode(data, size, image, error);
    if (ok) {
        FUZZ_CHECK(image.width >= 1 && image.width <= kPmMaxImageSide && image.height >= 1 &&
                       image.height <= kPmMaxImageSide,
                   "decoded a %d x %d image", image.width, image.height);
        FUZZ_CHECK(image.argb.size() == static_cast<std::size_t>(image.width) *
                                            static_cast<std::size_t>(image.height),
                   "%d x %d image with %zu pixels", image.width, image.height, image.argb.size());
    } else {
        FUZZ_CHECK(image.argb.empty() && image.width == 0 && image.height == 0,
                   "failed decode left a %d x %d image with %zu pixels", image.width, image.height,
                   image.argb.size());
        FUZZ_CHECK(!error.empty() && error != "stale" && error.find('\n') == std::string::npos,
                   "failed decode gave the error %s", shown(error).c_str());
    }
}
