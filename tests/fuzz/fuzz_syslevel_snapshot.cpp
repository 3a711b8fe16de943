// Snapshots on arbitrary bytes: the reader refuses or takes them, never
// crashes; what it takes compares unchanged with itself; every line the
// writers make is JSON again, without a raw control character.
#include "fuzz_support.h"
#include "snapshot.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace {

// Stricter than JSON itself, which allows a raw 0x7F inside a string.
void checkJson(const std::string& line, const char* what) {
    for (unsigned char c : line)
        FUZZ_CHECK(c >= 0x20 && c != 0x7F, "%s holds control byte %u", what, c);
    // With exceptions turned off, parse reports bad text as a discarded value, so a failure
    // reaches the check with the line in its message.
    FUZZ_CHECK(!nlohmann::json::parse(line, nullptr, false).is_discarded(), "%s is no JSON: %s",
               what, shown(line).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto quoted = syslevel::jsonString(text);
    checkJson(quoted, "a JSON string");

    auto snapshot = syslevel::readSnapshot(text);
    if (!snapshot.error.empty()) {
        FUZZ_CHECK(snapshot.error.find('\n') == std::string::npos, "a reason of two lines: %s",
                   shown(snapshot.error).c_str());
        return 0;
    }
    FUZZ_CHECK(!snapshot.components.empty(), "a snapshot of no component");
    FUZZ_CHECK(syslevel::changesBetween(snapshot.components, snapshot.components).empty(),
               "a snapshot differs from itself");
    // Every component whose files are there is removed; one whose files are
    // gone (dpkg's config-files) was not there to remove.
    auto gone = syslevel::changesBetween(snapshot.components, {});
    FUZZ_CHECK(gone.size() <= snapshot.components.size(), "%zu removed of %zu", gone.size(),
               snapshot.components.size());
    for (auto& change : gone)
        FUZZ_CHECK(change.change == "removed", "%s, not removed", change.change.c_str());
    auto changes = syslevel::changesBetween({}, snapshot.components);
    for (std::size_t i = 0; i < changes.size() && i < 64; ++i) {
        FUZZ_CHECK(changes[i].change == "new", "%s, not new", changes[i].change.c_str());
        checkJson(syslevel::changeLine(changes[i]), "a change line");
    }
    auto table = syslevel::changeTable(changes, 80);
    for (unsigned char c : table)
        FUZZ_CHECK(c == '\n' || (c >= 0x20 && c != 0x7F), "the table holds control byte %u", c);
    return 0;
}
