// The pure parts behind snapshots and changes: matching components, the
// kinds of change, distinct tabs, and texts made safe for a terminal and
// for JSON.
#include "snapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace syslevel;

namespace {

Component package(std::string name, std::string architecture, std::string version,
                  std::string_view family = "deb") {
    Component component;
    component.kind = "package";
    component.package = std::move(name);
    component.architecture = std::move(architecture);
    component.version = std::move(version);
    component.family = familyNamed(family);
    return component;
}

} // namespace

TEST(Changes, MatchedByArchitectureThenByNameAlone) {
    // libfoo is here in two architectures, and the later list has them in reverse order, so a
    // match by position or by name alone would pair the wrong ones.
    std::vector<Component> before{
        package("libfoo", "amd64", "1.0"), package("libfoo", "i386", "1.0"),
        package("tzdata", "all", "2024a-0+deb12u1"), package("oddity", "amd64", "1.0")};
    std::vector<Component> after{
        package("libfoo", "i386", "1.1"), package("libfoo", "amd64", "1.0"),
        package("tzdata", "amd64", "2025b-0+deb12u1"), package("oddity", "amd64", "not a version")};
    auto changes = changesBetween(before, after);
    // Four pairs give three changes: libfoo on amd64 stays at 1.0 and is left out.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].change, "upgraded");
    EXPECT_EQ(changes[0].after->architecture, "i386");
    EXPECT_EQ(changes[1].change, "upgraded"); // Architecture: all became amd64
    EXPECT_EQ(changes[1].before->version, "2024a-0+deb12u1");
    EXPECT_EQ(changes[2].change, "changed"); // no version dpkg can order
    // The line is parsed again instead of being compared as text, so the order of its keys does
    // not matter, but it has to be valid JSON.
    auto line = nlohmann::json::parse(changeLine(changes[2]));
    EXPECT_EQ(line["from"], "1.0");
    EXPECT_EQ(line["to"], "not a version");
}

TEST(Changes, EqualByDebiansRulesIsNoChange) {
    // A missing Debian revision counts as 0, so 1.0 and 1.0-0 are equal although the texts differ.
    EXPECT_TRUE(
        changesBetween({package("a", "amd64", "1.0")}, {package("a", "amd64", "1.0-0")}).empty());
}

// Each pair is ordered by the rules of the family both snapshots are of:
// the same two levels are an upgrade on one system, a downgrade on another.
TEST(Changes, OrderedByTheFamilysOwnRules) {
    // Each side has its own family, so a case can also pair two different families or leave one
    // empty.
    struct Case {
        const char *from, *to, *beforeFamily, *afterFamily, *change;
    };
    // For rpm a tilde sorts before the end of the text, so 1.0~rc1 is older than 1.0, and a caret
    // sorts after it but below 1.0.1. For pacman letters directly after the number make a version
    // older, so 1.0a and 1.0rc1 both come before 1.0. An epoch outweighs the rest: 1:0.9 is newer
    // than 2.0.
    const Case cases[] = {
        {"1.0~rc1-1", "1.0-1", "rpm", "rpm", "upgraded"},
        {"1.0~rc1-1", "1.0-1", "pacman", "pacman", "downgraded"},
        {"1.0~rc1-1", "1.0-1", "deb", "deb", "upgraded"},
        {"1.0-1", "1.0a-1", "rpm", "rpm", "upgraded"},
        {"1.0-1", "1.0a-1", "pacman", "pacman", "downgraded"},
        {"1.0rc1-1", "1.0-1", "rpm", "rpm", "downgraded"},
        {"1.0rc1-1", "1.0-1", "pacman", "pacman", "upgraded"},
        {"1.0-1", "1.0^git1-1", "rpm", "rpm", "upgraded"},
        {"1.0^git1-1", "1.0.1-1", "rpm", "rpm", "upgraded"},
        {"2.0-1", "1:0.9-1", "rpm", "rpm", "upgraded"},
        {"2.0-1", "1:0.9-1", "pacman", "pacman", "upgraded"},
        // A snapshot of a system without a package database takes the
        // other one's family.
        {"1.0-1", "1.0a-1", "", "pacman", "downgraded"},
        {"1.0a-1", "1.0-1", "pacman", "", "upgraded"},
        // Different families: no order is right for both.
        {"1.0-1", "1.1-1", "deb", "rpm", "changed"},
        {"1.0-1", "1.1-1", "rpm", "pacman", "changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.beforeFamily + " -> " + c.to + " " +
                     c.afterFamily);
        auto changes = changesBetween({package("p", "x86_64", c.from, c.beforeFamily)},
                                      {package("p", "x86_64", c.to, c.afterFamily)});
        // This has to stop the test on failure, because the next line reads the first change.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].change, c.change);
    }
    // Equal by the family's rules is no change: an epoch of 0 is none.
    for (auto family : {"rpm", "pacman"})
        EXPECT_TRUE(changesBetween({package("p", "x86_64", "0:1.0-1", family)},
                                   {package("p", "x86_64", "1.0-1", family)})
                        .empty())
            << family;
}

TEST(Changes, DifferentFamiliesAreNamedOnce) {
    std::vector<Component> deb{package("bash", "amd64", "5.2.15-2+b2", "deb")};
    std::vector<Component> rpm{package("bash", "x86_64", "5.2.26-1.fc39", "rpm")};
    // An empty family stands for no package database; the kernel is the component such a snapshot
    // still has.
    std::vector<Component> none{package("Linux", "", "6.1.0-18-amd64", "")};
    EXPECT_EQ(familyMismatch(deb, rpm),
              "the snapshots are of deb and rpm systems, whose levels are not ordered alike: "
              "each that differs is \"changed\"");
    EXPECT_EQ(familyMismatch(rpm, rpm), "");
    // An empty family conflicts with none, so there is nothing to warn of.
    EXPECT_EQ(familyMismatch(none, rpm), "");
    auto changes = changesBetween(deb, rpm);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].change, "changed");
}

// Snapshots written before families were named are Debian's; null is a
// system without any of the package databases.
TEST(Changes, FamilyOfASnapshot) {
    auto snapshot = readSnapshot(
        "{\"schema\":1,\"kind\":\"package\",\"package\":\"a\",\"version\":\"1\"}\n"
        "{\"schema\":1,\"family\":null,\"kind\":\"kernel\",\"package\":\"Linux\"}\n"
        "{\"schema\":1,\"family\":\"pacman\",\"kind\":\"package\",\"package\":\"b\"}\n");
    ASSERT_EQ(snapshot.error, "");
    ASSERT_EQ(snapshot.components.size(), 3u);
    EXPECT_EQ(snapshot.components[0].family, Family::Deb);
    EXPECT_EQ(snapshot.components[1].family, std::nullopt);
    EXPECT_EQ(snapshot.components[2].family, Family::Pacman);
    for (auto [line, why] :
         {std::pair{"{\"schema\":1,\"family\":\"apk\",\"kind\":\"package\",\"package\":\"a\"}",
                    "line 1: family \"apk\" is none of deb, rpm, pacman"},
          {"{\"schema\":1,\"family\":7,\"kind\":\"package\",\"package\":\"a\"}",
           "line 1: \"family\" is not a text"}})
        EXPECT_EQ(readSnapshot(line).error, why);
}

TEST(Tabs, SharedSourcesNameTheirPackagesAndRepeatsAreNumbered) {
    // The tag is made from the source, so the three entries of foo all start out as "foo 1.0" and
    // have to be told apart.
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
    // The entries are changed in place, so the tabs are read only after this call.
    distinctTabs(entries);
    std::vector<std::string> tabs;
    for (auto& e : entries)
        tabs.push_back(tabOf(e));
    // Naming the package separates foo-bin from libfoo, but both architectures of libfoo still
    // collide, so the second gets a 2. bar shares its source with no other entry and keeps its
    // tag.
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
        {"rlo\u202Egnp.exe", "rlo?gnp.exe", "\"rlo\\u202egnp.exe\""}, // bidirectional controls
        {"iso\u2067x\u2069", "iso?x?", "\"iso\\u2067x\\u2069\""},
        {"mark\u200F\u061C", "mark??", "\"mark\\u200f\\u061c\""},
        {"dash\u2010", "dash\u2010", "\"dash\u2010\""},    // a neighbour that is no control
        {"line\nend\t", "line?end?", "\"line\\nend\\t\""}, // short escapes, as JSON has them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(messageText(c.text), c.message);
        EXPECT_EQ(jsonString(c.text), c.json);
        EXPECT_FALSE(nlohmann::json::parse(c.json, nullptr, false).is_discarded());
    }
}

// A snapshot of the older form held the report's components alone: against
// it only the other side's report components are compared, so that the
// packages it never held do not all read as new.
TEST(Changes, AnOlderSnapshotMeetsTheReportAlone) {
    auto older = readSnapshot("{\"schema\":1,\"kind\":\"package\",\"package\":\"bash\","
                              "\"version\":\"5.2-1\"}\n");
    auto newer = readSnapshot(
        "{\"schema\":1,\"kind\":\"package\",\"package\":\"bash\",\"version\":\"5.2-2\","
        "\"report\":2}\n"
        "{\"schema\":1,\"kind\":\"package\",\"package\":\"vim\",\"version\":\"9.0\","
        "\"report\":null}\n");
    ASSERT_EQ(older.error, "");
    ASSERT_EQ(newer.error, "");
    auto changes = changesBetween(older.components, newer.components);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].change, "upgraded");
    auto back = changesBetween(newer.components, older.components);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].change, "downgraded");
    // Two snapshots of the newer form compare every package.
    auto gone = readSnapshot("{\"schema\":1,\"kind\":\"package\",\"package\":\"bash\","
                             "\"version\":\"5.2-2\",\"report\":2}\n");
    EXPECT_EQ(changesBetween(newer.components, gone.components).size(), 1u);
    EXPECT_EQ(readSnapshot("{\"schema\":1,\"kind\":\"package\",\"package\":\"a\",\"report\":\"x\"}")
                  .error,
              "line 1: \"report\" is no block number");
}
