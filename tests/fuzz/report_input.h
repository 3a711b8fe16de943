// Report bytes as the fuzz targets hand them to the reader: through its
// stream entry, into the Component table and the component count.
#pragma once

#include "report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline void readReportBytes(const uint8_t* data, std::size_t size) {
    // fmemopen takes no empty buffer; an empty stream is /dev/null's.
    std::FILE* stream =
        size == 0 ? std::fopen("/dev/null", "r") : fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!stream) {
        std::perror("cannot open a stream on the input");
        std::abort();
    }
    readReportStream(stream, componentTable, &componentCount);
    std::fclose(stream);
}
