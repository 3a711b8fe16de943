// Small helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Stops the run with a message when an invariant does not hold, so that
// libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzzFail(__FILE__, __LINE__, #condition, __VA_ARGS__);                                 \
    } while (0)

[[noreturn]] void fuzzFail(const char* file, int line, const char* condition, const char* format,
                           ...) __attribute__((format(printf, 4, 5)));

// Makes a private temporary directory the current directory for the whole
// run and removes it when the process ends.
void enterPrivateWorkDir();

// Sends the standard output stream to /dev/null; libFuzzer and the
// sanitizers report on the standard error stream, which stays.
void silenceStdout();

// Writes bytes to a file in the current directory; stops the run if it
// cannot, since then the input would never reach the code under test.
void writeFileOrDie(const char* name, const uint8_t* data, std::size_t size);

bool fileExists(const char* name);

// The text held in a fixed-width field, or nullptr when no terminator lies
// within the field's width.
const char* terminatedText(const char* field, std::size_t width);

// The text without its last character (an empty text stays empty).
std::string withoutLastChar(std::string_view text);

// Printable form of a text for failure messages.
std::string shown(std::string_view text);

// Whether part is a view into whole (an empty part always is).
bool within(std::string_view part, std::string_view whole);
