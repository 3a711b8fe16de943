// The parsers of rpm and pacman systems' files, fed the bytes those files
// hold and bytes that lie.
#include "families.h"
#include "family_priors.h"
#include "pacman.h"
#include "rpm_header.h"
#include "rpm_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>

using namespace syslevel;

// Literal texts and hand-built byte blobs are fed to the parsers of package descriptions, logs and
// rpm headers, and both what they return and what they refuse is checked. The log parsers yield
// single events; PriorLevels is tested apart from them, with events written by hand, to find the
// version each package had before its present one. HeaderBlob builds a valid rpm header that the
// later tests falsify one value at a time. The last test covers the tags of packages that share a
// source.
TEST(PacmanDesc, FieldsAndDependencies) {
    auto package = parsePacmanDesc("%NAME%\nbase\n\n%VERSION%\n3-2\n\n%BASE%\nbase\n\n"
                                   "%DESC%\nMinimal package set\nsecond line\n\n"
                                   "%ARCH%\nany\n\n%DEPENDS%\nfilesystem\ngcc-libs\nglibc>=2.38\n"
                                   "sh: for scripts\n\n%OPTDEPENDS%\nlinux\n\n");
    EXPECT_EQ(package.name, "base");
    EXPECT_EQ(package.version, "3-2");
    // Only the first line of the description is kept.
    EXPECT_EQ(package.description, "Minimal package set");
    EXPECT_EQ(package.base, "base");
    EXPECT_EQ(package.arch, "any");
    // A dependency is cut down to its name: "glibc>=2.38" loses its version and "sh: for scripts"
    // its remark. linux is missing because optional dependencies are not counted.
    EXPECT_EQ(package.depends, (std::vector<std::string>{"filesystem", "gcc-libs", "glibc", "sh"}));
}

TEST(PacmanDesc, BoundedAndForgiving) {
    std::string many = "%NAME%\nx\n\n%DEPENDS%\n";
    for (int i = 0; i < 1000; ++i)
        many += "dep" + std::to_string(i) + "\n";
    // The list stops at the limit while the rest of the package is still read; a long value, as in
    // the next check, is cut and not refused.
    EXPECT_EQ(parsePacmanDesc(many).depends.size(), kMaxDepends);
    EXPECT_EQ(parsePacmanDesc("%NAME%\n" + std::string(5000, 'n') + "\n").name.size(), 512u);
    // Values without a field, a field without values, CR line ends.
    auto odd = parsePacmanDesc("stray\n%VERSION%\n\n%NAME%\r\nglibc\r\n");
    // The stray line comes before any field and is dropped, and the carriage return is removed
    // from both the field's line and its value. VERSION is followed by a blank line, so it stays
    // empty.
    EXPECT_EQ(odd.name, "glibc");
    EXPECT_EQ(odd.version, "");
}

TEST(PacmanLog, Lines) {
    // Actions with a single version leave from empty and put it in to, even for a removal.
    struct Case {
        const char* line;
        const char* action; // nullptr: not a change
        const char* package = "";
        const char* from = "";
        const char* to = "";
    };
    // An upgrade needs two versions with an arrow and an install exactly one, so each is refused
    // in the other's form, as is an empty version or one with a space. The old date format without
    // an [ALPM] mark is accepted, but the same words under another mark are not, since a script
    // may print anything.
    const Case cases[] = {
        {"[2024-02-01T10:00:00+0000] [ALPM] upgraded glibc (2.38-7 -> 2.39-1)", "upgraded", "glibc",
         "2.38-7", "2.39-1"},
        {"[2024-02-01T10:00:00+0000] [ALPM] downgraded glibc (2.39-1 -> 2.38-7)", "downgraded",
         "glibc", "2.39-1", "2.38-7"},
        {"[2024-02-01T10:00:00+0000] [ALPM] installed linux (6.7.4.arch1-1)", "installed", "linux",
         "", "6.7.4.arch1-1"},
        {"[2024-02-01T10:00:00+0000] [ALPM] reinstalled bash (5.2.026-2)", "reinstalled", "bash",
         "", "5.2.026-2"},
        {"[2024-02-01T10:00:00+0000] [ALPM] removed vim (9.1-1)", "removed", "vim", "", "9.1-1"},
        {"[2019-01-01 10:00] upgraded glibc (2.28-5 -> 2.28-6)", "upgraded", "glibc", "2.28-5",
         "2.28-6"},
        {"[2024-02-01T10:00:00+0000] [PACMAN] Running 'pacman -S glibc'", nullptr},
        {"[2024-02-01T10:00:00+0000] [ALPM-SCRIPTLET] upgraded x (1 -> 2)", nullptr},
        {"[2024-02-01T10:00:00+0000] [ALPM] transaction started", nullptr},
        {"[2024-02-01T10:00:00+0000] [ALPM] upgraded glibc (2.39-1)", nullptr},
        {"[2024-02-01T10:00:00+0000] [ALPM] installed glibc (1 -> 2)", nullptr},
        {"[2024-02-01T10:00:00+0000] [ALPM] upgraded glibc ( -> 2)", nullptr},
        {"[2024-02-01T10:00:00+0000] [ALPM] upgraded glibc (1 2 -> 3)", nullptr},
        {"[unclosed upgraded glibc (1 -> 2)", nullptr},
        {"", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto event = parsePacmanLogLine(c.line);
        ASSERT_EQ(event.has_value(), c.action != nullptr);
        // A refused line was expected here, and there is no event to look into.
        if (!event)
            continue;
        EXPECT_EQ(event->action, c.action);
        EXPECT_EQ(event->package, c.package);
        EXPECT_EQ(event->from, c.from);
        EXPECT_EQ(event->to, c.to);
    }
}

TEST(RpmLogs, Nevra) {
    struct Case {
        const char* text;
        const char* name; // nullptr: none
        const char* evr = "";
        const char* arch = "";
    };
    // Names may contain hyphens, so the text has to be split from its end:
    // kernel-core-6.6.13-200.fc39.x86_64 gives x86_64 after the last dot, then release 200.fc39,
    // then version 6.6.13, and what is left is the name. An epoch stays with the version, as in
    // 1:1.14.10-1.fc39. "a-1.x86_64" has too few hyphens for all the parts; the last two cases
    // have an empty name and an empty architecture.
    const Case cases[] = {
        {"glibc-2.38-16.fc39.x86_64", "glibc", "2.38-16.fc39", "x86_64"},
        {"dbus-1:1.14.10-1.fc39.x86_64", "dbus", "1:1.14.10-1.fc39", "x86_64"},
        {"kernel-core-6.6.13-200.fc39.x86_64", "kernel-core", "6.6.13-200.fc39", "x86_64"},
        {"python3-dnf-4.18.2-1.fc39.noarch", "python3-dnf", "4.18.2-1.fc39", "noarch"},
        {"noarch", nullptr},
        {"a-1.x86_64", nullptr},
        {"-1-2.x86_64", nullptr},
        {"a-1-2.", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto nevra = parseNevra(c.text);
        ASSERT_EQ(nevra.has_value(), c.name != nullptr);
        if (!nevra)
            continue;
        EXPECT_EQ(nevra->name, c.name);
        EXPECT_EQ(nevra->evr, c.evr);
        EXPECT_EQ(nevra->arch, c.arch);
    }
}

TEST(RpmLogs, DnfAndZypperLines) {
    auto dnf = parseDnfRpmLogLine("2024-01-30T10:00:00+0000 SUBDEBUG Upgraded: "
                                  "xorg-x11-server-Xorg-1:21.1.10-1.fc39.x86_64");
    ASSERT_TRUE(dnf);
    EXPECT_EQ(dnf->action, "Upgraded");
    EXPECT_EQ(dnf->package.name, "xorg-x11-server-Xorg");
    EXPECT_EQ(dnf->package.evr, "1:21.1.10-1.fc39");
    EXPECT_FALSE(parseDnfRpmLogLine("2024-01-30T10:00:00+0000 INFO --- logging initialized ---"));
    // The line has the right shape up to the package, but another word follows it.
    EXPECT_FALSE(parseDnfRpmLogLine("2024-01-30T10:00:00+0000 SUBDEBUG Upgrade: a-1-2.x86_64 b"));

    auto zypp = parseZyppHistoryLine(
        "2024-01-30 10:00:00|install|glibc|2.38-16.1|x86_64|root@host|repo-oss|abc|");
    ASSERT_TRUE(zypp);
    EXPECT_EQ(zypp->action, "install");
    EXPECT_EQ(zypp->name, "glibc");
    EXPECT_EQ(zypp->evr, "2.38-16.1");
    EXPECT_EQ(zypp->arch, "x86_64");
    // The action may be padded with spaces.
    EXPECT_TRUE(parseZyppHistoryLine("2024-01-30 10:00:00|remove |glibc|2.38-1|x86_64|root@h|"));
    EXPECT_FALSE(parseZyppHistoryLine("# 2024-01-30 10:00:00 glibc.rpm installed ok"));
    // A command line has the same separators but tells of no package.
    EXPECT_FALSE(parseZyppHistoryLine("2024-01-30 10:00:00|command|root@host|'zypper' 'in'|"));
    // Cut off before the architecture, so the package cannot be matched and the line is refused.
    EXPECT_FALSE(parseZyppHistoryLine("2024-01-30 10:00:00|install|glibc|2.38"));
}

// Logs are fed newest first: what a newer log explains, an older cannot change.
TEST(PriorLevels, LatestChangeToTheInstalledVersion) {
    PriorLevels priors;
    // want registers an installed version and returns the handle with which prior and dateOf are
    // asked later.
    auto glibc = priors.want("glibc", "x86_64", "2.39-1");
    auto bash = priors.want("bash", "x86_64", "5.2-2");
    auto vim = priors.want("vim", "x86_64", "9.1-1");
    auto xorg = priors.want("xorg", "x86_64", "1:21.1-1");
    EXPECT_TRUE(priors.isWanted("glibc"));
    // The newest log: glibc upgraded twice to its version, bash reinstalled.
    priors.take({"glibc", "x86_64", "2.37-1", "2.39-1", "d1"});
    // Had this counted, glibc's prior level would not be affected in the end, because d3 follows;
    // it must simply not be taken for the x86_64 package.
    priors.take({"glibc", "i686", "2.36-1", "2.39-1", "d2"}); // another architecture
    // Within one log the lines run from old to new, so this one replaces the change of d1.
    priors.take({"glibc", "x86_64", "2.38-7", "2.39-1", "d3"});
    // The last value marks a reinstall, which tells nothing of an earlier version, so bash stays
    // open for an older log.
    priors.take({"bash", "x86_64", "", "5.2-2", "d4", true});
    // An event without an architecture still matches the x86_64 package.
    priors.take({"xorg", "", "0:21.0-1", "1:21.1-1", "d5"});
    priors.endOfLog();
    // The end of the log settles glibc, so the next, older log cannot replace 2.38-7 by 2.10-1.
    EXPECT_FALSE(priors.isWanted("glibc"));
    // bash and vim have no answer yet, so older logs are still worth reading.
    EXPECT_FALSE(priors.allSettled());
    // An older log: glibc's older history no longer counts; bash was
    // upgraded; vim installed anew after an upgrade.
    priors.take({"glibc", "x86_64", "2.10-1", "2.39-1", "d0"});
    priors.take({"bash", "x86_64", "5.1-1", "5.2-2", "d0"});
    priors.take({"vim", "x86_64", "9.0-1", "9.1-1", "d0"});
    // An empty from without the reinstall mark is a new installation: it overrides the upgrade
    // from 9.0-1 just before it, and vim ends with no prior level.
    priors.take({"vim", "x86_64", "", "9.1-1", "d0"});
    priors.endOfLog();
    EXPECT_EQ(priors.prior(glibc), "2.38-7");
    EXPECT_EQ(priors.dateOf(glibc), "d3");
    EXPECT_EQ(priors.prior(bash), "5.1-1");
    EXPECT_EQ(priors.prior(vim), "");
    // The event said 0:21.0-1; an epoch of 0 is dropped.
    EXPECT_EQ(priors.prior(xorg), "21.0-1");
    EXPECT_FALSE(priors.isWanted("xorg"));
    // vim counts as settled too, since having no earlier version is also an answer.
    EXPECT_TRUE(priors.allSettled());
    EXPECT_TRUE(priors.openPackages().empty());
}

namespace {

// A header blob as rpm stores it: counts, index entries, data.
class HeaderBlob {
  public:
    void add(std::uint32_t tag, std::uint32_t type, const std::string& data, std::uint32_t count) {
        // Numbers of type 4 must start at a multiple of four. In glibcHeader the first three
        // strings take 6, 5 and 8 bytes, so one byte of padding moves the epoch from offset 19 to
        // 20.
        while (type == 4 && m_data.size() % 4)
            m_data += '\0';
        // The offset is taken after the padding and before the data is added, so it points at the
        // value itself.
        m_entries.push_back({tag, type, static_cast<std::uint32_t>(m_data.size()), count});
        m_data += data;
    }
    void string(std::uint32_t tag, const std::string& text) { add(tag, 6, text + '\0', 1); }
    // The deltas falsify only the two counts at the front; the entries and the data are written as
    // they are.
    std::string bytes(std::int64_t tagsDelta = 0, std::int64_t dataDelta = 0) const {
        std::string out;
        put(out, static_cast<std::uint32_t>(m_entries.size() + tagsDelta));
        put(out, static_cast<std::uint32_t>(m_data.size() + dataDelta));
        for (auto& e : m_entries) {
            put(out, e.tag);
            put(out, e.type);
            put(out, e.offset);
            put(out, e.count);
        }
        return out + m_data;
    }
    struct Entry {
        std::uint32_t tag, type, offset, count;
    };
    // Open to the tests, which change single entries and bytes after the blob is built.
    std::vector<Entry> m_entries;
    std::string m_data;

  private:
    static void put(std::string& out, std::uint32_t value) {
        // The highest byte goes first, the byte order of rpm headers: 2 becomes 0, 0, 0, 2.
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xff);
    }
};

HeaderBlob glibcHeader() {
    // The order matters to the tests below, which reach entries by index: 0 is the name, 3 the
    // epoch and 6 the provides.
    HeaderBlob blob;
    blob.string(1000, "glibc");
    blob.string(1001, "2.38");
    blob.string(1002, "16.fc39");
    blob.add(1003, 4, std::string("\0\0\0\2", 4), 1);
    blob.add(1004, 9, std::string("The GNU libc libraries\0", 23), 1);
    blob.string(1022, "x86_64");
    blob.add(1047, 8, std::string("glibc\0libc.so.6\0", 16), 2);
    return blob;
}

} // namespace

TEST(RpmHeader, ReadsTheTags) {
    std::string error;
    auto package = parseRpmHeader(glibcHeader().bytes(), error);
    ASSERT_TRUE(package) << error;
    EXPECT_EQ(package->name, "glibc");
    // The epoch 2 is put before the version and release.
    EXPECT_EQ(package->evr(), "2:2.38-16.fc39");
    EXPECT_EQ(package->summary, "The GNU libc libraries");
    EXPECT_EQ(package->arch, "x86_64");
    EXPECT_EQ(package->provides, (std::vector<std::string>{"glibc", "libc.so.6"}));
}

// Counts and offsets that point past the data, sizes that do not add up,
// strings without their end: each is refused or the entry passed over,
// never read beyond the blob (the sanitizer build checks that).
TEST(RpmHeader, LyingCountsAreRefused) {
    auto good = glibcHeader();
    std::string error;
    // The first number is added to the count of entries, the second to the size of the data. The
    // true counts are 7 and 70, and being off by one in either direction must be noticed.
    const std::pair<std::int64_t, std::int64_t> lyingCounts[] = {
        {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {100000, 0}};
    for (auto [tags, data] : lyingCounts) {
        SCOPED_TRACE(std::to_string(tags) + " " + std::to_string(data));
        EXPECT_FALSE(parseRpmHeader(good.bytes(tags, data), error));
    }
    // Too short for the two counts, which take eight bytes.
    EXPECT_FALSE(parseRpmHeader(std::string("\0\0\0", 3), error));
    // Both counts have their highest value, so a total size computed in 32 bits would wrap round
    // to a small one.
    EXPECT_FALSE(parseRpmHeader(std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8), error));

    // Each lie starts from a new copy of the good header, so one change does not carry over into
    // the next.
    auto lie = [&](auto change) {
        auto blob = good;
        change(blob);
        return parseRpmHeader(blob.bytes(), error);
    };
    // An offset past the data.
    EXPECT_FALSE(lie([](HeaderBlob& b) { b.m_entries[0].offset = 1u << 30; }));
    // A provides array that claims more strings than the data holds.
    auto provides = lie([](HeaderBlob& b) { b.m_entries[6].count = 3; });
    // A bad list of provides costs only that list; the package itself is still read.
    ASSERT_TRUE(provides);
    EXPECT_TRUE(provides->provides.empty());
    // The epoch at a misaligned offset, and one with no room for its bytes.
    auto epoch = lie([](HeaderBlob& b) { b.m_entries[3].offset += 1; });
    ASSERT_TRUE(epoch);
    // The offset went from 20 to 21, so the epoch is left unset and not read as some other number.
    EXPECT_FALSE(epoch->epoch);
    // The name's string runs to the end of the data without its NUL.
    auto unended = lie([](HeaderBlob& b) {
        // Offset 69, the last of 70 bytes, is where both the provides and the name now begin; with
        // its NUL overwritten, neither string has an end.
        b.m_entries[6].offset = static_cast<std::uint32_t>(b.m_data.size() - 1);
        b.m_data.back() = 'x';
        b.m_entries[0].offset = static_cast<std::uint32_t>(b.m_data.size() - 1);
    });
    // Without a name there is no package, so here the whole header is refused.
    EXPECT_FALSE(unended);
    // A name given as a number.
    EXPECT_FALSE(lie([](HeaderBlob& b) { b.m_entries[0].type = 4; }));
}

// systemd and systemd-udev share their source: each tab names its package,
// the status line the source.
TEST(FamilyTags, SharedSourcesGiveOwnNames) {
    auto component = [](const char* package, const char* source, const char* type) {
        FamilyComponent c;
        c.package = package;
        c.source = source;
        c.upstream = "254.10";
        c.version = "254.10-1.fc39";
        c.entry = familyPackageEntry(c, "/var/lib/rpm/rpmdb.sqlite", type, kBaseSetKind);
        return c;
    };
    std::vector<FamilyComponent> components = {
        component("kernel-core", "kernel", "KN"), component("systemd", "systemd", "IN"),
        component("systemd-udev", "systemd", "EP"), component("bash", "bash", "EP"),
        component("kernel-modules", "kernel", "EP")};
    EXPECT_EQ(components[1].entry.tag, "systemd 254.10");
    EXPECT_EQ(components[2].entry.tag, "systemd-udev");
    EXPECT_EQ(components[2].entry.note, "source systemd");
    EXPECT_EQ(components[3].entry.tag, "bash 254.10");
    EXPECT_EQ(components[3].entry.note, "");
    EXPECT_EQ(components[4].entry.tag, "kernel-modules");
    EXPECT_EQ(components[4].entry.note, "source kernel");
}

// A crafted header whose 65,535 entries each claim a million strings of the
// data: only the first entry of a tag is read, and of it only the strings
// kept, so the blob costs as little as a real one (the test's timeout
// stands for the hours a walk of every count would take).
TEST(RpmHeader, CraftedCountsCostNoMoreThanARealHeader) {
    HeaderBlob blob;
    blob.string(1000, "crafted");
    blob.string(1001, "1.0");
    auto start = static_cast<std::uint32_t>(blob.m_data.size());
    blob.m_data += std::string(1 << 20, '\0');
    while (blob.m_entries.size() < 0xffff)
        blob.m_entries.push_back({1047, 8, start, 1u << 20});
    std::string error;
    auto package = parseRpmHeader(blob.bytes(), error);
    ASSERT_TRUE(package) << error;
    EXPECT_EQ(package->provides.size(), kMaxProvides);
}

// A small dnf history whose rows repeat one long version: each text is
// kept no longer than a level of a real system, whatever the rows repeat.
TEST(DnfHistory, RepeatedLongTextsAreKeptShort) {
    char name[] = "/tmp/syslevel-dnf-XXXXXX";
    std::string dir = mkdtemp(name);
    std::filesystem::create_directories(dir + "/var/lib/dnf");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/var/lib/dnf/history.sqlite").c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE trans(id INTEGER PRIMARY KEY, dt_begin INTEGER);"
        "CREATE TABLE rpm(item_id INTEGER, name TEXT, epoch INTEGER, version TEXT, release TEXT,"
        " arch TEXT);"
        "CREATE TABLE trans_item(id INTEGER PRIMARY KEY, trans_id INTEGER, item_id INTEGER,"
        " action INTEGER, state INTEGER);"
        "INSERT INTO trans VALUES(1, 1706608800);"
        "INSERT INTO rpm VALUES(1, 'glibc', 0, '2.38', '16.fc39', 'x86_64');"
        "INSERT INTO rpm VALUES(2, 'glibc', 0, printf('%.*c', 100000, 'x'), '1', 'x86_64');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
        " INSERT INTO trans_item(trans_id, item_id, action, state) SELECT 1, 2, 7, 1 FROM n;"
        "INSERT INTO trans_item(trans_id, item_id, action, state) VALUES(1, 1, 6, 1);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    Root root(dir);
    PriorLevels priors;
    auto glibc = priors.want("glibc", "x86_64", "2.38-16.fc39");
    Problems problems;
    EXPECT_TRUE(readDnfHistory(root, priors, problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(priors.prior(glibc), std::string(512, 'x')); // cut as every level is
    std::filesystem::remove_all(dir);
}
