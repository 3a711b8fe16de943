#include "page_view.h"
#include "syslevel.h"

#include <gtest/gtest.h>

using namespace syslevel;
using namespace std::string_literals;

TEST(Printable, ReplacesWhatTheReportCannotCarry) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text 1.0~rc1", "plain text 1.0~rc1"},
        {"a\tb", "a b"},
        {"a\nb\rc", "a?b?c"},
        {"nul\0byte"s, "nul?byte"},
        {"\x1a\x7f", "??"},
        {"caf\xc3\xa9", "caf?"},     // one UTF-8 character, one '?'
        {"\xe2\x82\xac 5", "? 5"},   // three bytes
        {"\xf0\x9f\x98\x80!", "?!"}, // four bytes
        {"\xff\xfe", "??"},          // no UTF-8 at all
        {"\xc3", "?"},               // sequence cut off at the end
        {"\xc3"
         "A",
         "?A"}, // lead byte without continuation
        {"\xe2\x82"
         "x",
         "??x"},            // three-byte sequence cut short
        {"\xc0\xaf", "??"}, // overlong encoding
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(printable(input), expected) << input;
}

TEST(Abbreviate, CutsWithAMark) {
    EXPECT_EQ(abbreviate("coreutils", 9), "coreutils");
    EXPECT_EQ(abbreviate("coreutils", 8), "coreuti~");
    EXPECT_EQ(abbreviate("ab", 1), "~");
    EXPECT_EQ(abbreviate("ab", 0), "");
}

TEST(WithoutEpoch, OnlyANumberBeforeTheColon) {
    EXPECT_EQ(withoutEpoch("1:2.38.1-5"), "2.38.1-5");
    EXPECT_EQ(withoutEpoch("2.38.1-5"), "2.38.1-5");
    EXPECT_EQ(withoutEpoch("a:1.0"), "a:1.0");
    EXPECT_EQ(withoutEpoch(":1.0"), "1.0");
}

static Entry bash() {
    return {"/var/lib/dpkg/info/bash.list",
            "GNU Bourne Again SHell",
            "Debian-essential",
            "bash",
            "5.2.15-2+b8",
            "bash",
            "EP",
            "5.2.15-2+b8",
            "5.2.15-2+b2"};
}

TEST(FormatBlock, SevenLinesThatCutWell) {
    auto block = formatBlock(bash());
    EXPECT_EQ(block, "/var/lib/dpkg/info/bash.list\n"
                     "GNU Bourne Again SHell, Debian-essential bash\n"
                     "Version 5.2.15-2+b8 ID bash\n"
                     "Type EP\n"
                     "Current CSD: 5.2.15-2+b8\n"
                     "Prior CSD: 5.2.15-2+b2\n"
                     "\n");
    auto view = pageViews(block).at(0);
    EXPECT_EQ(view.filename, "/var/lib/dpkg/info/bash.list");
    EXPECT_EQ(view.name, "GNU Bourne Again SHell, Debian-essential bash");
    EXPECT_EQ(view.version, " 5.2");
    EXPECT_EQ(view.componentId, " bash");
    EXPECT_EQ(view.type, " EP");
    EXPECT_EQ(view.currentCsd, " 5.2.15-");
    EXPECT_EQ(view.priorCsd, " 5.2.15-");
    EXPECT_EQ(view.tab, "bash");
}

// The tab label is the tag, whatever the description ends with.
TEST(FormatBlock, TabLabelIsTheTag) {
    const std::pair<std::string, std::string> cases[] = {
        {"sed", "sed"},
        {"x", "x"},
        {"Debian 12", "Debian 12"},
        {"sixteen-chars-ok", "sixteen-chars-ok"},
        {"init-system-helpers", "init-system-hel~"},
        {"  padded  ", "padded"},
        {"", "?"},
    };
    for (const auto& description : {"", "a b c", "Some description with short words a b"}) {
        for (const auto& [tag, label] : cases) {
            auto entry = bash();
            entry.description = description;
            entry.tag = tag;
            auto block = formatBlock(entry);
            ASSERT_EQ(blockFault(block), "") << block;
            EXPECT_EQ(pageViews(block).at(0).tab, label) << block;
        }
    }
}

TEST(FormatBlock, ComponentIdShowsWholeUpToEightCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"dash", " dash"},
        {"bsdutils", " bsdutils"},
        {"coreutils", " coreuti~"},
        {"two words", " two_wor~"},
        {"", " ?"},
    };
    for (const auto& [id, shown] : cases) {
        auto entry = bash();
        entry.id = id;
        EXPECT_EQ(pageViews(formatBlock(entry)).at(0).componentId, shown) << id;
    }
}

TEST(FormatBlock, VersionCutsFromTheFirstBlank) {
    const std::pair<std::string, std::string> cases[] = {
        {"12", " 12 "}, {"2.36", " 2.3"},  {"1 2 3", " 1_2"},
        {"", " n/a"},   {"1.0ID", " 1.0"}, {"ID", " ID,"},
    };
    for (const auto& [version, shown] : cases) {
        auto entry = bash();
        entry.version = version;
        auto block = formatBlock(entry);
        ASSERT_EQ(blockFault(block), "") << block;
        auto view = pageViews(block).at(0);
        EXPECT_EQ(view.version, shown) << block;
        EXPECT_EQ(view.componentId, " bash") << block;
    }
}

// Whatever the sources hold, every block keeps its shape.
TEST(FormatBlock, HostileValuesKeepTheShape) {
    std::string nasty = "Type\nID \r\n\n:\x1a\t\xc3\xa9\x01 Type ID : ";
    std::string longText(500, 'x');
    std::string longWords;
    for (int i = 0; i < 60; ++i)
        longWords += "word ";
    for (const auto& value : {nasty, longText, longWords, std::string(), std::string("  ")}) {
        Entry entry{value, value, value, value, value, value, value, value, value};
        auto block = formatBlock(entry);
        EXPECT_EQ(blockFault(block), "") << block;
        auto view = pageViews(block).at(0);
        EXPECT_TRUE(view.type.starts_with(' ') && view.type.size() >= 2) << block;
        EXPECT_FALSE(view.tab.empty()) << block;
    }
}

TEST(FormatBlock, LongTextsAreCutToTheLine) {
    auto entry = bash();
    entry.description = std::string(200, 'd');
    entry.file = "/" + std::string(200, 'f');
    entry.version = std::string(200, '1');
    entry.current = std::string(100, 'c');
    auto block = formatBlock(entry);
    ASSERT_EQ(blockFault(block), "") << block;
    auto lines = readerLines(block);
    EXPECT_EQ(lines[0].size(), kMaxLine + 1);
    EXPECT_EQ(lines[1].size(), kMaxLine + 1);
    EXPECT_TRUE(lines[1].ends_with("~, Debian-essential bash\n")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("1~ ID bash\n")) << lines[2];
    EXPECT_EQ(lines[4], "Current CSD: " + std::string(31, 'c') + "~\n");
}
