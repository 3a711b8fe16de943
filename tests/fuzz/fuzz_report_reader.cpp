// The Report reader on arbitrary report bytes: each input is read through
// the reader's stream entry into the Component table, and the table, its
// order and the page texts of every entry are checked.
#include "fuzz_support.h"
#include "report.h"
#include "report_form.h"
#include "report_input.h"
#include "tab_label_model.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The report as a text-mode stream gives it: CR before LF dropped, a
// Ctrl-Z as the very last byte ignored.
std::string textModeText(const uint8_t* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            continue;
        if (c == 26 && i + 1 == size)
            continue;
        text += c;
    }
    return text;
}

// The lines as a 100-byte line buffer takes them: at most 99 characters,
// ending after a line feed.
std::vector<std::string> bufferLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && end - at < report_form::kLineChars) {
            if (text[end++] == '\n')
                break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// Number of report blocks: each starts with a line, and holds seven lines
// when its fourth line holds "Type" (up to a NUL, as a C text), six otherwise.
std::size_t blockCount(const std::vector<std::string>& lines) {
    std::size_t blocks = 0;
    for (std::size_t at = 0; at < lines.size();) {
        ++blocks;
        bool typeLine = at + 3 < lines.size() && std::strstr(lines[at + 3].c_str(), "Type");
        at += typeLine ? 7 : 6;
    }
    return blocks;
}

struct Field {
    const char* name;
    std::size_t offset;
    std::size_t width;
};

const Field kFields[] = {
    {"filename line", offsetof(Component, filenameLine), sizeof(Component::filenameLine)},
    {"name line", offsetof(Component, nameLine), sizeof(Component::nameLine)},
    {"tab label", offsetof(Component, tabLabel), sizeof(Component::tabLabel)},
    {"version", offsetof(Component, version), 4 + 1},
    {"component id", offsetof(Component, componentId), 10 + 1},
    {"type", offsetof(Component, type), sizeof(Component::type)},
    {"current CSD", offsetof(Component, currentCsd), sizeof(Component::currentCsd)},
    {"prior CSD", offsetof(Component, priorCsd), sizeof(Component::priorCsd)},
};

// Every field ends within its width (for version and component id: within
// the number of characters the reader cuts).
void checkFields(const Component& entry, int slot) {
    for (const Field& field : kFields) {
        const char* text = reinterpret_cast<const char*>(&entry) + field.offset;
        FUZZ_CHECK(terminatedText(text, field.width), "slot %d: %s holds more than %zu characters",
                   slot, field.name, field.width - 1);
    }
    // A line holds one line end at most, at its end.
    for (const char* line : {entry.filenameLine, entry.nameLine}) {
        const char* feed = std::strchr(line, '\n');
        FUZZ_CHECK(!feed || feed[1] == '\0', "slot %d: line %s has a line end inside", slot,
                   shown(line).c_str());
    }
    std::string label = entry.tabLabel;
    std::string expected = modelTabLabel(entry.nameLine);
    FUZZ_CHECK(label == expected, "slot %d: tab label %s of name line %s, not %s", slot,
               shown(label).c_str(), shown(entry.nameLine).c_str(), shown(expected).c_str());
}

void checkPageTexts(const Component& entry, int slot) {
    struct Text {
        const char* name;
        const char* page;
        std::size_t width;
        std::string expected;
    };
    const Text texts[] = {
        {"filename text", filenameText, sizeof filenameText, withoutLastChar(entry.filenameLine)},
        {"name text", nameText, sizeof nameText, withoutLastChar(entry.nameLine)},
        {"component id text", componentIdText, sizeof componentIdText,
         withoutLastChar(entry.componentId)},
        {"version text", versionText, sizeof versionText, entry.version},
        {"current CSD text", currentCsdText, sizeof currentCsdText,
         withoutLastChar(entry.currentCsd)},
        {"prior CSD text", priorCsdText, sizeof priorCsdText, withoutLastChar(entry.priorCsd)},
        {"type text", typeText, sizeof typeText, entry.type},
        {"tab text", tabText, sizeof tabText, entry.tabLabel},
    };
    for (const Text& text : texts) {
        FUZZ_CHECK(terminatedText(text.page, text.width), "slot %d: %s not terminated", slot,
                   text.name);
        FUZZ_CHECK(text.expected == text.page, "slot %d: %s is %s, not %s", slot, text.name,
                   shown(text.page).c_str(), shown(text.expected).c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::memset(componentTable, 0, sizeof componentTable);
    componentCount = 0xFFFF;

    readReportBytes(data, size);

    std::size_t blocks = blockCount(bufferLines(textModeText(data, size)));
    std::size_t expected = blocks < kMaxComponents ? blocks : kMaxComponents;
    FUZZ_CHECK(componentCount == expected, "count %u, but the report holds %zu blocks",
               componentCount, blocks);
    FUZZ_CHECK(componentCount <= kMaxComponents, "count %u", componentCount);

    for (int slot = 1; slot <= componentCount; ++slot) {
        checkFields(componentTable[slot], slot);
        if (slot > 1)
            FUZZ_CHECK(
                std::strcmp(componentTable[slot - 1].tabLabel, componentTable[slot].tabLabel) <= 0,
                "tab labels %s and %s out of order",
                shown(componentTable[slot - 1].tabLabel).c_str(),
                shown(componentTable[slot].tabLabel).c_str());
    }
    const Component unused{};
    FUZZ_CHECK(std::memcmp(&componentTable[0], &unused, sizeof unused) == 0, "slot 0 was written");

    for (int slot = 1; slot <= componentCount; ++slot) {
        currentComponentIndex = static_cast<uint16_t>(slot);
        Component before = componentTable[slot];
        preparePageTexts();
        FUZZ_CHECK(std::memcmp(&before, &componentTable[slot], sizeof before) == 0,
                   "slot %d: preparing its page texts changed the entry", slot);
        checkPageTexts(componentTable[slot], slot);
    }
    return 0;
}
