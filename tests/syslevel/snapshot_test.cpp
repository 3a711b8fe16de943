// Snapshots (syslevel --json) and changes since one (syslevel --since) on
// roots whose dpkg database and log the real dpkg made.
#include "dpkg_root.h"
#include "json_lines.h"
#include "syslevel_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs syslevel on a small Debian root and checks its JSON snapshots, the changes it lists between
// two states, and its answers to unusable input. The Machine fixture installs the first state
// before each test, upgrade() moves it to the second, and snapshot() returns the state at the time
// of the call. There is no way back from an upgrade, so a test that needs the earlier state must
// save its snapshot to a file first. Those files are then handed to --since.
void save(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A Debian 12 root before and after a point-release upgrade: every kind
// of change, an epoch and a pre-release among them.
class Machine : public ::testing::Test {
  protected:
    // Skipping here also skips the test's body, so no test runs against a root without packages.
    void SetUp() override {
        if (!DpkgRoot::available())
            GTEST_SKIP() << "dpkg and dpkg-deb are needed";
        system.write("etc/os-release", "NAME=\"Debian GNU/Linux\"\nID=debian\nVERSION_ID=\"12\"\n"
                                       "VERSION_CODENAME=bookworm\n"
                                       "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        // The file is empty; the kernel level the tests expect, 6.1.0-17-amd64, is the name of its
        // directory.
        system.write("lib/modules/6.1.0-17-amd64/modules.dep", "");
        ASSERT_TRUE(system.install({baseFiles("14"), glibc("libc6", "10", false),
                                    glibc("libc-bin", "10", true), essential("hello", "1.0~rc1"),
                                    essential("epochy", "2.0"), essential("sinking", "3.0"),
                                    essential("gone", "1.0")}));
    }

    // Must run at most once and after SetUp, since it expects the first state. A failed ASSERT
    // leaves only this method, not the calling test, which goes on to its own checks.
    void upgrade() {
        // The directory of the older kernel stays, and the snapshot is expected to name it as the
        // prior level.
        system.write("lib/modules/6.1.0-18-amd64/modules.dep", "");
        // epochy goes from 2.0 to 1:0.9, which is upwards because the epoch outranks the rest;
        // sinking really goes down. fresh appears only in this list, and gone needs the separate
        // removal below, as leaving it out of an install does not remove it.
        ASSERT_TRUE(system.install({baseFiles("15"), glibc("libc6", "14", false),
                                    glibc("libc-bin", "14", true), essential("hello", "1.0"),
                                    essential("epochy", "1:0.9"), essential("sinking", "2.5"),
                                    essential("fresh", "0.1")}));
        ASSERT_TRUE(system.remove("gone"));
    }

    // One number drives two levels: "14" gives the package version 12.4+deb12u14 and the file
    // content 12.14, which is the level the tests expect for the release.
    static TinyPackage baseFiles(const std::string& point) {
        return {"base-files", "12.4+deb12u" + point,
                true,         "",
                "all",        {{"etc/debian_version", "12." + point + "\n"}}};
    }
    // Both packages built from this share the source glibc and one version, so their tab labels
    // can differ only by the package name.
    static TinyPackage glibc(const char* name, const std::string& update, bool essential) {
        return {name, "2.36-9+deb12u" + update, essential, "glibc", "amd64", {}};
    }
    static TinyPackage essential(const char* name, const char* version) {
        return {name, version, true, "", "all", {}};
    }

    ::Run syslevel(std::vector<std::string> args) {
        // The options are a copy, so adding the root here leaves the caller's list as it was.
        args.push_back("--root");
        args.push_back(system.root());
        return runSyslevel(args);
    }

    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. After a failure the output is still returned, and the caller's checks fail
    // on it as well.
    std::string snapshot() {
        auto run = syslevel({"--json"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    // GoogleTest makes a new fixture object for each test, so no test sees another's upgrade.
    DpkgRoot system;
};

} // namespace

TEST_F(Machine, SnapshotHoldsTheFullFacts) {
    upgrade();
    auto objects = jsonLines(snapshot());
    // The release, the kernel and seven packages: the seven first installed, less gone, plus
    // fresh.
    ASSERT_EQ(objects.size(), 9u);
    const std::vector<std::string> keys = {
        "schema", "family",       "kind",     "type",  "package",    "architecture",
        "source", "version",      "upstream", "prior", "prior_date", "description",
        "file",   "component_id", "tab",      "state", "date",       "report"};
    std::set<std::string> tabs, ids;
    for (auto& object : objects) {
        std::vector<std::string> found;
        for (auto& [key, value] : object.items())
            found.push_back(key);
        // Compared as sets, so the order of the keys is free, but a missing or an additional key
        // fails.
        EXPECT_EQ(std::set(found.begin(), found.end()), std::set(keys.begin(), keys.end()));
        EXPECT_EQ(object["schema"], 1);
        EXPECT_EQ(object["family"], "deb");
        // The distance from the vector's start is the index, so the first object must carry report
        // number 1.
        EXPECT_EQ(object["report"], &object - objects.data() + 1);
        tabs.insert(text(object["tab"]));
        ids.insert(text(object["component_id"]));
    }
    // A set drops duplicates, so equal sizes mean that no label occurs twice.
    EXPECT_EQ(tabs.size(), objects.size()) << "tabs repeat";
    EXPECT_EQ(ids.size(), objects.size()) << "component ids repeat";

    auto& release = objects[0];
    EXPECT_EQ(release["kind"], "release");
    EXPECT_EQ(release["type"], "OS");
    EXPECT_EQ(release["package"], "Debian GNU/Linux");
    EXPECT_EQ(release["version"], "12.15");
    EXPECT_EQ(release["prior"], "12.14") << "the point release upgrade leaves its trace";
    EXPECT_TRUE(release["prior_date"].is_string());

    auto& kernel = objects[1];
    EXPECT_EQ(kernel["kind"], "kernel");
    EXPECT_EQ(kernel["version"], "6.1.0-18-amd64");
    EXPECT_EQ(kernel["prior"], "6.1.0-17-amd64");

    // The fixed places below rest on the order of the output: release, kernel, libc6, then the
    // other packages by name.
    auto& libc6 = objects[2];
    EXPECT_EQ(libc6["kind"], "package");
    EXPECT_EQ(libc6["type"], "LC");
    EXPECT_EQ(libc6["package"], "libc6");
    EXPECT_EQ(libc6["architecture"], "amd64");
    EXPECT_EQ(libc6["source"], "glibc");
    EXPECT_EQ(libc6["version"], "2.36-9+deb12u14");
    EXPECT_EQ(libc6["upstream"], "2.36");
    EXPECT_EQ(libc6["prior"], "2.36-9+deb12u10");
    EXPECT_EQ(libc6["description"], "the libc6 test package");
    EXPECT_EQ(libc6["file"], "/var/lib/dpkg/info/libc6.list");
    EXPECT_EQ(libc6["component_id"], "libc6");
    EXPECT_EQ(libc6["tab"], "libc6 2.36") << "packages of one source are told apart";
    EXPECT_EQ(libc6["state"], "install ok installed");
    // The moment the present level came in is also the moment the prior one ended, so an upgraded
    // package has one date for both.
    EXPECT_EQ(libc6["date"], libc6["prior_date"]);
    EXPECT_TRUE(release["state"].is_null());
    EXPECT_EQ(objects[7]["package"], "libc-bin");
    EXPECT_EQ(objects[7]["tab"], "libc-bin 2.36");

    // The form is "YYYY-MM-DD hh:mm:ss": 10 characters, a blank at index 10 and 8 more make 19.
    auto date = text(libc6["prior_date"]);
    EXPECT_EQ(date.size(), 19u) << date;
    EXPECT_EQ(date[4], '-');
    EXPECT_EQ(date[10], ' ');
    EXPECT_EQ(objects[3]["package"], "base-files");
    // The upgrade of base-files brings the new debian_version, so the release takes the date of
    // its prior level from there.
    EXPECT_EQ(objects[3]["prior_date"], release["prior_date"]);
    EXPECT_EQ(objects[4]["package"], "epochy");
    EXPECT_EQ(objects[4]["version"], "1:0.9");
    // The upstream level drops the epoch, as it drops the Debian revision in 2.36-9+deb12u14
    // above.
    EXPECT_EQ(objects[4]["upstream"], "0.9");
    EXPECT_EQ(objects[5]["package"], "fresh");
    // Installed once and never upgraded, so there is no earlier level and no date for one.
    EXPECT_TRUE(objects[5]["prior"].is_null());
    EXPECT_TRUE(objects[5]["prior_date"].is_null());

    // The report says the same of the release's page.
    auto report = syslevel({}).out;
    EXPECT_NE(report.find("Current CSD: 12.15\nPrior CSD: 12.14\n"), std::string::npos) << report;
}

// A missing level is written as the word null, which is how text() renders a JSON null in the
// comparison below.
struct Expected {
    const char *change, *package, *from, *to;
};

TEST_F(Machine, SinceListsEachChangeByDebiansOrder) {
    auto before = system.path("before.json");
    // Has to come before the upgrade; a snapshot taken later would show no change.
    save(before, snapshot());
    upgrade();

    auto run = syslevel({"--since", before, "--json"});
    // The tests here expect status 1 for changes found, 0 for none and 2 for trouble.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    // Removed packages stand behind all others. 1.0~rc1 to 1.0 is an upgrade because a tilde sorts
    // before the end of a version, and 2.0 to 1:0.9 because of the epoch; a plain text comparison
    // would get both wrong.
    const Expected expected[] = {
        {"upgraded", "Debian GNU/Linux", "12.14", "12.15"},
        {"upgraded", "Linux", "6.1.0-17-amd64", "6.1.0-18-amd64"},
        {"upgraded", "libc6", "2.36-9+deb12u10", "2.36-9+deb12u14"},
        {"upgraded", "base-files", "12.4+deb12u14", "12.4+deb12u15"},
        {"upgraded", "epochy", "2.0", "1:0.9"},
        {"new", "fresh", "null", "0.1"},
        {"upgraded", "hello", "1.0~rc1", "1.0"},
        {"upgraded", "libc-bin", "2.36-9+deb12u10", "2.36-9+deb12u14"},
        {"downgraded", "sinking", "3.0", "2.5"},
        {"removed", "gone", "1.0", "null"},
    };
    auto changes = jsonLines(run.out);
    ASSERT_EQ(changes.size(), std::size(expected)) << run.out;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].dump());
        EXPECT_EQ(changes[i]["change"], expected[i].change);
        EXPECT_EQ(changes[i]["package"], expected[i].package);
        EXPECT_EQ(text(changes[i]["from"]), expected[i].from);
        EXPECT_EQ(text(changes[i]["to"]), expected[i].to);
    }
    EXPECT_EQ(changes[2]["source"], "glibc");
    EXPECT_EQ(changes[2]["kind"], "package");
    EXPECT_EQ(changes[0]["kind"], "release");
    EXPECT_TRUE(changes[3]["date"].is_string());
    // A removed package is no longer in the later state and is expected to carry no date.
    EXPECT_TRUE(changes[9]["date"].is_null());

    auto table = syslevel({"--since", before});
    EXPECT_EQ(table.status, 1);
    EXPECT_TRUE(table.out.starts_with("CHANGE      PACKAGE")) << table.out;
    // The line end in front ties the match to the start of a row, and the blanks fix the column
    // widths.
    EXPECT_NE(table.out.find("\nupgraded    epochy            2.0 "), std::string::npos)
        << table.out;
    // One heading and ten changes.
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 11);
}

// Two saved snapshots are compared without reading any system; the later
// one may come on standard input, as from ssh.
TEST_F(Machine, TwoSnapshotsAndStandardInput) {
    auto before = system.path("before.json"), after = system.path("after.json");
    save(before, snapshot());
    upgrade();
    save(after, snapshot());

    // The system is still in its upgraded state, so this must give the same list as the file saved
    // from it a moment ago.
    auto fromSystem = syslevel({"--since", before, "--json"});
    auto fromFiles = runSyslevel({"--since", before, after, "--json"});
    EXPECT_EQ(fromFiles.status, 1);
    EXPECT_EQ(fromFiles.out, fromSystem.out);
    // The options stand in another order than above, and "-" takes the later snapshot from
    // standard input.
    auto fromInput = runSyslevel({"--json", "--since", before, "-"}, {.input = slurp(after)});
    EXPECT_EQ(fromInput.status, 1);
    EXPECT_EQ(fromInput.out, fromSystem.out);

    auto same = runSyslevel({"--since", after, after});
    EXPECT_EQ(same.status, 0);
    // Without changes not even the table's heading is printed.
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.err, "");
    auto unchanged = syslevel({"--since", after});
    EXPECT_EQ(unchanged.status, 0) << unchanged.err;
    EXPECT_EQ(unchanged.out, "");
}

// A narrow terminal gets a narrower table: the source and date give way,
// then the package name is cut behind a mark; levels stay whole, so that
// no cut level reads as another.
TEST_F(Machine, TheTableFitsTheWidth) {
    auto before = system.path("before.json");
    save(before, snapshot());
    upgrade();
    // fits is false where the uncut levels may need more room than the width allows; such a case
    // checks only that the rows and levels are complete.
    struct Case {
        int width;
        bool fits;
    };
    for (auto [width, fits] : {Case{200, true}, Case{60, true}, Case{40, false}}) {
        SCOPED_TRACE(width);
        // Called directly, since the fixture's syslevel() has no way to pass an environment.
        auto run = runSyslevel({"--since", before, "--root", system.root()},
                               {.environment = {"COLUMNS=" + std::to_string(width)}});
        EXPECT_EQ(run.status, 1);
        std::size_t at = 0, lines = 0;
        while (at < run.out.size()) {
            auto end = run.out.find('\n', at);
            auto line = run.out.substr(at, end - at);
            std::size_t characters = 0;
            // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and
            // are passed over, so a character of three bytes counts once.
            for (unsigned char c : line)
                characters += (c & 0xC0) != 0x80;
            if (fits) {
                EXPECT_LE(characters, static_cast<std::size_t>(width)) << line;
            }
            at = end + 1;
            ++lines;
        }
        EXPECT_EQ(lines, 11u);
        // The blank behind two of the levels shows that the level ends there, with no mark of a
        // cut attached.
        for (auto level : {"2.36-9+deb12u10 ", "2.36-9+deb12u14", "1.0~rc1 ", "1:0.9"})
            EXPECT_NE(run.out.find(level), std::string::npos) << level << " in\n" << run.out;
    }
}

// name serves as the trace and as the file's name; why is the message expected behind the path.
// text is a string, not a literal, because some cases are built up to many megabytes.
struct ForeignCase {
    const char* name;
    std::string text;
    const char* why;
};

TEST_F(Machine, ForeignSnapshotsAreTroubleInOneLine) {
    // The 64 MiB of brackets must be refused for their length, before nesting matters, while 1000
    // brackets stay below the limit and are refused as nested. In bad-kind the first line is good,
    // which shows that lines are counted, and the escape character must come out as "?" so that it
    // cannot act on a terminal.
    const ForeignCase cases[] = {
        {"text", "hello\n", "line 1: not JSON: not a syslevel snapshot"},
        {"other-json", "{\"a\":1}\n", "line 1: no \"schema\": not a syslevel snapshot"},
        {"changes", "{\"change\":\"new\",\"package\":\"x\",\"from\":null,\"to\":\"1\"}\n",
         "line 1: a list of changes, not a snapshot"},
        {"schema-2", "{\"schema\":2,\"kind\":\"package\",\"package\":\"x\"}\n",
         "line 1: schema 2, not 1"},
        {"bad-kind",
         "{\"schema\":1,\"kind\":\"package\",\"package\":\"x\"}\n"
         "{\"schema\":1,\"kind\":\"\\u001b[2J\",\"package\":\"x\"}\n",
         "line 2: kind \"?[2J\" is none of release, kernel, package"},
        {"bad-version", "{\"schema\":1,\"kind\":\"package\",\"package\":\"x\",\"version\":3}\n",
         "line 1: \"version\" is not a text"},
        {"empty", "", "no component: not a syslevel snapshot"},
        {"brackets", std::string(64 << 20, '['),
         "line 1: longer than 1 MiB: not a syslevel snapshot"},
        {"nested",
         "{\"schema\":1,\"kind\":\"package\",\"package\":" + std::string(1000, '[') + "\n",
         "line 1: nested JSON: not a syslevel snapshot"},
        {"long-name",
         "{\"schema\":1,\"kind\":\"package\",\"package\":\"" + std::string(10 << 20, 'x') + "\"}\n",
         "line 1: longer than 1 MiB: not a syslevel snapshot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = system.path(c.name);
        save(path, c.text);
        auto run = syslevel({"--since", path});
        EXPECT_EQ(run.status, 2);
        // Nothing may be printed as a result, so trouble cannot be taken for a list of changes.
        EXPECT_EQ(run.out, "");
        // The whole error output is compared, so a second line or a further message fails the
        // case.
        EXPECT_EQ(run.err, "syslevel: " + path + ": " + c.why + "\n");
    }
    auto missing = syslevel({"--since", system.path("missing")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "syslevel: " + system.path("missing") + ": No such file or directory\n");
    // A directory can be opened but not read as a file, so it needs an error of its own beside the
    // missing file.
    auto directory = syslevel({"--since", system.path("debs")});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "syslevel: " + system.path("debs") + ": Is a directory\n");
}
