// What the package managers' own logs hold since a date or an age, for a
// machine where no snapshot was saved: times read, changes folded into one
// per package, and on roots the real dpkg made.
#include "dpkg_root.h"
#include "json_lines.h"
#include "logged_changes.h"
#include "syslevel_run.h"

#include <gtest/gtest.h>

#include <map>

using namespace syslevel;

// An age is counted back from the moment passed in, and a date alone means its midnight, so a
// fixed noon gives fixed answers: 7d and 1w both reach 2026-12-18 12:00:00, and 12h reaches
// 00:00:00 of the same day. A bare number, a sign, an unknown unit, trailing text or a number too
// large gives no time.
TEST(LoggedChanges, DatesAndAges) {
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 25;
    day.tm_hour = 12;
    // Minus one leaves it to mktime whether daylight saving holds, so this is noon on the local
    // clock. Months count from 0, which makes 11 December.
    day.tm_isdst = -1;
    auto noon = std::mktime(&day);
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"2026-12-25", "2026-12-25 00:00:00"},
        {"2026-12-25 10:00", "2026-12-25 10:00:00"},
        {"2026-12-25T10:00:30", "2026-12-25 10:00:30"},
        {"7d", "2026-12-18 12:00:00"},
        {"12h", "2026-12-25 00:00:00"},
        {"1w", "2026-12-18 12:00:00"},
        {"2026-12-25x", std::nullopt},
        {"7", std::nullopt},
        {"d", std::nullopt},
        {"-7d", std::nullopt},
        {"7y", std::nullopt},
        {"99999999999999999999d", std::nullopt},
        {"snapshot.json", std::nullopt},
    };
    for (const auto& [text, time] : cases)
        EXPECT_EQ(sinceTime(text, noon), time) << text;
    // The result keeps the digits as the log wrote them, without brackets, T and offset. Missing
    // seconds become 00, and text that is no time gives an empty string.
    EXPECT_EQ(logTime("[2024-02-01T10:00:00+0000]"), "2024-02-01 10:00:00");
    EXPECT_EQ(logTime("2019-01-01 10:00"), "2019-01-01 10:00:00");
    EXPECT_EQ(logTime("2024-02-01T10:00:00+0000"), "2024-02-01 10:00:00");
    EXPECT_EQ(logTime("yesterday"), "");
}

// Each package's events in the period fold into one change: from before
// the first to after the last; what came and went again is no change.
TEST(LoggedChanges, FoldedPerPackage) {
    ChangeFolder folder(Family::Deb, "2024-06-01 00:00:00");
    // An empty third field is an install, an empty fourth a removal. The down rows pass through
    // 1:0.9, which its epoch puts above 2.0, yet only the two ends count: 2.0 to 1.5 is a
    // downgrade. A Debian version may not hold a blank, so the change from "1 2" is expected
    // without a direction.
    const LoggedEvent events[] = {
        {"old", "amd64", "1.0", "1.1", "2024-05-01 10:00:00"}, // before the period
        {"up", "amd64", "1.0", "1.1", "2024-06-01 10:00:00"},
        {"up", "amd64", "1.1", "1.2", "2024-06-02 10:00:00"},
        {"fresh", "amd64", "", "0.1", "2024-06-02 10:00:00"},
        {"fresh", "amd64", "0.1", "0.2", "2024-06-03 10:00:00"},
        {"gone", "all", "2.0", "", "2024-06-03 10:00:00"},
        {"brief", "all", "", "1.0", "2024-06-03 10:00:00"},
        {"brief", "all", "1.0", "", "2024-06-04 10:00:00"},
        {"down", "amd64", "2.0", "1:0.9", "2024-06-04 10:00:00"},
        {"down", "amd64", "1:0.9", "1.5", "2024-06-05 10:00:00"},
        {"odd", "amd64", "1 2", "1.0", "2024-06-05 10:00:00"},
    };
    for (const auto& event : events)
        folder.take(event);
    std::map<std::string, Change> byPackage;
    // A removal has no after, so its package name has to come from before.
    for (auto& change : folder.changes())
        byPackage[(change.after ? change.after : change.before)->package] = change;
    // Seven packages go in; old lies before the period and brief came and went, which leaves five.
    // This check has to stop the test: the lookups below would add an empty Change for a missing
    // name and then follow its unset before or after.
    ASSERT_EQ(byPackage.size(), 5u);
    EXPECT_EQ(byPackage["up"].change, "upgraded");
    EXPECT_EQ(byPackage["up"].before->version, "1.0");
    EXPECT_EQ(byPackage["up"].after->version, "1.2");
    EXPECT_EQ(byPackage["up"].when, "2024-06-02 10:00:00");
    EXPECT_EQ(byPackage["fresh"].change, "new");
    EXPECT_EQ(byPackage["fresh"].after->version, "0.2");
    EXPECT_EQ(byPackage["gone"].change, "removed");
    EXPECT_EQ(byPackage["down"].change, "downgraded");
    EXPECT_EQ(byPackage["odd"].change, "changed");
}

TEST(LoggedChanges, SinceADateOnARootDpkgMade) {
    if (!DpkgRoot::available())
        GTEST_SKIP() << "dpkg and dpkg-deb are needed";
    DpkgRoot system;
    auto plain = [](const char* name, const char* version) {
        return TinyPackage{name, version, false, "", "all", {}};
    };
    ASSERT_TRUE(
        system.install({plain("kept", "1.0"), plain("raised", "1.0"), plain("dropped", "1.0")}));
    ASSERT_TRUE(system.install({plain("raised", "2.0"), plain("added", "0.1")}));
    ASSERT_TRUE(system.remove("dropped"));

    // The root was made moments ago, so a day back and a date long past both take in its whole
    // log. The install of raised at 1.0 and its upgrade therefore fold into one new package at
    // 2.0.
    for (const char* since : {"1d", "2000-01-01"}) {
        SCOPED_TRACE(since);
        auto run = runSyslevel({"--since", since, "--json", "--root", system.root()});
        // Status 1 means changes were found, 0 (below) that there were none, and 2 that the run
        // ended in trouble.
        EXPECT_EQ(run.status, 1) << run.err;
        std::map<std::string, nlohmann::json> changes;
        for (auto& change : jsonLines(run.out))
            changes[change["package"].get<std::string>()] = change;
        EXPECT_EQ(changes["raised"]["change"], "new") << "installed within the period";
        EXPECT_EQ(changes["raised"]["to"], "2.0");
        EXPECT_EQ(changes["added"]["change"], "new");
        EXPECT_TRUE(changes["added"]["date"].is_string());
        EXPECT_FALSE(changes.count("dropped")) << "came and went again";
        EXPECT_EQ(changes["kept"]["change"], "new");
    }
    auto future = runSyslevel({"--since", "2999-01-01", "--root", system.root()});
    EXPECT_EQ(future.status, 0) << future.err;
    EXPECT_EQ(future.out, "");

    auto table = runSyslevel({"--since", "1w", "--root", system.root()});
    EXPECT_TRUE(table.out.starts_with("CHANGE")) << table.out;
    auto withNow = runSyslevel({"--since", "1d", system.path("x.json")});
    EXPECT_EQ(withNow.status, 2);
}

TEST(LoggedChanges, NoLogIsTrouble) {
    char name[] = "/tmp/syslevel-nolog-XXXXXX";
    std::string dir = mkdtemp(name);
    // An empty root must not end like a quiet period, which gives status 0 and no output. The
    // checks are EXPECTs, so the directory is still removed when one fails.
    auto run = runSyslevel({"--since", "7d", "--root", dir});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "syslevel: no log of deb's changes could be read\n");
    std::filesystem::remove_all(dir);
}
