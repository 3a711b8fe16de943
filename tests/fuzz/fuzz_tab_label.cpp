// The tab label rule on arbitrary name lines of up to 99 bytes.
#include "fuzz_support.h"
#include "report.h"
#include "tab_label_model.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Component entry;
    // Whatever a previous label left behind must not show through.
    std::memset(&entry, 0x5A, sizeof entry);
    std::size_t length = std::min<std::size_t>(size, sizeof entry.nameLine - 1);
    std::memcpy(entry.nameLine, data, length);
    entry.nameLine[length] = '\0';
    std::string name(entry.nameLine); // as far as the first NUL, as the table holds it
    Component before = entry;

    applyTabLabelRule(entry);

    const char* label = terminatedText(entry.tabLabel, sizeof entry.tabLabel);
    FUZZ_CHECK(label, "tab label not terminated for name %s", shown(name).c_str());
    std::string got(label);
    FUZZ_CHECK(got.size() <= 16, "tab label %s longer than 16", shown(got).c_str());

    std::string text = withoutLastChar(name);
    FUZZ_CHECK(text.ends_with(got), "tab label %s is no tail of %s", shown(got).c_str(),
               shown(text).c_str());
    if (name.size() <= 16) {
        FUZZ_CHECK(got == text, "short name %s gave %s", shown(name).c_str(), shown(got).c_str());
    } else if (!got.empty()) {
        // A taken tail directly follows white space.
        unsigned char before_tail = static_cast<unsigned char>(text[text.size() - got.size() - 1]);
        FUZZ_CHECK(modelWhiteSpace(before_tail), "tail %s of %s follows no white space",
                   shown(got).c_str(), shown(text).c_str());
    }
    std::string expected = modelTabLabel(name);
    FUZZ_CHECK(got == expected, "name %s gave %s, not %s", shown(name).c_str(), shown(got).c_str(),
               shown(expected).c_str());

    // Only the tab label field is written.
    FUZZ_CHECK(
        std::memcmp(entry.nameLine, before.nameLine, sizeof entry.nameLine) == 0 &&
            std::memcmp(entry.filenameLine, before.filenameLine, sizeof entry.filenameLine) == 0 &&
            std::memcmp(entry.version, before.version,
                        sizeof entry - offsetof(Component, version)) == 0,
        "the rule wrote outside the tab label for name %s", shown(name).c_str());

    // Applying it again, as the page texts do, stores the same value.
    applyTabLabelRule(entry);
    FUZZ_CHECK(got == entry.tabLabel, "second application changed %s", shown(got).c_str());
    return 0;
}
