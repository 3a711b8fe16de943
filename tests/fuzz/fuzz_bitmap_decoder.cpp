// The bitmap file decoder on arbitrary bytes.
#include "decoder_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    checkDecode(decodeBitmapFile, data, size);
    return 0;
}
