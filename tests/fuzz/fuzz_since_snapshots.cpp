// --since between two different snapshots, of any families: the input is
// two snapshots split at the first NUL. Every change is JSON, the table
// holds no control byte, and the changes name only what the two hold.
#include "fuzz_support.h"
#include "snapshot.h"

#include <nlohmann/json.hpp>

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto split = text.find('\0');
    if (split == std::string_view::npos)
        return 0;
    auto before = syslevel::readSnapshot(text.substr(0, split));
    auto after = syslevel::readSnapshot(text.substr(split + 1));
    if (!before.error.empty() || !after.error.empty())
        return 0;
    syslevel::familyMismatch(before.components, after.components);
    auto changes = syslevel::changesBetween(before.components, after.components);
    FUZZ_CHECK(changes.size() <= before.components.size() + after.components.size(),
               "%zu changes of %zu and %zu components", changes.size(), before.components.size(),
               after.components.size());
    for (std::size_t i = 0; i < changes.size() && i < 64; ++i) {
        auto line = syslevel::changeLine(changes[i]);
        FUZZ_CHECK(!nlohmann::json::parse(line, nullptr, false).is_discarded(),
                   "a change line is no JSON: %s", shown(line).c_str());
        FUZZ_CHECK(changes[i].before || changes[i].after, "a change of nothing");
    }
    auto table = syslevel::changeTable(changes, 60);
    for (unsigned char c : table)
        FUZZ_CHECK(c == '\n' || (c >= 0x20 && c != 0x7F), "the table holds control byte %u", c);
    return 0;
}
