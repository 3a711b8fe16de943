// Snapshots and changes on the rpm and pacman roots that the real tools
// made (tests/syslevel/families/make_roots.sh): the full facts of each
// component, and what changed from the roots as they were before their
// upgrades, ordered by each family's own rules.
#include "code_page_437.h"
#include "json_lines.h"
#include "page_view.h"
#include "syslevel_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kRoots = FAMILY_ROOTS;

std::vector<json> snapshotOf(const std::string& root) {
    auto run = runSyslevel({"--json", "--root", (kRoots / root).string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return jsonLines(run.out);
}

const json& named(const std::vector<json>& objects, const std::string& package) {
    static const json none;
    for (auto& object : objects)
        if (object["package"] == package)
            return object;
    return none;
}

// A directory of the test's own for snapshot files, removed after it.
struct Scratch {
    fs::path dir =
        fs::temp_directory_path() / ("syslevel-family-snapshot-" + std::to_string(getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string save(const std::string& name, const std::string& text) {
        auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

} // namespace

// The same keys as on Debian, each filled from the family's database: the
// page's id and tab as the report shows them, in the report's order.
TEST(FamilySnapshot, FullFactsOnEveryRoot) {
    const std::set<std::string> keys = {
        "schema", "family",       "kind",     "type",  "package",    "architecture",
        "source", "version",      "upstream", "prior", "prior_date", "description",
        "file",   "component_id", "tab",      "state", "date",       "report"};
    const std::pair<const char*, const char*> roots[] = {
        {"rpm", "rpm"}, {"dnf", "rpm"}, {"zypper", "rpm"}, {"pacman", "pacman"}};
    for (auto [root, family] : roots) {
        SCOPED_TRACE(root);
        auto objects = snapshotOf(root);
        auto report = runSyslevel({"--root", (kRoots / root).string()});
        auto views = pageViews(report.out);
        ASSERT_GE(objects.size(), views.size());
        for (std::size_t i = views.size(); i < objects.size(); ++i) {
            SCOPED_TRACE(objects[i].dump());
            EXPECT_TRUE(objects[i]["report"].is_null());
            EXPECT_TRUE(objects[i]["tab"].is_null());
            EXPECT_EQ(objects[i]["kind"], "package");
            EXPECT_EQ(objects[i]["state"], "installed");
        }
        objects.resize(views.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            auto& object = objects[i];
            SCOPED_TRACE(object.dump());
            std::set<std::string> found;
            for (auto& [key, value] : object.items())
                found.insert(key);
            EXPECT_EQ(found, keys);
            EXPECT_EQ(object["schema"], 1);
            EXPECT_EQ(object["family"], family);
            EXPECT_TRUE(object["package"].is_string());
            EXPECT_TRUE(object["version"].is_string());
            auto id = views[i].componentId;
            if (id.starts_with(' '))
                id.erase(0, 1);
            EXPECT_EQ(text(object["component_id"]), cp437::toUtf8(id));
            EXPECT_EQ(text(object["tab"]), cp437::toUtf8(views[i].tab));
            if (object["kind"] == "package") {
                EXPECT_TRUE(object["architecture"].is_string());
                EXPECT_TRUE(object["upstream"].is_string());
            }
            EXPECT_EQ(object["kind"] == "kernel", object["type"] == "KN");
        }
    }
}

// Every package pacman keeps in its local database, once each.
TEST(FamilySnapshot, EveryPacmanPackage) {
    std::set<std::string> folders, packages;
    for (auto& entry : fs::directory_iterator(kRoots / "pacman/var/lib/pacman/local"))
        if (entry.is_directory())
            folders.insert(entry.path().filename().string());
    for (auto& object : snapshotOf("pacman")) {
        if (object["kind"] == "package") {
            EXPECT_TRUE(
                packages.insert(text(object["package"]) + "-" + text(object["version"])).second)
                << object.dump();
        }
    }
    EXPECT_EQ(packages, folders);
}

TEST(FamilySnapshot, PackagesKernelAndDates) {
    auto dnf = snapshotOf("dnf");
    auto& glibc = named(dnf, "glibc");
    EXPECT_EQ(glibc["kind"], "package");
    EXPECT_EQ(glibc["type"], "LC");
    EXPECT_EQ(glibc["architecture"], "x86_64");
    EXPECT_EQ(glibc["source"], "glibc");
    EXPECT_EQ(glibc["version"], "2.38-16.fc39");
    EXPECT_EQ(glibc["upstream"], "2.38");
    EXPECT_EQ(glibc["prior"], "2.38-14.fc39");
    EXPECT_EQ(glibc["description"], "The GNU libc libraries");
    EXPECT_EQ(glibc["file"], "/usr/lib/sysimage/rpm/rpmdb.sqlite");
    // dnf's history keeps the time in UTC.
    auto date = text(glibc["prior_date"]);
    ASSERT_EQ(date.size(), 19u) << date;
    EXPECT_EQ(date[10], ' ');

    // The kernel is "Linux" as on every system; its package describes it.
    auto rpm = snapshotOf("rpm");
    auto& kernel = named(rpm, "Linux");
    EXPECT_EQ(kernel["kind"], "kernel");
    EXPECT_EQ(kernel["version"], "6.6.13-200.fc39");
    EXPECT_EQ(kernel["upstream"], "6.6.13");
    EXPECT_EQ(kernel["prior"], "6.6.9-200.fc39");
    EXPECT_EQ(kernel["description"], "kernel-core");
    EXPECT_EQ(kernel["architecture"], "x86_64");
    // Installed side by side: no log dates the change.
    EXPECT_TRUE(kernel["prior_date"].is_null());
    EXPECT_EQ(named(rpm, "xorg-x11-server-Xorg")["version"], "1:21.1.11-1.fc39");
    EXPECT_EQ(named(rpm, "xorg-x11-server-Xorg")["upstream"], "21.1.11");
    EXPECT_EQ(named(rpm, "fedora-release")["architecture"], "noarch");

    auto pacman = snapshotOf("pacman");
    auto& linux = named(pacman, "Linux");
    EXPECT_EQ(linux["kind"], "kernel");
    EXPECT_EQ(linux["source"], "linux");
    EXPECT_EQ(linux["prior"], "6.7.3.arch1-1");
    auto& arch = named(pacman, "glibc");
    EXPECT_EQ(arch["prior"], "2.38-7");
    // pacman.log's own time, with its offset.
    auto logged = text(arch["prior_date"]);
    EXPECT_EQ(logged.size(), 24u) << logged;
    EXPECT_EQ(logged[10], 'T');
    // Reinstalled: no prior level, and so no date.
    EXPECT_TRUE(named(pacman, "bash")["prior"].is_null());
    EXPECT_TRUE(named(pacman, "bash")["prior_date"].is_null());
    // An install has no prior level, but the log says when it came in.
    EXPECT_TRUE(named(pacman, "systemd")["prior"].is_null());
    EXPECT_TRUE(named(pacman, "systemd")["date"].is_string());
}

namespace {

struct Expected {
    const char *change, *from, *to;
};

// The changes from the root before its upgrade to the root after, by
// package; the table's lines are as many.
std::map<std::string, json> changesSince(const std::string& root, Scratch& scratch) {
    auto before = runSyslevel({"--json", "--root", (kRoots / (root + "-before")).string()});
    EXPECT_EQ(before.status, 0) << before.err;
    auto path = scratch.save(root + ".json", before.out);
    auto run = runSyslevel({"--since", path, "--json", "--root", (kRoots / root).string()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    std::map<std::string, json> changes;
    for (auto& change : jsonLines(run.out))
        changes[text(change["package"])] = change;
    auto table = runSyslevel({"--since", path, "--root", (kRoots / root).string()});
    EXPECT_EQ(table.status, 1);
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), changes.size() + 1);
    return changes;
}

void expectChanges(const std::map<std::string, json>& changes,
                   const std::map<std::string, Expected>& expected) {
    EXPECT_EQ(changes.size(), expected.size());
    for (auto& [package, want] : expected) {
        SCOPED_TRACE(package);
        auto it = changes.find(package);
        ASSERT_NE(it, changes.end());
        EXPECT_EQ(it->second["change"], want.change);
        EXPECT_EQ(text(it->second["from"]), want.from);
        EXPECT_EQ(text(it->second["to"]), want.to);
    }
}

} // namespace

// rpm -U and rpm -e on a Fedora root: a tilde is below the end, a letter
// above it, a caret above it but below the next version (where dpkg has
// it above), an epoch above any version.
TEST(FamilySince, RpmOrdersByRpmsRules) {
    Scratch scratch;
    auto changes = changesSince("rpm", scratch);
    expectChanges(changes, {
                               {"Linux", {"upgraded", "6.6.9-200.fc39", "6.6.13-200.fc39"}},
                               {"glibc", {"upgraded", "2.38-14.fc39", "2.38-16.fc39"}},
                               {"systemd", {"upgraded", "254.7-1.fc39", "254.10-1.fc39"}},
                               {"bash", {"upgraded", "1.0-1.fc39", "5.2.26-1.fc39"}},
                               {"tilde", {"upgraded", "1.0~rc1-1", "1.0-1"}},
                               {"letter", {"upgraded", "1.0-1", "1.0a-1"}},
                               {"rc", {"downgraded", "1.0rc1-1", "1.0-1"}},
                               {"caret", {"upgraded", "1.0^git1-1", "1.0.1-1"}},
                               {"epochy", {"upgraded", "2.0-1", "1:0.9-1"}},
                               {"sinking", {"downgraded", "3.0-1", "2.5-1"}},
                               {"fresh", {"new", "null", "0.1-1"}},
                               {"gone", {"removed", "1.0-1", "null"}},
                               {"kernel-core", {"new", "null", "6.6.13-200.fc39"}},
                           });
    EXPECT_EQ(changes["Linux"]["kind"], "kernel");
}

// pacman -U and -R on an Arch root: the same levels in pacman's order, and
// each verdict the one pacman wrote in its log for that change.
TEST(FamilySince, PacmanOrdersByPacmansRules) {
    Scratch scratch;
    auto changes = changesSince("pacman", scratch);
    expectChanges(changes, {
                               {"Linux", {"upgraded", "6.7.3.arch1-1", "6.7.4.arch1-1"}},
                               {"glibc", {"upgraded", "2.38-7", "2.39-1"}},
                               {"tilde", {"downgraded", "1.0~rc1-1", "1.0-1"}},
                               {"letter", {"downgraded", "1.0-1", "1.0a-1"}},
                               {"rc", {"upgraded", "1.0rc1-1", "1.0-1"}},
                               {"epochy", {"upgraded", "2.0-1", "1:0.9-1"}},
                               {"sinking", {"downgraded", "3.0-1", "2.5-1"}},
                               {"fresh", {"new", "null", "0.1-1"}},
                               {"gone", {"removed", "1.0-1", "null"}},
                               {"linux", {"upgraded", "6.7.3.arch1-1", "6.7.4.arch1-1"}},
                           });
    auto log = slurp(kRoots / "pacman/var/log/pacman.log");
    for (auto& [package, change] : changes) {
        if (change["kind"] != "package" ||
            (change["change"] != "upgraded" && change["change"] != "downgraded"))
            continue;
        auto line = "[ALPM] " + text(change["change"]) + " " + package + " (" +
                    text(change["from"]) + " -> " + text(change["to"]) + ")";
        EXPECT_NE(log.find(line), std::string::npos) << line;
        EXPECT_TRUE(change["date"].is_string()) << package;
    }
}

// A snapshot of an rpm system against a pacman one: one line says their
// levels are not ordered alike, and every level that differs is "changed".
TEST(FamilySince, DifferentFamiliesAreChanged) {
    Scratch scratch;
    auto rpm =
        scratch.save("rpm.json", runSyslevel({"--json", "--root", (kRoots / "rpm").string()}).out);
    auto pacman = scratch.save("pacman.json",
                               runSyslevel({"--json", "--root", (kRoots / "pacman").string()}).out);
    auto run = runSyslevel({"--since", rpm, pacman, "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "syslevel: the snapshots are of rpm and pacman systems, whose levels are "
                       "not ordered alike: each that differs is \"changed\"\n");
    std::set<std::string> kinds;
    for (auto& change : jsonLines(run.out)) {
        kinds.insert(text(change["change"]));
        if (change["package"] == "glibc") {
            EXPECT_EQ(change["from"], "2.38-16.fc39");
            EXPECT_EQ(change["to"], "2.39-1");
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"changed", "new", "removed"}));
    // The same family is ordered: Fedora by rpm against Fedora by dnf.
    auto dnf =
        scratch.save("dnf.json", runSyslevel({"--json", "--root", (kRoots / "dnf").string()}).out);
    auto same = runSyslevel({"--since", dnf, rpm, "--json"});
    EXPECT_EQ(same.err, "");
    EXPECT_NE(same.out.find("{\"change\":\"upgraded\",\"package\":\"Linux\""), std::string::npos)
        << same.out;
}

// The family is that of the database found, also one of a backend that is
// not read; without any database there is none, and Debian's rules order
// the release, the kernel and the C library as before.
TEST(FamilySnapshot, FamilyOfTheDatabaseFound) {
    Scratch scratch;
    auto root = scratch.dir / "root";
    fs::create_directories(root / "usr/lib/sysimage/rpm");
    fs::create_directories(root / "lib/modules/6.7.2-1-default");
    std::ofstream(root / "usr/lib/os-release") << "NAME=\"openSUSE Tumbleweed\"\nVERSION_ID=1\n";
    auto families = [&] {
        auto run = runSyslevel({"--json", "--root", root.string()});
        std::set<std::string> found;
        for (auto& object : jsonLines(run.out))
            found.insert(text(object["family"]));
        return found;
    };
    EXPECT_EQ(families(), std::set<std::string>{"null"});
    std::ofstream(root / "usr/lib/sysimage/rpm/Packages.db") << "ndb";
    EXPECT_EQ(families(), std::set<std::string>{"rpm"});
}

// Without a snapshot, what pacman's log and dnf's history hold since a date:
// a package installed and upgraded within it is new at its last level, one
// installed and removed again is no change.
TEST(FamilySince, WhatTheLogsHoldSinceADate) {
    const std::tuple<const char*, const char*, const char*> roots[] = {
        {"pacman", "glibc", "2.39-1"}, {"dnf", "glibc", "2.38-16.fc39"}};
    for (auto [root, package, level] : roots) {
        SCOPED_TRACE(root);
        auto run =
            runSyslevel({"--since", "2000-01-01", "--json", "--root", (kRoots / root).string()});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "") << "dnf's history database and pacman's log are read";
        std::map<std::string, json> changes;
        for (auto& change : jsonLines(run.out))
            changes[text(change["package"])] = change;
        EXPECT_EQ(changes[package]["change"], "new");
        EXPECT_EQ(changes[package]["to"], level);
        EXPECT_TRUE(changes[package]["date"].is_string());
        EXPECT_FALSE(changes.count("gone"));
        auto none = runSyslevel({"--since", "2999-01-01", "--root", (kRoots / root).string()});
        EXPECT_EQ(none.status, 0) << none.err;
    }
}
