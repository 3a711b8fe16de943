// Real-world Debian versions, written by syslevel from a generated root,
// read back by the program's reader and page texts: what each page field
// shows, and the rules every page keeps: nothing cut without the mark,
// current and prior told apart after every recorded upgrade, ids distinct.
#include "code_page_437.h"
#include "real_page.h"
#include "sources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace syslevel;

namespace {

// The mark is a single byte on the page, so it counts as one character in every width.
const std::string kMark(1, syslevel::kCutMark);

// A text written with "»" for the cut mark, as the page holds it.
std::string mark(std::string text) {
    // "»" takes two bytes in UTF-8, the encoding this source must keep, and one on the page:
    // "»12u14" shrinks from 7 bytes to 6.
    for (std::size_t at; (at = text.find("»")) != std::string::npos;)
        text.replace(at, 2, kMark);
    return text;
}

// A root directory of files given by path, removed at the end.
class FixtureRoot {
  public:
    FixtureRoot() {
        // The process id keeps test processes running side by side apart, the counter the roots
        // within one process.
        m_dir = fs::temp_directory_path() /
                ("syslevel-table-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        fs::create_directories(m_dir);
    }
    ~FixtureRoot() { fs::remove_all(m_dir); }
    void write(const std::string& path, const std::string& text) {
        // The leading slash has to go: joining an absolute path with / would drop m_dir and write
        // to the real system.
        auto file = m_dir / path.substr(1);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void directory(const std::string& path) { fs::create_directories(m_dir / path.substr(1)); }
    std::string report() {
        // The messages are gathered only because collectEntries wants somewhere to put them; no
        // test here looks at them.
        Messages messages;
        std::string text;
        for (auto& entry : collectEntries(Root(m_dir.string()), messages))
            text += formatBlock(entry);
        return text;
    }

  private:
    fs::path m_dir;
    static inline int s_count = 0;
};

// The parts of shown between cut marks stand in level in this order, with
// something left out wherever a mark stands.
bool faithful(const std::string& shown, const std::string& level) {
    // Splitting at the marks always yields one part more than there are marks, and parts may be
    // empty. "252»38»" gives "252", "38" and "", while a leading mark gives an empty first part,
    // which every level starts with.
    std::vector<std::string> parts{""};
    for (char c : shown) {
        if (c == syslevel::kCutMark)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // Without a mark nothing may be missing, so only the full level will do.
    if (parts.size() == 1)
        return shown == level;
    std::size_t at = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        bool first = i == 0, last = i + 1 == parts.size();
        if (first) {
            if (!level.starts_with(part))
                return false;
            at = part.size();
            continue;
        }
        // Searching from at + 1 forces a gap of at least one character for the mark. The last part
        // is sought from the right because it must close the level: for "»1" against 1.1.1 a
        // search from the left would stop at the middle 1 and fail the end check below.
        auto found = last && !part.empty() ? level.rfind(part) : level.find(part, at + 1);
        if (found == std::string::npos || found <= at || found < at + (i > 0 ? 1 : 0))
            return false;
        if (last && !part.empty() && found + part.size() != level.size())
            return false;
        at = found + part.size();
    }
    return parts.back().empty() ? at < level.size() : true;
}

// Lets a level be checked as if it had no epoch, for pages that leave the epoch out without a
// mark.
std::string withoutEpochText(const std::string& v) {
    return std::string(withoutEpoch(v));
}

// One installed package and its expected page. The first four fields feed status() and log(), the
// rest are compared with what is read back.
struct PackageCase {
    const char* name;
    const char* source; // "" when the package is its own source
    const char* version;
    const char* prior; // "" when the log records no upgrade to the version
    // What the page shows behind the leading blank:
    const char* shownVersion;
    // No row shows more than seven characters of a level. Mostly the end is kept, since that is
    // where updates differ: »12u14 against »12u10. Where both levels end alike, as systemd's do in
    // -1~deb12u1, the part that differs is kept from the middle: 252»38» against 252»36».
    const char* shownCurrent;
    const char* shownPrior;
    // Name and upstream version where both fit in 16 characters, else the name alone, itself cut
    // if need be. "perl-base 5.36.0" just fits; base-passwd with 3.6.1 would take 17, so its
    // version is dropped.
    const char* tab;
};

// "»" in the expectations below is the cut mark.
const PackageCase kPackages[] = {
    {"libc-bin", "glibc", "2.36-9+deb12u14", "2.36-9+deb12u10", "2", "»12u14", "»12u10",
     "libc-bin 2.36"},
    {"bash", "", "5.2.15-2+b8", "5.2.15-2+b7", "5.2", "»2+b8", "»2+b7", "bash 5.2.15"},
    {"perl-base", "perl", "5.36.0-7+deb12u4", "5.36.0-7+deb12u2", "5", "»12u4", "»12u2",
     "perl-base 5.36.0"},
    {"bsdutils", "util-linux", "1:2.38.1-5+deb12u3", "1:2.38.1-5+deb12u2", "2", "»12u3", "»12u2",
     "bsdutils 2.38.1"},
    {"login", "shadow", "1:4.13+dfsg1-1+deb12u1", "1:4.13+dfsg1-1", "4", "»12u1", "»1-1",
     "login 4.13+dfsg1"},
    {"tar", "", "1.34+dfsg-1.2+deb12u1", "1.34+dfsg-1.2", "1", "»12u1", "»1.2", "tar 1.34+dfsg"},
    {"systemd", "", "252.38-1~deb12u1", "252.36-1~deb12u1", "252", "252»38»", "252»36»",
     "systemd 252.38"},
    {"libcap2", "libcap2", "1:2.66-4+deb12u2+b2", "1:2.66-4+deb12u1", "2", "»u2+b2", "»12u1",
     "libcap2 2.66"},
    {"gpgv", "gnupg2", "2.2.40-1.1+deb12u2", "2.2.40-1.1", "2.2", "»12u2", "»40-1.1",
     "gpgv 2.2.40"},
    {"tzdata", "", "2025b-0+deb12u2", "2025b-0+deb12u1", "20»", "»12u2", "»12u1", "tzdata 2025b"},
    {"libfoo1", "foo", "1.0~rc2-1", "1.0~rc1-1", "1", "»rc2-1", "»rc1-1", "libfoo1 1.0~rc2"},
    {"epochs", "", "2:1.0-1", "1:2.0-1", "1.0", "2:1.0-1", "1:2.0-1", "epochs 1.0"},
    {"xserver-xorg-legacy", "xorg-server", "2:21.1.7-3+deb12u13", "2:21.1.7-3+deb12u11", "21",
     "»12u13", "»12u11", "xserver-xorg-le»"},
    {"firefox-esr", "", "128.13.0esr-1~deb12u1", "128.12.0esr-1~deb12u1", "128", "128»13»",
     "128»12»", "firefox-esr"},
    {"binnmu", "", "1.0-1+b1", "1.0-1", "1.0", "»0-1+b1", "1.0-1", "binnmu 1.0"},
    {"dash", "", "0.5.12-2", "0.5.12-1", "0.5", "»5.12-2", "»5.12-1", "dash 0.5.12"},
    {"dpkg", "", "1.21.22", "1.21.21", "1", "1.21.22", "1.21.21", "dpkg 1.21.22"},
    {"libqt6core6", "qt6-base", "6.4.2+dfsg-10", "6.4.2+dfsg-9", "6.4", "»10", "»dfsg-9",
     "libqt6core6"},
    {"ncurses-base", "ncurses", "6.4-4", "", "6.4", "6.4-4", "none", "ncurses-base 6.4"},
    {"ncurses-bin", "ncurses", "6.4-4", "", "6.4", "6.4-4", "none", "ncurses-bin 6.4"},
    {"base-files", "", "12.4+deb12u11", "12.4+deb12u10", "12", "»12u11", "»12u10", "base-files"},
    {"base-passwd", "", "3.6.1", "", "3.6", "3.6.1", "none", "base-passwd"},
    {"init-system-helpers", "", "1.65.2", "1.65.1", "1", "1.65.2", "1.65.1", "init-system-hel»"},
    {"zlongupstream", "", "20230311.1.2.3.4-7", "20230311.1.2.3.4-6", "20»", "»3.4-7", "»3.4-6",
     "zlongupstream"},
};

// A dpkg status database, with a blank line closing each package's paragraph.
std::string status() {
    std::string text;
    for (auto& c : kPackages) {
        text += std::string("Package: ") + c.name + "\nStatus: install ok installed\n";
        text += "Essential: yes\nArchitecture: amd64\n";
        // The version in parentheses is the source's own. No row has 9.9 as its version, so a page
        // that took it for the package's level would fail.
        if (*c.source)
            text += std::string("Source: ") + c.source + " (9.9)\n";
        text +=
            std::string("Version: ") + c.version + "\nDescription: the " + c.name + " package\n\n";
    }
    return text;
}

// A row without a prior gets no log line, and its page must then say none.
std::string log() {
    std::string text;
    for (auto& c : kPackages)
        if (*c.prior)
            text += std::string("2025-01-01 10:00:00 upgrade ") + c.name + ":amd64 " + c.prior +
                    " " + c.version + "\n";
    return text;
}

} // namespace

TEST(PageTable, RealWorldDebianVersions) {
    FixtureRoot root;
    root.write("/var/lib/dpkg/status", status());
    root.write("/var/log/dpkg.log", log());
    auto pages = shownPages(root.report());
    ASSERT_EQ(pages.size(), std::size(kPackages));

    // A page's name line starts with the package name and a blank, so the text before the first
    // blank is the key.
    std::map<std::string, ShownPage> byName;
    std::set<std::string> ids, tabs;
    for (auto& page : pages) {
        auto name = page.name.substr(0, page.name.find(' '));
        byName[name] = page;
        // The insert reports false for a value already there. ncurses-base and ncurses-bin share
        // both source and version, so neither of these is enough to make an id distinct.
        EXPECT_TRUE(ids.insert(page.id).second) << "id" << page.id << " twice";
        EXPECT_TRUE(tabs.insert(page.tab).second) << "tab " << page.tab << " twice";
    }
    for (auto& c : kPackages) {
        SCOPED_TRACE(c.name);
        // Stops here on a missing page: the lookup below would add an empty one, and substr(1) on
        // its empty fields would throw.
        ASSERT_TRUE(byName.count(c.name));
        const auto& page = byName[c.name];
        // The field starts with a blank, so the index of its last other character is also the
        // length without that blank: " 2.2 " gives 3 and "2.2".
        auto version = page.version.substr(1, page.version.find_last_not_of(' '));
        EXPECT_EQ(version, mark(c.shownVersion));
        EXPECT_EQ(page.current, " " + mark(c.shownCurrent));
        EXPECT_EQ(page.prior, " " + mark(c.shownPrior));
        EXPECT_EQ(page.tab, mark(c.tab));
        EXPECT_EQ(page.type, " EP");

        // The rules, whatever the table expects.
        std::string current = c.version, prior = c.prior;
        auto shownCurrent = page.current.substr(1), shownPrior = page.prior.substr(1);
        // Either form will do: epochs needs its epoch shown, as 2:1.0-1 and 1:2.0-1 differ there,
        // while other pages may leave it out.
        EXPECT_TRUE(faithful(shownCurrent, current) ||
                    faithful(shownCurrent, withoutEpochText(current)))
            << shownCurrent;
        if (!prior.empty()) {
            EXPECT_NE(shownCurrent, shownPrior);
            EXPECT_TRUE(faithful(shownPrior, prior) ||
                        faithful(shownPrior, withoutEpochText(prior)))
                << shownPrior;
        }
        // A short version must be the start of the upstream version, which has no epoch: "2" for
        // 1:2.38.1-5+deb12u3 is held against 2.38.1.
        auto upstream = std::string(upstreamVersion(current));
        if (version.back() == syslevel::kCutMark) {
            EXPECT_TRUE(faithful(version, upstream)) << version;
        } else {
            EXPECT_TRUE(upstream.starts_with(version)) << version;
            // An unmarked version may stop only at the end of a whole number. "2" for 2.36 is
            // followed by a dot and passes, "2.3" would be followed by 6 and read as another
            // release. When nothing is left over, the dot stands in so that the check passes.
            auto next = upstream.size() > version.size() ? upstream[version.size()] : '.';
            EXPECT_TRUE(next == '.' || next == '+' || next == '-') << version;
        }
        EXPECT_EQ(page.version.find("ID"), std::string::npos);
        EXPECT_NE(page.id.substr(1), page.tab);
        // The name line holds both levels in full, epoch included, so what the narrow fields cut
        // can still be read there.
        std::string start = std::string(c.name) + " " + current;
        if (!prior.empty())
            start += " (prior " + prior + ")";
        EXPECT_TRUE(page.name.starts_with(start)) << page.name;
        // The source where the name, its levels and the source fit beside the tab.
        auto source = ", source " + std::string(c.source);
        // The source is demanded only when it differs from the package name, which leaves out
        // libcap2, and when the line has room for it. In other cases its absence or presence is
        // not checked.
        if (*c.source && std::string_view(c.source) != c.name &&
            start.size() + source.size() + 4 + page.tab.size() <= syslevel::kMaxLine) {
            EXPECT_NE(page.name.find(", source " + std::string(c.source) + ", "), std::string::npos)
                << page.name;
        }
        // The path follows from the package name alone; this root holds no such file.
        EXPECT_EQ(page.filename, "/var/lib/dpkg/info/" + std::string(c.name) + ".list");
    }
}

// Both releases are names of directories below /lib/modules; an empty prior means only one is
// installed.
struct KernelCase {
    const char* current;
    const char* prior;
    const char* shownVersion;
    const char* shownCurrent;
    const char* shownPrior;
};

// With no log in the root, the prior can come only from the second directory. 6.1.0-18 has to rank
// above 6.1.0-9 by number, as plain text order would put 9 last. The version follows the
// whole-number rule too: 6.1.0 shows 6.1, but 6.12.9 only 6. 5.10.0-28 shows 5»28», since 5.10»28»
// would take eight characters.
TEST(PageTable, KernelReleases) {
    const KernelCase cases[] = {
        {"6.1.0-18-amd64", "6.1.0-17-amd64", "6.1", "6.1»18»", "6.1»17»"},
        {"6.1.0-18-amd64", "6.1.0-9-amd64", "6.1", "6.1»18»", "6.1»9»"},
        {"6.1.0-18-amd64", "", "6.1", "6.1»18»", "none"},
        {"6.18.44-fc-v4990", "", "6", "»v4990", "none"},
        {"5.10.0-28-cloud-amd64", "5.10.0-26-cloud-amd64", "5", "5»28»", "5»26»"},
        {"6.5.0-1-custom+", "6.4.0-1-custom+", "6.5", "6.5.0»", "6.4.0»"},
        {"6.12.9", "6.12.8", "6", "6.12.9", "6.12.8"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.current);
        // A fresh root for each case, or the kernels of earlier cases would count as installed
        // too.
        FixtureRoot root;
        root.directory(std::string("/lib/modules/") + c.current);
        if (*c.prior)
            root.directory(std::string("/lib/modules/") + c.prior);
        auto pages = shownPages(root.report());
        ASSERT_EQ(pages.size(), 1u);
        const auto& page = pages[0];
        EXPECT_EQ(page.version.substr(1, page.version.find_last_not_of(' ')), mark(c.shownVersion));
        EXPECT_EQ(page.current, " " + mark(c.shownCurrent));
        EXPECT_EQ(page.prior, " " + mark(c.shownPrior));
        // The expected text comes from the program's own abbreviate, so this checks which text the
        // tab holds, not where it is cut.
        EXPECT_EQ(page.tab, abbreviate(c.current, kTabChars));
        EXPECT_EQ(page.type, " KN");
        EXPECT_TRUE(faithful(page.current.substr(1), c.current));
        if (*c.prior) {
            EXPECT_NE(page.current, page.prior);
        }
    }
}

// The contents of the two release files and the page expected from them. The id is the codename
// where there is one, else the ID field.
struct ReleaseCase {
    const char* osRelease;
    const char* debianVersion; // nullptr: no such file
    const char* shownVersion;
    const char* shownCurrent;
    const char* id;
    const char* tab;
};

// Debian's own file gives the finer level, 12.11 where VERSION_ID says 12, but a text like
// bookworm/sid is no level: Ubuntu keeps 22.04, and trixie, without a VERSION_ID, shows n/a. Arch
// falls back to its BUILD_ID. The tab takes only the first word of NAME.
TEST(PageTable, Releases) {
    const ReleaseCase cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nID=debian\nVERSION_ID=\"12\"\nVERSION_CODENAME=bookworm\n",
         "12.11\n", "12", "12.11", "bookworm", "Debian 12"},
        {"NAME=Debian\nID=debian\nVERSION_ID=9\n", "9.13\n", "9", "9.13", "debian", "Debian 9"},
        {"NAME=Ubuntu\nID=ubuntu\nID_LIKE=debian\nVERSION_ID=\"22.04\"\n"
         "VERSION_CODENAME=jammy\n",
         "bookworm/sid\n", "22", "22.04", "jammy", "Ubuntu 22.04"},
        {"NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling\n", nullptr, "ro»", "rolling", "arch",
         "Arch rolling"},
        {"NAME=Alpine\nID=alpine\nVERSION_ID=3.18.4\n", nullptr, "3", "3.18.4", "alpine",
         "Alpine 3.18.4"},
        {"NAME=\"Debian GNU/Linux\"\nID=debian\nVERSION_CODENAME=trixie\n", "trixie/sid\n", "n/a",
         "n/a", "trixie", "Debian"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.osRelease);
        FixtureRoot root;
        root.write("/etc/os-release", c.osRelease);
        if (c.debianVersion)
            root.write("/etc/debian_version", c.debianVersion);
        auto pages = shownPages(root.report());
        ASSERT_EQ(pages.size(), 1u);
        const auto& page = pages[0];
        EXPECT_EQ(page.version.substr(1, page.version.find_last_not_of(' ')), mark(c.shownVersion));
        // Compared without mark(), as no current level or tab in these cases is cut; a new case
        // with "»" in either would need it.
        EXPECT_EQ(page.current, std::string(" ") + c.shownCurrent);
        EXPECT_EQ(page.prior, " none");
        EXPECT_EQ(page.id, std::string(" ") + c.id);
        EXPECT_EQ(page.tab, c.tab);
        EXPECT_EQ(page.type, " OS");
    }
}
