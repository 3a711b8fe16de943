// The chunked and gzip line reader on arbitrary bytes, plain or
// compressed: every line fits a chunk, no more is read than the bound it
// was given, and the reading ends.
#include "fuzz_support.h"
#include "root.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the bound, the rest is the file.
    std::size_t bound = (std::size_t{data[0]} + 1) * 97;
    int fd = memfd_create("fuzz-lines", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
        close(fd);
        return 0;
    }
    syslevel::Root root;
    auto file = root.open("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    if (!file.isOpen())
        return 0;
    syslevel::LineReader reader(std::move(file), bound);
    std::string_view line;
    std::size_t lines = 0, bytes = 0;
    while (reader.next(line)) {
        FUZZ_CHECK(line.size() <= syslevel::LineReader::kChunk, "a line of %zu bytes", line.size());
        bytes += line.size();
        FUZZ_CHECK(++lines <= bound + 1, "more lines than bytes read");
    }
    FUZZ_CHECK(reader.bytesRead() <= bound, "%zu bytes read past a bound of %zu",
               reader.bytesRead(), bound);
    FUZZ_CHECK(bytes <= reader.bytesRead(), "lines of more bytes than were read");
    return 0;
}
