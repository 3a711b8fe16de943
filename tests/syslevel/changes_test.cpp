// The pure parts behind snapshots and changes: matching components, the
// kinds of change, distinct tabs, and texts made safe for a terminal and
// for JSON.
#include "snapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace syslevel;

namespace {

Component package(std::string name, std::string architecture, std::string version) {
    return {"package", std::move(name), std::move(architecture), "", std::move(version), "", ""};
}

} // namespace

TEST(Changes, MatchedByArchitectureThenByNameAlone) {
    std::vector<Component> before{
        package("libfoo", "amd64", "1.0"), package("libfoo", "i386", "1.0"),
        package("tzdata", "all", "2024a-0+deb12u1"), package("oddity", "amd64", "1.0")};
    std::vector<Component> after{
        package("libfoo", "i386", "1.1"), package("libfoo", "amd64", "1.0"),
        package("tzdata", "amd64", "2025b-0+deb12u1"), package("oddity", "amd64", "not a version")};
    auto changes = changesBetween(before, after);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].change, "upgraded");
    EXPECT_EQ(changes[0].after->architecture, "i386");
    EXPECT_EQ(changes[1].change, "upgraded"); // Architecture: all became amd64
    EXPECT_EQ(changes[1].before->version, "2024a-0+deb12u1");
    EXPECT_EQ(changes[2].change, "changed"); // no version dpkg can order
    auto line = nlohmann::json::parse(changeLine(changes[2]));
    EXPECT_EQ(line["from"], "1.0");
    EXPECT_EQ(line["to"], "not a version");
}

TEST(Changes, EqualByDebiansRulesIsNoChange) {
    EXPECT_TRUE(
        changesBetween({package("a", "amd64", "1.0")}, {package("a", "amd64", "1.0-0")}).empty());
}

TEST(Tabs, SharedSourcesNameTheirPackagesAndRepeatsAreNumbered) {
    auto entry = [](std::string name, std::string architecture, std::string source) {
        Entry e;
        e.package = name;
        e.architecture = architecture;
        e.source = source;
        e.upstream = "1.0";
        e.tag = source + " 1.0";
        return e;
    };
    std::vector<Entry> entries{entry("libfoo", "amd64", "foo"), entry("libfoo", "i386", "foo"),
                               entry("foo-bin", "amd64", "foo"), entry("bar", "amd64", "bar")};
    distinctTabs(entries);
    std::vector<std::string> tabs;
    for (auto& e : entries)
        tabs.push_back(tabOf(e));
    EXPECT_EQ(tabs,
              (std::vector<std::string>{"libfoo 1.0", "libfoo 1.0 2", "foo-bin 1.0", "bar 1.0"}));
}

TEST(SafeTexts, ControlCharactersAndStrayBytes) {
    struct Case {
        std::string text, message, json;
    };
    const Case cases[] = {
        {"plain é", "plain é", "\"plain é\""},
        {"\x1b]0;T\x07", "?]0;T?", "\"\\u001b]0;T\\u0007\""},
        {"del\x7f", "del?", "\"del\\u007f\""},
        {"csi\xc2\x9b", "csi?", "\"csi\\u009b\""},            // a C1 control
        {"stray\xff", "stray?", "\"stray\\ufffd\""},          // no UTF-8
        {"long\xc0\x9b", "long??", "\"long\\ufffd\\ufffd\""}, // an overlong form
        {"half\xe2\x82", "half??", "\"half\\ufffd\\ufffd\""},
        {"q\"b\\", "q\"b\\", "\"q\\\"b\\\\\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(messageText(c.text), c.message);
        EXPECT_EQ(jsonString(c.text), c.json);
        EXPECT_FALSE(nlohmann::json::parse(c.json, nullptr, false).is_discarded());
    }
}
