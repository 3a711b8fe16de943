/*
 * Feeds short literal texts to the parsers of os-release, the dpkg status database and the dpkg
 * log, and to the version comparison, and checks the values they return. No file is read, so line
 * numbers in expected messages can be counted in the literals themselves. Faulty input is expected
 * to be skipped and counted while what surrounds it is kept. The log is tested in two steps:
 * single lines become events, and then whole logs, given newest first, are searched for the level
 * that an installed version replaced. Versions are compared in both directions, with an empty
 * result standing for text that is no version.
 */
#include "sources.h"
#include "syslevel.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace syslevel;

// One text and the key looked up in it. The malformed count belongs to the whole text and not to
// the key, so a case can expect a value and a count together: "BAD-KEY=1\nX=kept\n" still yields X
// and counts one line.
struct OsReleaseCase {
    const char* text;
    const char* key;
    const char* value; // nullptr: the key is absent
    int malformed;
};

TEST(OsRelease, QuotingRules) {
    // Single quotes keep a backslash as it stands, so 'a\"b' stays a\"b. Double quotes drop it
    // before a quote, dollar, backslash or backtick, but leave \n as two characters. Adjacent
    // pieces join ("a"'b'c gives abc), and a later assignment of the same key wins. An unquoted
    // blank between words spoils the line, while blanks around the assignment and a carriage
    // return at its end do not.
    const OsReleaseCase cases[] = {
        {"ID=debian\n", "ID", "debian", 0},
        {"NAME=\"Debian GNU/Linux\"\n", "NAME", "Debian GNU/Linux", 0},
        {"VERSION='12 (bookworm)'\n", "VERSION", "12 (bookworm)", 0},
        {"X='a\\\"b'\n", "X", "a\\\"b", 0},
        {"X=\"say \\\"hi\\\" \\$HOME \\\\ \\`\"\n", "X", "say \"hi\" $HOME \\ `", 0},
        {"X=\"a\\nb\"\n", "X", "a\\nb", 0},
        {"X=a\\ b\n", "X", "a b", 0},
        {"X=\"\"\n", "X", "", 0},
        {"X=\"a\"'b'c\n", "X", "abc", 0},
        {"X=\"a # b\" # comment\n", "X", "a # b", 0},
        {"  X=indented  \n", "X", "indented", 0},
        {"X=crlf\r\n", "X", "crlf", 0},
        {"X=no-line-end", "X", "no-line-end", 0},
        {"X=first\nX=second\n", "X", "second", 0},
        {"# X=comment\n\n", "X", nullptr, 0},
        {"X=\"unterminated\n", "X", nullptr, 1},
        {"X='unterminated\n", "X", nullptr, 1},
        {"X=two words\n", "X", nullptr, 1},
        {"no assignment\n", "no assignment", nullptr, 1},
        {"=value\n", "", nullptr, 1},
        {"BAD-KEY=1\nX=kept\n", "X", "kept", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto release = parseOsRelease(c.text);
        auto it = release.fields.find(c.key);
        // Null and "" are different expectations: X="" must be present with an empty value, while
        // a line that was skipped must leave no entry.
        if (c.value) {
            // The iterator is dereferenced next, so a missing key has to end the test here.
            ASSERT_NE(it, release.fields.end());
            EXPECT_EQ(it->second, c.value);
        } else {
            EXPECT_EQ(it, release.fields.end());
        }
        // Checked for present and absent keys alike: a rejected line must be counted, and a
        // comment or an empty line must not be.
        EXPECT_EQ(release.malformedLines, c.malformed);
    }
}

// Two entries with traps for a line-based parser. The indented "Version: 9.9" belongs to the
// description and must not replace the real version, and the " ." line must not end the entry as
// an empty line would. Conffiles has nothing behind its colon, only a continuation line. The
// second entry has no empty line after it, so the end of the text must close it.
static constexpr const char* kStatus =
    "Package: bash\n"
    "Essential: yes\n"
    "Status: install ok installed\n"
    "Architecture: amd64\n"
    "Version: 5.2.15-2+b8\n"
    "Description: GNU Bourne Again SHell\n"
    " Bash is an sh-compatible command language interpreter.\n"
    " .\n"
    " Version: 9.9 in a continuation line\n"
    "Homepage: http://tiswww.case.edu/php/chet/bash/\n"
    "\n"
    "Package: libc6\n"
    "Status: install ok installed\n"
    "Multi-Arch: same\n"
    "Architecture: amd64\n"
    "Version: 2.36-9\n"
    "Conffiles:\n"
    " /etc/ld.so.conf.d/x86_64-linux-gnu.conf d4e7a7b88a71b5ffd9e2644e71a0cfab\n";

TEST(DpkgStatus, StanzasWithContinuationLines) {
    auto status = parseDpkgStatus(kStatus);
    ASSERT_EQ(status.packages.size(), 2u);
    EXPECT_TRUE(status.problems.empty());
    const auto& bash = status.packages[0];
    EXPECT_EQ(bash.name, "bash");
    EXPECT_EQ(bash.version, "5.2.15-2+b8");
    EXPECT_EQ(bash.architecture, "amd64");
    // Only the first line of the description is the summary; the continuation lines are left out.
    EXPECT_EQ(bash.summary, "GNU Bourne Again SHell");
    EXPECT_TRUE(bash.essential);
    EXPECT_TRUE(bash.installed);
    EXPECT_FALSE(bash.multiArchSame);
    const auto& libc = status.packages[1];
    EXPECT_EQ(libc.name, "libc6");
    // This entry has no Essential field, and absence counts as no.
    EXPECT_FALSE(libc.essential);
    EXPECT_TRUE(libc.installed);
    EXPECT_TRUE(libc.multiArchSame);
}

// A single entry and the two flags it must yield. They are independent: a removed package can
// still be marked essential.
struct StatusCase {
    const char* stanza;
    bool essential;
    bool installed;
};

TEST(DpkgStatus, EssentialAndInstalledFlags) {
    // Installed needs exactly three words, the second "ok" and the third "installed". The first
    // word is free, so "hold ok installed" counts, while "install reinstreq installed" and a
    // fourth word do not. Field names match in either case, and extra blanks or carriage returns
    // change nothing.
    const StatusCase cases[] = {
        {"Package: p\nEssential: yes\nStatus: install ok installed\n", true, true},
        {"Package: p\nEssential: no\nStatus: install ok installed\n", false, true},
        {"Package: p\nStatus: install ok installed\n", false, true},
        {"Package: p\nEssential: yes\nStatus: hold ok installed\n", true, true},
        {"Package: p\nEssential: yes\nStatus: deinstall ok config-files\n", true, false},
        {"Package: p\nEssential: yes\nStatus: install ok half-configured\n", true, false},
        {"Package: p\nEssential: yes\nStatus: install reinstreq installed\n", true, false},
        {"Package: p\nEssential: yes\nStatus: purge ok not-installed\n", true, false},
        {"Package: p\nEssential: yes\nStatus: install ok installed extra\n", true, false},
        {"Package: p\nEssential: yes\n", true, false},
        {"package: p\nESSENTIAL: yes\nstatus:   install  ok  installed  \n", true, true},
        {"Package: p\r\nEssential: yes\r\nStatus: install ok installed\r\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stanza);
        auto status = parseDpkgStatus(c.stanza);
        ASSERT_EQ(status.packages.size(), 1u);
        EXPECT_EQ(status.packages[0].name, "p");
        EXPECT_EQ(status.packages[0].essential, c.essential);
        EXPECT_EQ(status.packages[0].installed, c.installed);
    }
}

TEST(DpkgStatus, MissingFieldsAndFaultyLines) {
    auto status = parseDpkgStatus("Package: noversion\n"
                                  "Essential: yes\n"
                                  "\n"
                                  "Version: 1.0\n"
                                  "Essential: yes\n"
                                  "\n"
                                  " \t \n"
                                  "garbage without colon\n"
                                  "Package: after-garbage\n"
                                  "Version: 2.0\n"
                                  "   \n"
                                  " orphan continuation\n"
                                  "Package: last\n"
                                  "Version:\n");
    ASSERT_EQ(status.packages.size(), 3u);
    EXPECT_EQ(status.packages[0].name, "noversion");
    // A missing Version and, for the last package, an empty one give the same empty string.
    EXPECT_EQ(status.packages[0].version, "");
    EXPECT_EQ(status.packages[1].name, "after-garbage");
    EXPECT_EQ(status.packages[1].version, "2.0");
    EXPECT_EQ(status.packages[2].name, "last");
    EXPECT_EQ(status.packages[2].version, "");
    const std::vector<std::string> problems = {
        "line 4: entry without a Package field, skipped",
        "line 8: not a field, skipped",
        "line 12: continuation line outside an entry, skipped",
    };
    // Texts are compared in order, so faults must be reported in the order of their lines.
    EXPECT_EQ(status.problems, problems);
    EXPECT_EQ(status.problemCount, 3u);
}

// A status file of nothing but faults keeps a few texts and counts the rest.
TEST(DpkgStatus, ProblemsAreCountedNotAllKept) {
    std::string junk;
    for (int i = 0; i < 5000; ++i)
        junk += "junk\n";
    auto status = parseDpkgStatus(junk);
    EXPECT_EQ(status.problemCount, 5000u);
    EXPECT_EQ(status.problems.size(), kMaxProblemTexts);
    EXPECT_EQ(status.problems.back(), "line 10: not a field, skipped");
}

TEST(DpkgStatus, EmptyAndBinaryInput) {
    EXPECT_TRUE(parseDpkgStatus("").packages.empty());
    EXPECT_TRUE(parseDpkgStatus("\n\n\n").problems.empty());
    using namespace std::string_literals;
    // The s suffix makes a string with its full length. As a plain literal the text would end at
    // the zero byte, and the rest of the input would never reach the parser.
    auto binary = "Package: a\0b\nEssential: yes\n\xff\xfe:\x01\n"s;
    auto status = parseDpkgStatus(binary);
    ASSERT_EQ(status.packages.size(), 1u);
    // The length is given for the same reason: without it the expected name would be just "a".
    EXPECT_EQ(status.packages[0].name, std::string("a\0b", 3));
}

// Lines of one log run from old to new. The log's word "upgrade" also covers the downgrade of May
// and the reinstall of June 2, where both versions are equal. Three upgrade lines are faulty: one
// lacks a version, one has a version too many and one has no package name before the colon. The
// tar line has no architecture and ends in a carriage return.
static constexpr const char* kLog = "2024-01-01 10:00:00 startup archives unpack\n"
                                    "2024-01-01 10:00:01 install bash:amd64 <none> 5.1-1\n"
                                    "2024-01-01 10:00:02 status installed bash:amd64 5.1-1\n"
                                    "2024-02-01 10:00:00 upgrade bash:amd64 5.1-1 5.2-1\n"
                                    "2024-03-01 10:00:00 upgrade bash:amd64 5.2-1 5.2-2\n"
                                    "2024-04-01 10:00:00 upgrade bash:i386 5.0-9 5.2-2\n"
                                    "2024-05-01 10:00:00 upgrade bash:amd64 5.2-2 5.2-1\n"
                                    "2024-06-01 10:00:00 upgrade bash:amd64 5.2-1 5.2-2\n"
                                    "2024-06-02 10:00:00 upgrade bash:amd64 5.2-2 5.2-2\n"
                                    "2024-06-03 10:00:00 upgrade tar 1.33 1.34\r\n"
                                    "2024-06-04 10:00:00 upgrade broken:amd64 1.0\n"
                                    "2024-06-05 10:00:00 upgrade toomany:amd64 1.0 1.1 1.2\n"
                                    "2024-06-05 11:00:00 upgrade :amd64 1.0 1.1\n"
                                    "2024-06-06 10:00:00 configure dash:amd64 0.5.12-2 <none>\n";

TEST(DpkgLog, UpgradeAndInstallLinesOnly) {
    std::vector<DpkgLogEvent> events;
    std::string_view text = kLog;
    while (!text.empty()) {
        // For a last line without a line end, substr takes the rest and the whole text is then
        // removed. Adding 1 to npos would give 0, remove nothing and loop forever.
        auto end = text.find('\n');
        if (auto event = parseDpkgLogLine(text.substr(0, end)))
            events.push_back(*event);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    // One install and seven upgrade lines remain, the downgrade and the reinstall among them.
    // Leaving those two out of account is the work of the prior search, not of the line parser.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_FALSE(events[0].upgrade);
    EXPECT_EQ(events[0].from, "<none>");
    EXPECT_TRUE(events[1].upgrade);
    EXPECT_EQ(events[1].date, "2024-02-01");
    EXPECT_EQ(events[1].time, "10:00:00");
    EXPECT_EQ(events[1].package, "bash");
    EXPECT_EQ(events[1].architecture, "amd64");
    EXPECT_EQ(events[1].from, "5.1-1");
    EXPECT_EQ(events[1].to, "5.2-1");
    // Tar being the last event shows that the faulty lines and the configure line behind it gave
    // none.
    EXPECT_EQ(events[7].package, "tar");
    EXPECT_EQ(events[7].architecture, "");
    EXPECT_EQ(events[7].to, "1.34");
}

// An installed package and the level expected before it; an empty prior with an empty date means
// that none was found.
struct PriorCase {
    const char* package;
    const char* architecture;
    const char* installed;
    const char* prior;
    const char* date;
};

TEST(DpkgLog, PriorIsTheLatestUpgradeToTheInstalledVersion) {
    // Installed 5.2-1 was reached from 5.1-1 in February and from 5.2-2 in May, so May decides,
    // although that step was a downgrade. 5.1-1 was only installed, never upgraded to. A log line
    // without an architecture matches the amd64 tar, and "bas" must not match as the start of
    // "bash".
    const PriorCase cases[] = {
        // 5.2-1 -> 5.2-2 again after a downgrade; the reinstall is no upgrade
        {"bash", "amd64", "5.2-2", "5.2-1", "2024-06-01 10:00:00"},
        {"bash", "i386", "5.2-2", "5.0-9", "2024-04-01 10:00:00"},
        {"bash", "amd64", "5.2-1", "5.2-2", "2024-05-01 10:00:00"},
        {"bash", "amd64", "5.1-1", "", ""},
        {"bash", "amd64", "9.9", "", ""},
        {"tar", "amd64", "1.34", "1.33", "2024-06-03 10:00:00"},
        {"dash", "amd64", "0.5.12-2", "", ""},
        {"bas", "amd64", "5.2-2", "", ""},
    };
    std::vector<Installed> installed;
    for (const auto& c : cases)
        installed.push_back({c.package, c.architecture, c.installed});
    // The cases go in as one list in which bash occurs several times with different versions.
    // Results must therefore be matched by position, not by package name.
    auto priors = priorLevels(installed, {kLog});
    ASSERT_EQ(priors.size(), std::size(cases));
    for (std::size_t i = 0; i < priors.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.package) + ":" + c.architecture + " " + c.installed);
        EXPECT_EQ(priors[i].version, c.prior);
        EXPECT_EQ(priors[i].date, c.date);
    }
}

// Logs come newest first: the newest log that brought the installed version
// in decides, and an install there (after a removal) leaves no prior level
// whatever older logs say.
TEST(DpkgLog, NewerLogsDecideAndInstallsClearThePrior) {
    // The newest log installs sed at the version the older log upgraded it to, so 4.8-1 must not
    // appear as its prior. For gzip two logs reach 1.12-1, from 1.11-1 and from 1.10-1, and the
    // newer of the two decides.
    const char* newest = "2024-09-01 09:00:00 install sed:amd64 <none> 4.9-1\n"
                         "2024-09-02 09:00:00 status installed sed:amd64 4.9-1\n";
    const char* older = "2024-01-01 09:00:00 upgrade sed:amd64 4.8-1 4.9-1\n"
                        "2024-01-01 09:00:00 upgrade gzip:amd64 1.11-1 1.12-1\n";
    const char* oldest = "2023-01-01 09:00:00 upgrade gzip:amd64 1.10-1 1.12-1\n";
    std::vector<Installed> installed{{"sed", "amd64", "4.9-1"}, {"gzip", "amd64", "1.12-1"}};
    auto priors = priorLevels(installed, {newest, older, oldest});
    EXPECT_EQ(priors[0].version, "");
    EXPECT_EQ(priors[1].version, "1.11-1");
    EXPECT_EQ(priors[1].date, "2024-01-01 09:00:00");

    // The same search fed line by line, as a caller would do that wants to stop early.
    PriorFinder finder(installed);
    EXPECT_FALSE(finder.done());
    for (auto* log : {newest, older}) {
        std::string_view text = log;
        while (!text.empty()) {
            auto end = text.find('\n');
            finder.line(text.substr(0, end));
            // Both texts end with a line end, so find succeeds for as long as text is left; the
            // earlier loop's check for npos is not needed here.
            text.remove_prefix(end + 1);
        }
        // The end of a log has to be told apart from the end of a line, because within a log a
        // later line wins, while between logs the one given first wins.
        finder.endLog();
    }
    EXPECT_TRUE(finder.done()); // the oldest log need not be read
}

TEST(DebianVersions, OrderedByDebiansRules) {
    // An epoch outweighs the rest, so 1:0.9 is above 2.0. A tilde sorts even before the end of the
    // text, which puts 1.0~rc1 below 1.0. Runs of digits compare as numbers: 9 is below 18, and
    // 007 equals 7. A missing revision equals revision 0.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"1:0.9", "2.0", 1},
        {"1.0~rc1", "1.0", -1},
        {"1.0~rc1", "1.0~rc2", -1},
        {"2.36-9+deb12u10", "2.36-9+deb12u14", -1},
        {"12.4+deb12u14", "12.4+deb12u15", -1},
        {"6.1.0-9-amd64", "6.1.0-18-amd64", -1},
        {"6.1.0-18-amd64", "6.1.0-18-amd64", 0},
        {"6.10.0", "6.9.0", 1},
        {"5.10.007", "5.10.7", 0},
        {"1.0", "1.0-0", 0},
        {"1.0+b1", "1.0", 1},
    };
    for (const auto& [a, b, order] : cases) {
        EXPECT_EQ(compareDebianVersions(a, b), order) << a << " " << b;
        // Swapping the sides must exactly negate the result, which also ties the results to -1, 0
        // and 1.
        EXPECT_EQ(compareDebianVersions(b, a), -order) << b << " " << a;
    }
    using namespace std::string_literals;
    // Empty text, a blank, an epoch that is no number and a zero byte give no result instead of an
    // order. The last text is joined from two literals because "\02" would be read as one octal
    // escape.
    for (auto bad : {""s, "1 2"s, "x:1.0"s, "1\0"s + "2"})
        EXPECT_EQ(compareDebianVersions(bad, "1.0"), std::nullopt) << bad;
}
