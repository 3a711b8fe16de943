// Snapshots and changes on a root where the real dpkg left packages in
// every state an apt run can leave them in: unpacked, half-configured
// after a failing postinst, triggers pending and awaited; ordinary
// packages beside essential ones, one that changes its architecture and
// one that loses its Essential flag.
#include "dpkg_root.h"
#include "json_lines.h"
#include "syslevel_run.h"

#include <gtest/gtest.h>

#include <map>

using nlohmann::json;

namespace {

// Builds a root with real dpkg packages, runs syslevel on it and compares the JSON it prints with
// expected entries. The fixture installs five packages at their first versions and saves a
// snapshot in before; a test then changes the root and takes either a new snapshot or, with
// --since, the difference from the saved one. Two of the tests share interruptedUpgrade for those
// changes, so names and versions there must match their expected tables. Exit status 0 goes with a
// snapshot, 1 with differences found.
TinyPackage plain(const char* name, const char* version, const char* architecture = "all") {
    return {name, version, false, "", architecture, {}};
}

class States : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DpkgRoot::available())
            GTEST_SKIP() << "dpkg and dpkg-deb are needed";
        // The first test looks up the system's own entry by this NAME.
        system.write("etc/os-release", "NAME=\"Debian GNU/Linux\"\nID=debian\nVERSION_ID=\"12\"\n");
        auto watcher = plain("watcher", "1.0");
        // Files that later arrive below this path trigger watcher; a plain interest also makes the
        // package that brings them wait for it, which gives feeder its triggers-awaited state.
        watcher.triggers = "interest /usr/share/watched";
        auto keeper = plain("keeper", "1.0");
        keeper.essential = true;
        ASSERT_TRUE(
            system.install({watcher, plain("unpacked", "1.0"), plain("archy", "1.0", "amd64"),
                            keeper, plain("ordinary", "1.0")}));
        auto run = runSyslevel({"--json", "--root", system.root()});
        ASSERT_EQ(run.status, 0) << run.err;
        before = system.path("before.json");
        // The temporary stream is closed at the end of this statement, so the snapshot is fully
        // written before a later --since run reads it.
        std::ofstream(before) << run.out;
    }

    // What apt leaves behind when a run is cut short or a script fails.
    void interruptedUpgrade() {
        auto feeder = plain("feeder", "1.0");
        feeder.files = {{"usr/share/watched/file", "x"}};
        // With --no-triggers the trigger that feeder's file sets off stays unprocessed: watcher is
        // left pending and feeder awaiting it.
        ASSERT_TRUE(system.dpkg({"--no-triggers", "-i", system.build(feeder)}));
        // --unpack stops before configuration, so 1.1 replaces 1.0 but is not yet installed.
        ASSERT_TRUE(system.dpkg({"--unpack", system.build(plain("unpacked", "1.1"))}));
        auto failing = plain("failing", "1.0");
        failing.postinst = "exit 1";
        // The failing postinst makes dpkg report an error and leaves the package half-configured,
        // so failure is the expected result here.
        EXPECT_FALSE(system.install({failing}));
        // plain defaults to architecture all without the Essential flag, so archy moves from amd64
        // to all and keeper loses its flag.
        ASSERT_TRUE(system.install(
            {plain("archy", "1.1"), plain("keeper", "1.1"), plain("ordinary", "2.0")}));
    }

    // Keys each JSON line by its package, which must be a string; a later line of the same name
    // replaces the earlier one.
    std::map<std::string, json> byPackage(const std::string& text) {
        std::map<std::string, json> objects;
        for (auto& object : jsonLines(text))
            objects[object["package"].get<std::string>()] = object;
        return objects;
    }

    DpkgRoot system;
    std::string before;
};

} // namespace

TEST_F(States, SnapshotHoldsEveryPackageWithItsState) {
    interruptedUpgrade();
    auto run = runSyslevel({"--json", "--root", system.root()});
    ASSERT_EQ(run.status, 0) << run.err;
    auto objects = byPackage(run.out);
    const std::pair<const char*, const char*> states[] = {
        {"watcher", "install ok triggers-pending"}, {"feeder", "install ok triggers-awaited"},
        {"unpacked", "install ok unpacked"},        {"failing", "install ok half-configured"},
        {"archy", "install ok installed"},          {"ordinary", "install ok installed"},
        {"keeper", "install ok installed"},
    };
    for (auto [package, state] : states) {
        SCOPED_TRACE(package);
        // The map's operator[] would add a null entry for a missing package and the null checks
        // below would then pass, so presence is settled first.
        ASSERT_TRUE(objects.count(package)) << run.out;
        EXPECT_EQ(objects[package]["state"], state);
        EXPECT_TRUE(objects[package]["report"].is_null()) << "no essential package";
        EXPECT_TRUE(objects[package]["tab"].is_null());
        EXPECT_TRUE(objects[package]["date"].is_string()) << "dpkg.log says when it came in";
    }
    EXPECT_EQ(objects["Debian GNU/Linux"]["report"], 1);
    EXPECT_EQ(objects["unpacked"]["version"], "1.1");
    EXPECT_EQ(objects["archy"]["architecture"], "all");
    EXPECT_EQ(objects["archy"]["prior"], "1.0") << "logged under amd64, installed as all";
}

struct Expected {
    const char *change, *from, *to, *toState;
};

TEST_F(States, SinceListsEveryChangeInAnyState) {
    interruptedUpgrade();
    auto run = runSyslevel({"--since", before, "--json", "--root", system.root()});
    EXPECT_EQ(run.status, 1) << run.err;
    auto changes = byPackage(run.out);
    const std::map<std::string, Expected> expected = {
        {"watcher", {"state", "1.0", "1.0", "install ok triggers-pending"}},
        {"feeder", {"new", "null", "1.0", "install ok triggers-awaited"}},
        {"unpacked", {"upgraded", "1.0", "1.1", "install ok unpacked"}},
        {"failing", {"new", "null", "1.0", "install ok half-configured"}},
        {"archy", {"upgraded", "1.0", "1.1", "install ok installed"}},
        {"keeper", {"upgraded", "1.0", "1.1", "install ok installed"}},
        {"ordinary", {"upgraded", "1.0", "2.0", "install ok installed"}},
    };
    // Equal size together with the presence check in the loop rules out extra entries, such as the
    // unchanged Debian GNU/Linux one.
    EXPECT_EQ(changes.size(), expected.size()) << run.out;
    for (auto& [package, want] : expected) {
        SCOPED_TRACE(package);
        ASSERT_TRUE(changes.count(package)) << run.out;
        auto& change = changes[package];
        EXPECT_EQ(change["change"], want.change);
        EXPECT_EQ(text(change["from"]), want.from);
        EXPECT_EQ(text(change["to"]), want.to);
        EXPECT_EQ(change["to_state"], want.toState);
        EXPECT_TRUE(change["date"].is_string()) << "the log has when it came in";
    }
    // Only watcher keeps its version, 1.0 to 1.0, so its change shows in the two states alone.
    EXPECT_EQ(changes["watcher"]["from_state"], "install ok installed");

    auto table = runSyslevel({"--since", before, "--root", system.root()});
    EXPECT_NE(table.out.find(" 1.1 (unpacked) "), std::string::npos) << table.out;
    EXPECT_NE(table.out.find(" 1.0 (triggers-pending) "), std::string::npos) << table.out;
    // Grouped by change: all upgrades first, the state change last.
    EXPECT_LT(table.out.find("upgraded"), table.out.find("new"));
    // rfind gives the last upgraded and find the first new, so this holds only if no upgrade
    // follows a new entry.
    EXPECT_LT(table.out.rfind("upgraded"), table.out.find("new"));
    EXPECT_LT(table.out.rfind("new"), table.out.find("state"));
}

TEST_F(States, InstallingNewPackagesIsAChange) {
    ASSERT_TRUE(system.install({plain("newcomer", "0.1")}));
    auto run = runSyslevel({"--since", before, "--json", "--root", system.root()});
    EXPECT_EQ(run.status, 1) << run.out;
    auto changes = byPackage(run.out);
    // Nothing else changed since SetUp, so the five packages installed there must not appear.
    ASSERT_EQ(changes.size(), 1u) << run.out;
    EXPECT_EQ(changes["newcomer"]["change"], "new");
    EXPECT_TRUE(changes["newcomer"]["date"].is_string());
}
