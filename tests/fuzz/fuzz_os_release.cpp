// The os-release parser on arbitrary bytes.
#include "fuzz_support.h"
#include "syslevel.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    syslevel::OsRelease release = syslevel::parseOsRelease(text);

    // The count is an int to match malformedLines, and the one added stands for a last line
    // without a line feed.
    auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(release.malformedLines >= 0 && release.malformedLines <= lines,
               "%d malformed lines out of %d", release.malformedLines, lines);
    // A line may give a field or count as malformed, but not both: of three lines with one
    // malformed, at most two fields can come.
    FUZZ_CHECK(release.fields.size() + static_cast<std::size_t>(release.malformedLines) <=
                   static_cast<std::size_t>(lines),
               "%zu fields and %d malformed lines out of %d lines", release.fields.size(),
               release.malformedLines, lines);
    for (const auto& [key, value] : release.fields) {
        FUZZ_CHECK(!key.empty(), "empty key");
        // The ranges are spelled out so that the result doesn't depend on the locale, and a byte
        // above 0x7F is simply refused.
        bool keyOk = std::all_of(key.begin(), key.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '_';
        });
        // The key may hold any byte until this check, hence shown(); the message further down
        // prints it as it is.
        FUZZ_CHECK(keyOk, "key %s", shown(key).c_str());
        // A value never runs on into the next line.
        FUZZ_CHECK(value.find('\n') == std::string::npos, "value %s of %s holds a line end",
                   shown(value).c_str(), key.c_str());
    }
    return 0;
}
