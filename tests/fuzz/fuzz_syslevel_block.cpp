// The syslevel block writer on arbitrary entries: the block must always be
// seven well-formed lines without control characters that the Report
// reader takes as one component with every value whole, and the levels of
// version-like texts that differ must show differently.
#include "fuzz_support.h"
#include "report.h"
#include "report_input.h"
#include "syslevel.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The kinds the report uses; an empty one gives the writer's own.
const char* const kKinds[] = {"",
                              "Linux-kernel-release",
                              "system-C-library",
                              "Debian-essential",
                              "operating-system",
                              "init-system-package",
                              "windowing-system",
                              "GUI-toolkit-library"};
// Eight entries, the empty one included, so the remainder taken from the first input byte is its
// low three bits.
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// Gives exactly the asked number of strings. Missing ones come back empty, and once one slot is
// left it takes the whole rest, NULs included: "a\0b" in three parts is "a", "b", "".
std::vector<std::string> splitAtNul(std::string_view text, std::size_t parts) {
    std::vector<std::string> out;
    while (out.size() + 1 < parts) {
        auto nul = text.find('\0');
        if (nul == std::string_view::npos)
            break;
        out.emplace_back(text.substr(0, nul));
        text.remove_prefix(nul + 1);
    }
    out.emplace_back(text);
    out.resize(parts);
    return out;
}

// A line feed ends a line rather than separating two, so "a\n\n" gives "a" and "" with no third
// entry. A tail without one gets a visible mark, which then fails the check for an empty last
// line.
std::vector<std::string> lines(const std::string& block) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < block.size()) {
        auto end = block.find('\n', at);
        if (end == std::string::npos) {
            out.push_back(block.substr(at));
            out.back() += "<no line end>";
            break;
        }
        out.push_back(block.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Has to run before checkReadBack, which indexes the lines and cuts off their labels unchecked.
// The line count is tested first, so back() is not reached on an empty block.
void checkForm(const std::string& block, const std::vector<std::string>& blockLines) {
    FUZZ_CHECK(blockLines.size() == 7 && block.back() == '\n', "block of %zu lines: %s",
               blockLines.size(), shown(block).c_str());
    for (const auto& line : blockLines) {
        FUZZ_CHECK(line.size() <= syslevel::kMaxLine, "line of %zu characters: %s", line.size(),
                   shown(line).c_str());
        // Taken as unsigned char, since bytes from 0x80 up could be negative as plain char and
        // fail the lower limit.
        for (unsigned char c : line)
            FUZZ_CHECK(c >= 32 && c != 127, "line %s holds a control character",
                       shown(line).c_str());
    }
    FUZZ_CHECK(!blockLines[0].empty() && !blockLines[1].empty(), "empty first lines in %s",
               shown(block).c_str());
    FUZZ_CHECK(blockLines[2].starts_with("Version ") &&
                   blockLines[2].find(" ID ") != std::string::npos,
               "version line %s", shown(blockLines[2]).c_str());
    // The sizes 5, 13 and 11 are those of the labels with their blank, so each value needs at
    // least one character.
    FUZZ_CHECK(blockLines[3].starts_with("Type ") && blockLines[3].size() > 5, "type line %s",
               shown(blockLines[3]).c_str());
    FUZZ_CHECK(blockLines[4].starts_with("Current CSD: ") && blockLines[4].size() > 13,
               "current CSD line %s", shown(blockLines[4]).c_str());
    FUZZ_CHECK(blockLines[5].starts_with("Prior CSD: ") && blockLines[5].size() > 11,
               "prior CSD line %s", shown(blockLines[5]).c_str());
    FUZZ_CHECK(blockLines[6].empty(), "separator line %s", shown(blockLines[6]).c_str());
    // The first "ID " must belong to the last " ID ". In "Version 1 ID x" they sit at 10 and 9,
    // which passes; in "Version VOID 1 ID x" they sit at 10 and 14, which fails.
    auto marker = blockLines[2].rfind(" ID ");
    FUZZ_CHECK(marker != std::string::npos && blockLines[2].find("ID ") == marker + 1,
               "an \"ID \" in front of the id in %s", shown(blockLines[2]).c_str());
    FUZZ_CHECK(blockLines[4].size() - 13 <= syslevel::kCsdChars &&
                   blockLines[5].size() - 11 <= syslevel::kCsdChars,
               "a level longer than its field in %s", shown(block).c_str());
}

bool versionLike(const std::string& text) {
    return !text.empty() &&
           text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ.+~:-") == std::string::npos;
}

// Read back as Quindle reads it: one component, nothing lost.
void checkReadBack(const std::string& block, const std::vector<std::string>& blockLines,
                   const std::string& kind) {
    // The table outlives a run, so without clearing it values from an earlier input could pass for
    // this block's.
    std::memset(componentTable, 0, sizeof componentTable);
    readReportBytes(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    FUZZ_CHECK(componentCount == 1, "the reader found %u components in %s", componentCount,
               shown(block).c_str());
    // The single component has index 1, and it must be selected before the page texts compared
    // below are made.
    currentComponentIndex = 1;
    preparePageTexts();

    FUZZ_CHECK(blockLines[0] == filenameText, "file %s read as %s", shown(blockLines[0]).c_str(),
               shown(filenameText).c_str());
    FUZZ_CHECK(blockLines[1] == nameText, "name %s read as %s", shown(blockLines[1]).c_str(),
               shown(nameText).c_str());
    // Behind the kind word, or a cut form of it that keeps the tab rule from
    // reaching in front of the tag, the whole tag.
    std::string tab = tabText;
    const auto& line = blockLines[1];
    FUZZ_CHECK(!tab.empty() && line.ends_with(" " + tab), "tab label %s is not the end of %s",
               shown(tab).c_str(), shown(line).c_str());
    // Drops the tag and the blank before it, leaving the kind as the last word. Without a blank in
    // front, npos + 1 wraps to 0 and the whole front is the word.
    auto front = line.substr(0, line.size() - tab.size() - 1);
    auto word = front.substr(front.rfind(' ') + 1);
    // For "system-C-library", "system-" plus the cut mark counts as a cut form. A lone mark is
    // accepted separately below.
    bool cutKind = word.size() > 1 && word.back() == syslevel::kCutMark &&
                   kind.starts_with(word.substr(0, word.size() - 1));
    // Word, blank and tag must together exceed kTabChars. At a sum just equal to it, the blank
    // before the word would still be in reach and the label would take in the word.
    FUZZ_CHECK((word == kind || cutKind || (word.size() == 1 && word[0] == syslevel::kCutMark)) &&
                   word.size() + 1 + tab.size() > syslevel::kTabChars,
               "tab label %s is not the whole tag of %s", shown(tab).c_str(), shown(line).c_str());
    // The page texts keep the blank after the label, so "Version 1 ID 42" gives " 42". The offsets
    // 4, 12 and 10 below therefore stop one short of the label sizes in checkForm.
    std::string id = componentIdText;
    FUZZ_CHECK(id.size() >= 2 && id[0] == ' ' && blockLines[2].ends_with("ID" + id),
               "component id %s of %s", shown(id).c_str(), shown(blockLines[2]).c_str());
    FUZZ_CHECK(blockLines[3].substr(4) == typeText, "type %s of %s", shown(typeText).c_str(),
               shown(blockLines[3]).c_str());
    FUZZ_CHECK(blockLines[4].substr(12) == currentCsdText, "current CSD %s of %s",
               shown(currentCsdText).c_str(), shown(blockLines[4]).c_str());
    FUZZ_CHECK(blockLines[5].substr(10) == priorCsdText, "prior CSD %s of %s",
               shown(priorCsdText).c_str(), shown(blockLines[5]).c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Needed because the first byte is read as a selector and size - 1 would wrap around at zero.
    if (size == 0)
        return 0;
    // One byte steers two choices: 0x85 picks entry 5, "init-system-package", and its top bit also
    // sets focusOnAbi.
    std::string kind = kKinds[data[0] % kKindCount];
    auto parts = splitAtNul(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), 9);
    syslevel::Entry entry;
    entry.file = parts[0];
    entry.description = parts[1];
    entry.kind = kind;
    entry.tag = parts[2];
    entry.version = parts[3];
    entry.id = parts[4];
    entry.type = parts[5];
    entry.current = parts[6];
    entry.prior = parts[7];
    entry.name = parts[8];
    entry.focusOnAbi = (data[0] & 0x80) != 0;

    std::string block = syslevel::formatBlock(entry);
    std::vector<std::string> blockLines = lines(block);
    checkForm(block, blockLines);
    // An empty kind is expected to appear in the block as "system-component".
    checkReadBack(block, blockLines, kind.empty() ? "system-component" : kind);
    // Holds for long levels too: two that differ only behind the field's width must not be cut to
    // the same text. Empty levels and those with other characters are left out.
    if (versionLike(entry.current) && versionLike(entry.prior) && entry.current != entry.prior)
        FUZZ_CHECK(blockLines[4].substr(12) != blockLines[5].substr(10),
                   "levels %s and %s show alike", shown(entry.current).c_str(),
                   shown(entry.prior).c_str());
    return 0;
}
