/*
 * Turns a failed check into a message on standard error and an abort, which libFuzzer treats as a
 * crash. The working directory and standard output helpers change the whole process, so they
 * belong in a target's initialization, before the first input. The text helpers keep no state and
 * serve the checks and their messages.
 */
#include "fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <unistd.h>

void fuzzFail(const char* file, int line, const char* condition, const char* format, ...) {
    std::fflush(stdout);
    std::fprintf(stderr, "\n%s:%d: invariant failed: %s\n  ", file, line, condition);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::abort();
}

namespace {

std::string workDir;

void removeWorkDir() {
    if (workDir.empty())
        return;
    std::error_code ignored;
    // Steps out first so that the process is not left standing in a deleted directory.
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(workDir, ignored);
}

} // namespace

void enterPrivateWorkDir() {
    const char* root = std::getenv("TMPDIR");
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/quindle-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
        std::perror("cannot make a private working directory");
        std::exit(1);
    }
    workDir = pattern;
    std::atexit(removeWorkDir);
}

void silenceStdout() {
    // Text still buffered goes to the old destination before the descriptor is switched.
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

void writeFileOrDie(const char* name, const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    bool written = file && (size == 0 || std::fwrite(data, 1, size, file) == size);
    // fclose comes before the test of written, so the stream is closed after a short write too,
    // and an error that shows only on flushing counts as well.
    if (!file || std::fclose(file) != 0 || !written) {
        std::perror(name);
        std::abort();
    }
}

bool fileExists(const char* name) {
    return access(name, F_OK) == 0;
}

const char* terminatedText(const char* field, std::size_t width) {
    return std::memchr(field, '\0', width) ? field : nullptr;
}

std::string withoutLastChar(std::string_view text) {
    return std::string(text.substr(0, text.empty() ? 0 : text.size() - 1));
}

// Quotes and backslashes are escaped like unprintable bytes, so the result is unambiguous: a line
// feed shows as \x0a.
std::string shown(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
    }
    return out + "\"";
}

bool within(std::string_view part, std::string_view whole) {
    if (part.empty())
        return true;
    // std::less_equal orders pointers even into different arrays, where the built-in operator
    // promises nothing.
    std::less_equal<const char*> le;
    return le(whole.data(), part.data()) &&
           le(part.data() + part.size(), whole.data() + whole.size());
}
