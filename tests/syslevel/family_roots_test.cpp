// The readers on roots that rpm, dnf, zypper and pacman made themselves
// (tests/syslevel/families/make_roots.sh, run before these tests), and on
// hostile copies of them.
#include "families.h"
#include "package_system.h"
#include "pacman.h"
#include "rpm_history.h"
#include "rpmdb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace syslevel;

namespace {

// Opens directories as a Root, finds the package database below each, and compares installed
// versions, and prior versions gathered from histories and logs through PriorLevels, with literal
// expected values. The prepared roots under kRoots are only read in place; a test that alters one
// first copies it into a Scratch, so the tests do not disturb each other. Databases with contents
// that rpm would not write are built row by row with MadeRpmDatabase and header(). Where path
// lookup matters, the same checks run under both resolvers and have to agree.
const fs::path kRoots = FAMILY_ROOTS;

// A scratch directory of its own, removed at the end.
class Scratch {
  public:
    // The process id keeps test processes running at the same time apart, and the counter keeps
    // several Scratch objects within one process apart.
    Scratch() {
        m_dir = fs::temp_directory_path() /
                ("syslevel-family-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        fs::create_directories(m_dir);
    }
    ~Scratch() { fs::remove_all(m_dir); }
    const fs::path& dir() const { return m_dir; }
    // A copy of one of the made roots, links kept as links.
    fs::path copyOf(const std::string& name) {
        auto to = m_dir / name;
        // No overwrite option is given, so copying the same name twice into one Scratch throws
        // when it meets the first file already there.
        fs::copy(kRoots / name, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        return to;
    }
    void link(const fs::path& at, const fs::path& target) {
        // remove_all takes away a file or a whole folder, but of a symlink only the link itself.
        // Replacing an earlier link therefore leaves its target alone, even when that is /dev/zero
        // or one of the made roots.
        fs::remove_all(at);
        fs::create_directories(at.parent_path());
        fs::create_symlink(target, at);
    }

  private:
    fs::path m_dir;
    static inline int s_count = 0;
};

// Every entry below dir with its size and time of change: a reader that
// writes, creates or touches anything changes it.
std::map<std::string, std::pair<std::uintmax_t, long>> snapshot(const fs::path& dir) {
    // dir itself gets no entry, only what lies below it. Callers therefore pass the scratch
    // directory that holds the copied root, so that the root's own folder is covered too.
    std::map<std::string, std::pair<std::uintmax_t, long>> entries;
    for (auto& entry : fs::recursive_directory_iterator(dir)) {
        struct stat info;
        // lstat describes a link rather than its target, so a link to a device can be recorded.
        // Folders are entries as well: a file created and deleted again still shows through the
        // changed time of its folder.
        if (lstat(entry.path().c_str(), &info) == 0)
            entries[entry.path().string()] = {static_cast<std::uintmax_t>(info.st_size),
                                              info.st_mtim.tv_sec * 1000000000L +
                                                  info.st_mtim.tv_nsec};
    }
    return entries;
}

// Comparing the whole list checks the number of packages and their order along with the versions.
std::vector<std::string> evrs(const std::vector<RpmPackage>& packages) {
    std::vector<std::string> out;
    for (auto& p : packages)
        out.push_back(p.evr());
    return out;
}

// Finds the database and opens it in one step. On failure the pointer is null and error holds the
// reason, which the tests print.
std::unique_ptr<RpmDatabase> openRpm(const Root& root, std::string& error) {
    return RpmDatabase::open(root, findRpmDatabase(root), error);
}

// One package to look up: installed is the version whose arrival is searched for, prior the
// version expected before it, with "" for none known.
struct Wanted {
    const char* package;
    const char* arch;
    const char* installed;
    const char* prior;
};

// Registers the wanted packages, lets read fill in the priors from one source and compares them.
// read is any callable taking the PriorLevels and the Problems, so the same table can be run
// against several sources.
void expectPriors(const std::vector<Wanted>& wanted, auto read) {
    PriorLevels priors;
    for (auto& w : wanted)
        priors.want(w.package, w.arch, w.installed);
    Problems problems;
    EXPECT_TRUE(read(priors, problems));
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Relies on want() handing out indexes in call order from 0; the dateOf(0) and prior(0) calls
    // further down rest on the same rule.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(priors.prior(i), wanted[i].prior) << wanted[i].package;
}

constexpr Root::Resolver kResolvers[] = {Root::Resolver::Kernel, Root::Resolver::Walk};

} // namespace

TEST(RpmRoot, PackagesByNameAndProvide) {
    for (auto resolver : kResolvers) {
        Root root((kRoots / "rpm").string());
        root.setResolver(resolver);
        auto file = findRpmDatabase(root);
        EXPECT_EQ(file.backend, RpmBackend::Sqlite);
        EXPECT_EQ(file.path, "/usr/lib/sysimage/rpm/rpmdb.sqlite");
        std::string error;
        auto db = openRpm(root, error);
        ASSERT_TRUE(db) << error;
        auto glibc = db->named("glibc");
        ASSERT_EQ(glibc.size(), 1u);
        EXPECT_EQ(glibc[0].evr(), "2.38-16.fc39");
        EXPECT_EQ(glibc[0].arch, "x86_64");
        EXPECT_EQ(glibc[0].summary, "The GNU libc libraries");
        EXPECT_EQ(glibc[0].sourceRpm, "glibc-2.38-16.fc39.src.rpm");
        // Two versions of the kernel are installed side by side, so one name gives two packages,
        // here the older first.
        EXPECT_EQ(evrs(db->named("kernel-core")),
                  (std::vector<std::string>{"6.6.9-200.fc39", "6.6.13-200.fc39"}));
        EXPECT_EQ(evrs(db->named("xorg-x11-server-Xorg")),
                  (std::vector<std::string>{"1:21.1.11-1.fc39"}));
        auto release = db->providing("system-release");
        ASSERT_EQ(release.size(), 1u);
        EXPECT_EQ(release[0].name, "fedora-release");
        // Names match in full: "glib" must not find glibc. The quoted text on the next line has to
        // be looked up as a plain name and not become part of the SQL.
        EXPECT_TRUE(db->named("glib").empty());
        EXPECT_TRUE(db->named("' OR 1=1 --").empty());
        EXPECT_TRUE(db->problems.empty());
    }
}

// rpm itself creates files while it only queries; this reader creates,
// changes and locks nothing, beside the database or anywhere else.
TEST(RpmRoot, ReadingLeavesEveryFileAsItWas) {
    Scratch scratch;
    auto copy = scratch.copyOf("rpm");
    // SQLite creates these two files when it opens a database in WAL mode. With none at the start,
    // a reader that lets this happen shows up as new entries in the second snapshot.
    fs::remove(copy / "usr/lib/sysimage/rpm/rpmdb.sqlite-wal");
    fs::remove(copy / "usr/lib/sysimage/rpm/rpmdb.sqlite-shm");
    auto before = snapshot(scratch.dir());
    {
        Root root(copy.string());
        std::string error;
        auto db = openRpm(root, error);
        ASSERT_TRUE(db) << error;
        EXPECT_EQ(db->named("systemd").size(), 1u);
        PriorLevels priors;
        priors.want("glibc", "x86_64", "2.38-16.fc39");
        Problems problems;
        // The result is not checked, since only the traces the call leaves on disk matter here.
        readDnfHistory(root, priors, problems);
    }
    // Taken after the block has destroyed db and root, so whatever closing them does to the files
    // is compared too.
    EXPECT_EQ(snapshot(scratch.dir()), before);
}

// A -wal beside the database is not read: not one that SQLite itself
// would apply (here one that takes glibc out of the index), not junk, and
// no -shm that is a link to a device.
TEST(RpmRoot, WalBesideTheDatabaseIsNotUsed) {
    Scratch scratch;
    auto copy = scratch.copyOf("rpm");
    auto folder = copy / "usr/lib/sysimage/rpm";
    fs::remove(folder / "rpmdb.sqlite-wal");
    fs::remove(folder / "rpmdb.sqlite-shm");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "rpmdb.sqlite").c_str(), &writer), SQLITE_OK);
    // Closing the last connection normally moves the WAL into the database and deletes it. The
    // deletion of glibc would then be in the main file, and the test could no longer tell whether
    // the -wal had been read.
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "DELETE FROM Name WHERE key = 'glibc'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(writer);
    // Makes sure the deletion is still waiting in the -wal; with an empty one the checks below
    // would pass without testing anything.
    ASSERT_GT(fs::file_size(folder / "rpmdb.sqlite-wal"), 0u);
    fs::remove(folder / "rpmdb.sqlite-shm");
    // The first pass keeps the valid WAL that deletes glibc, the second overwrites it with 100000
    // equal bytes. In both, glibc has to come from the main database file.
    for (bool junk : {false, true}) {
        if (junk)
            std::ofstream(folder / "rpmdb.sqlite-wal", std::ios::binary | std::ios::trunc)
                << std::string(100000, '\x37');
        scratch.link(folder / "rpmdb.sqlite-shm", "/dev/zero");
        // Taken inside the loop, after the junk and the link are in place, so only changes made by
        // the reader count.
        auto before = snapshot(scratch.dir());
        Root root(copy.string());
        std::string error;
        auto db = openRpm(root, error);
        ASSERT_TRUE(db) << error;
        EXPECT_EQ(evrs(db->named("glibc")), std::vector<std::string>{"2.38-16.fc39"});
        EXPECT_EQ(snapshot(scratch.dir()), before);
    }
}

// The backend read is the one whose database the root holds, dpkg's first;
// one that cannot be read gives the kernel alone and says why.
TEST(PackageSystem, TheHeldBackendGivesTheBlocks) {
    Scratch scratch;
    // This root holds an rpm database and, once the status file is written, a dpkg one. The table
    // below expects dpkg to win.
    auto dpkg = scratch.copyOf("rpm");
    fs::create_directories(dpkg / "var/lib/dpkg");
    std::ofstream(dpkg / "var/lib/dpkg/status")
        << "Package: base-files\nStatus: install ok installed\nVersion: 12.4\n"
           "Essential: yes\n\n";
    auto ndb = scratch.dir() / "ndb";
    fs::create_directories(ndb / "usr/lib/sysimage/rpm");
    std::ofstream(ndb / "usr/lib/sysimage/rpm/Packages.db") << "ndb";
    auto none = scratch.dir() / "none";
    fs::create_directories(none);
    struct Case {
        fs::path root;
        const PackageSystem* held;
        bool packagesRead;
    };
    // held is compared by address with the global package systems. The ndb root shows that a
    // backend can be recognised while its packages cannot be read, and the empty one that
    // packageSystemOf() accepts a null pointer and still gives a usable system.
    for (auto& [path, held, read] : std::vector<Case>{{kRoots / "rpm", &kRpmSystem, true},
                                                      {kRoots / "dnf", &kRpmSystem, true},
                                                      {kRoots / "zypper", &kRpmSystem, true},
                                                      {kRoots / "pacman", &kPacmanSystem, true},
                                                      {dpkg, &kDpkgSystem, true},
                                                      {ndb, &kRpmSystem, false},
                                                      {none, nullptr, false}}) {
        SCOPED_TRACE(path.string());
        Root root(path.string());
        EXPECT_EQ(heldPackageSystem(root), held);
        Messages messages;
        auto blocks = packageSystemOf(held).blocks(root, 32, {}, messages, nullptr);
        EXPECT_EQ(blocks.packagesRead, read);
        if (read) {
            ASSERT_FALSE(blocks.entries.empty());
            EXPECT_LE(blocks.entries.size(), 32u);
            EXPECT_EQ(blocks.entries.back().family, std::nullopt) << "the caller names the family";
        } else {
            EXPECT_TRUE(blocks.entries.empty()) << "no kernel below the root";
            EXPECT_NE(
                std::find(messages.begin(), messages.end(), "no kernel in /boot or /lib/modules"),
                messages.end());
        }
    }
}

TEST(RpmRoot, OtherBackendsAreNamed) {
    Scratch scratch;
    std::ofstream(scratch.dir() / "x") << "";
    fs::create_directories(scratch.dir() / "usr/lib/sysimage/rpm");
    fs::create_directories(scratch.dir() / "var/lib/rpm");
    std::ofstream(scratch.dir() / "usr/lib/sysimage/rpm/Packages.db") << "ndb";
    std::ofstream(scratch.dir() / "var/lib/rpm/Packages") << "bdb";
    Root root(scratch.dir().string());
    auto file = findRpmDatabase(root);
    EXPECT_EQ(file.backend, RpmBackend::Ndb);
    std::string error;
    EXPECT_FALSE(RpmDatabase::open(root, file, error));
    EXPECT_EQ(error, "the rpm database backend ndb is not read");
    // Both files were there for the first lookup and ndb was chosen. Taking Packages.db away lets
    // the bdb file in the other folder be found.
    fs::remove(scratch.dir() / "usr/lib/sysimage/rpm/Packages.db");
    EXPECT_EQ(findRpmDatabase(root).backend, RpmBackend::Bdb);
    // Junk where the sqlite database should be.
    std::ofstream(scratch.dir() / "var/lib/rpm/rpmdb.sqlite") << std::string(8192, 'j');
    EXPECT_FALSE(openRpm(root, error));
    EXPECT_FALSE(error.empty());
}

TEST(DnfRoot, PriorsFromHistoryAndFromRpmLog) {
    // One table serves both the history database and the rpm log, so the two sources have to give
    // the same priors. An empty prior means that the source knows no earlier version.
    const std::vector<Wanted> wanted = {
        {"glibc", "x86_64", "2.38-16.fc39", "2.38-14.fc39"},
        {"bash", "noarch", "5.2.26-1.fc39", "1.0-1.fc39"},
        {"systemd", "x86_64", "254.10-1.fc39", "254.7-1.fc39"},
        {"kernel-core", "x86_64", "6.6.9-200.fc39", ""},
        {"sudo", "x86_64", "1.9.15-1.fc39", ""},
    };
    Root root((kRoots / "dnf").string());
    expectPriors(wanted, [&](PriorLevels& p, Problems& e) { return readDnfHistory(root, p, e); });
    // The date of the upgrade, from the transaction's start.
    PriorLevels dated;
    dated.want("glibc", "x86_64", "2.38-16.fc39");
    Problems problems;
    readDnfHistory(root, dated, problems);
    // The exact time depends on when the root was made, so only the form is checked: a date and
    // time such as 2024-01-30 10:00:00 has 10 + 1 + 8 = 19 characters.
    EXPECT_EQ(dated.dateOf(0).size(), 19u) << dated.dateOf(0);
    EXPECT_TRUE(dated.dateOf(0).starts_with("20")) << dated.dateOf(0);
    expectPriors(wanted, [&](PriorLevels& p, Problems& e) { return readDnfRpmLogs(root, p, e); });
    std::string error;
    auto db = openRpm(root, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(evrs(db->named("glibc")), std::vector<std::string>{"2.38-16.fc39"});
}

TEST(ZypperRoot, PriorFromThePreviousInstall) {
    Root root((kRoots / "zypper").string());
    // A line of zypp's history carries only the version being installed, so the prior 2.38-14.fc39
    // has to come from an earlier line about the same package.
    expectPriors({{"glibc", "x86_64", "2.38-16.fc39", "2.38-14.fc39"},
                  {"libQt6Widgets6", "x86_64", "6.6.1-1.1", ""},
                  {"zypper", "x86_64", "1.14.68-1.1", ""}},
                 [&](PriorLevels& p, Problems& e) { return readZyppHistory(root, p, e); });
    std::string error;
    auto db = openRpm(root, error);
    ASSERT_TRUE(db) << error;
    auto release = db->providing("system-release");
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].name, "opensuse-release");
}

TEST(PacmanRoot, DatabaseAndLog) {
    for (auto resolver : kResolvers) {
        Root root((kRoots / "pacman").string());
        root.setResolver(resolver);
        EXPECT_TRUE(hasPacmanDatabase(root));
        // Five names are asked for and four are installed. A name that is not there is simply left
        // out of the result and is not reported as a problem.
        auto db = readPacmanPackages(root, {"base", "glibc", "linux", "systemd", "absent"});
        EXPECT_TRUE(db.problems.empty());
        std::map<std::string, PacmanPackage> byName;
        for (auto& p : db.packages)
            byName[p.name] = p;
        // Has to stop the test on failure: operator[] on the map would quietly insert an empty
        // package for a missing name.
        ASSERT_EQ(byName.size(), 4u);
        EXPECT_EQ(byName["glibc"].version, "2.39-1");
        EXPECT_EQ(byName["glibc"].description, "GNU C Library");
        EXPECT_EQ(byName["linux"].version, "6.7.4.arch1-1");
        EXPECT_EQ(byName["base"].depends,
                  (std::vector<std::string>{"filesystem", "gcc-libs", "glibc", "bash", "coreutils",
                                            "pacman", "systemd", "tilde", "letter", "rc", "sinking",
                                            "gone", "fresh", "epochy"}));
    }
    Root root((kRoots / "pacman").string());
    expectPriors({{"glibc", "x86_64", "2.39-1", "2.38-7"},
                  {"linux", "x86_64", "6.7.4.arch1-1", "6.7.3.arch1-1"},
                  {"bash", "x86_64", "5.2.026-2", ""},
                  {"systemd", "x86_64", "255.3-2", ""}},
                 [&](PriorLevels& p, Problems& e) { return readPacmanLog(root, p, e); });
}

// Names the database or log that glibcFrom() reads, so a table of cases can pair each path with
// the reader that depends on it.
enum class Source { RpmDatabase, DnfHistory, DnfRpmLog, ZyppHistory, PacmanDatabase, PacmanLog };

// What one source gives of glibc below root: its installed version or its
// prior one; empty when it gives nothing.
std::string glibcFrom(const Root& root, Source source) {
    if (source == Source::RpmDatabase) {
        std::string error;
        auto db = openRpm(root, error);
        auto found = db ? db->named("glibc") : std::vector<RpmPackage>{};
        return found.empty() ? std::string() : found[0].evr();
    }
    if (source == Source::PacmanDatabase) {
        auto db = readPacmanPackages(root, {"glibc"});
        return db.packages.empty() ? std::string() : db.packages[0].version;
    }
    PriorLevels priors;
    // A prior counts only for a change that led to the wanted version, so this has to be the
    // version installed in the made root: 2.39-1 for pacman, 2.38-16.fc39 for the rpm family.
    priors.want("glibc", "x86_64", source == Source::PacmanLog ? "2.39-1" : "2.38-16.fc39");
    Problems problems;
    switch (source) {
    case Source::DnfHistory:
        readDnfHistory(root, priors, problems);
        break;
    case Source::DnfRpmLog:
        readDnfRpmLogs(root, priors, problems);
        break;
    case Source::ZyppHistory:
        readZyppHistory(root, priors, problems);
        break;
    // Only PacmanLog is left here, as the two database sources have returned above.
    default:
        readPacmanLog(root, priors, problems);
        break;
    }
    return priors.prior(0);
}

// Each database file and log, and the folders that hold them, replaced by
// a link to the real one outside the root (absolute, and relative with
// more ".." than the root is deep): nothing of it is read.
TEST(HostileRoots, LinksOutOfTheRootLeadNowhere) {
    struct Case {
        const char* made; // the root copied
        const char* path; // what becomes a link
        Source source;
    };
    const Case cases[] = {
        {"rpm", "usr/lib/sysimage/rpm/rpmdb.sqlite", Source::RpmDatabase},
        {"rpm", "usr/lib/sysimage/rpm", Source::RpmDatabase},
        {"dnf", "var/lib/dnf/history.sqlite", Source::DnfHistory},
        {"dnf", "var/lib/dnf", Source::DnfHistory},
        {"dnf", "var/log/dnf.rpm.log", Source::DnfRpmLog},
        {"zypper", "var/log/zypp/history", Source::ZyppHistory},
        {"zypper", "var/log/zypp", Source::ZyppHistory},
        {"pacman", "var/lib/pacman/local", Source::PacmanDatabase},
        {"pacman", "var/lib/pacman/local/glibc-2.39-1/desc", Source::PacmanDatabase},
        {"pacman", "var/log/pacman.log", Source::PacmanLog},
    };
    for (auto& c : cases) {
        for (bool relative : {false, true}) {
            SCOPED_TRACE(std::string(c.made) + " " + c.path + (relative ? " relative" : ""));
            // A fresh copy for each case and each form of link, because the link destroys the file
            // or folder it replaces.
            Scratch scratch;
            auto copy = scratch.copyOf(c.made);
            Root original(copy.string());
            // Reads the untouched copy first. Without this, an empty answer further down could
            // mean that the data was never there rather than that the link was not followed.
            ASSERT_NE(glibcFrom(original, c.source), "") << "the made root lacks what is tested";
            auto real = fs::absolute(kRoots / c.made / c.path).string();
            // real starts with a slash, so it can follow the last ".." directly. Extra ".." at the
            // top of the file system stay there, so the link does reach the real file when
            // followed normally, and a reader that follows it returns a version and fails the
            // test.
            scratch.link(copy / c.path, relative ? "../../../../../../../../../.." + real : real);
            for (auto resolver : kResolvers) {
                Root root(copy.string());
                root.setResolver(resolver);
                EXPECT_EQ(glibcFrom(root, c.source), "");
            }
        }
    }
}

// What else the readers look at, each a link out of the root in turn: a
// rotation of dnf's log, dnf's protected names, the kernel's pkgbase.
TEST(HostileRoots, LinksOutLeadNowhereForRotationsAndNames) {
    // A missing report and a missing component both give false, so each check for absence below is
    // preceded by one that the component was found.
    auto hasComponent = [](const Root& root, const std::string& package) {
        std::vector<std::string> messages;
        auto report = familyComponents(root, 33, messages);
        if (report)
            for (auto& c : report->components)
                if (c.package == package)
                    return true;
        return false;
    };
    for (auto resolver : kResolvers) {
        Scratch scratch;
        auto dnf = scratch.copyOf("dnf");
        fs::remove(dnf / "var/lib/dnf/history.sqlite");
        // With the current log renamed, the prior can come only from the rotated file, which is
        // the one replaced by a link below.
        fs::rename(dnf / "var/log/dnf.rpm.log", dnf / "var/log/dnf.rpm.log.1");
        Root root(dnf.string());
        root.setResolver(resolver);
        ASSERT_EQ(glibcFrom(root, Source::DnfRpmLog), "2.38-14.fc39");
        // sudo counts as a component here through the names in protected.d; once that folder is a
        // link out of the root, it has to disappear.
        ASSERT_TRUE(hasComponent(root, "sudo"));
        scratch.link(dnf / "var/log/dnf.rpm.log.1",
                     fs::absolute(kRoots / "dnf/var/log/dnf.rpm.log"));
        scratch.link(dnf / "etc/dnf/protected.d", fs::absolute(kRoots / "dnf/etc/dnf/protected.d"));
        // The same Root object is asked before and after the links are made, so the answers have
        // to follow the files as they are now.
        EXPECT_EQ(glibcFrom(root, Source::DnfRpmLog), "");
        EXPECT_FALSE(hasComponent(root, "sudo"));

        auto pacman = scratch.copyOf("pacman");
        Root arch(pacman.string());
        arch.setResolver(resolver);
        // Here it is the pkgbase file that makes linux a component, and linking that one file away
        // is enough to lose it.
        ASSERT_TRUE(hasComponent(arch, "linux"));
        auto pkgbase = pacman / "usr/lib/modules/6.7.4-arch1-1/pkgbase";
        scratch.link(pkgbase,
                     fs::absolute(kRoots / "pacman/usr/lib/modules/6.7.4-arch1-1/pkgbase"));
        EXPECT_FALSE(hasComponent(arch, "linux"));
    }
}

namespace {

// An rpm database of our own making, in rpm's schema, for blobs rpm
// would never write.
class MadeRpmDatabase {
  public:
    explicit MadeRpmDatabase(const fs::path& root) : m_root(root) {
        auto folder = root / "var/lib/rpm";
        fs::create_directories(folder);
        EXPECT_EQ(sqlite3_open((folder / "rpmdb.sqlite").c_str(), &m_db), SQLITE_OK);
        // The BEGIN at the end opens one transaction for all later inserts, which spares a commit
        // for each row. Nothing is visible to another connection until close() commits, so tests
        // let this object go out of scope before they open the root.
        exec("CREATE TABLE Packages (hnum INTEGER PRIMARY KEY AUTOINCREMENT, blob BLOB NOT NULL);"
             "CREATE TABLE Name (key TEXT NOT NULL, hnum INTEGER NOT NULL, idx INTEGER NOT NULL);"
             "CREATE TABLE Providename (key TEXT NOT NULL, hnum INTEGER NOT NULL, idx INTEGER);"
             "CREATE INDEX Name_key_idx ON Name(key); BEGIN");
    }
    ~MadeRpmDatabase() { close(); }
    void close() {
        // Makes a second call do nothing, so the destructor can follow an explicit close().
        if (!m_db)
            return;
        exec("COMMIT");
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    // Stores a blob and an index row pointing to it. name goes only into the index and is not
    // compared with the name inside the blob, which lets a test file one package under another's
    // name.
    void add(const std::string& name, const std::string& blob) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO Packages (blob) VALUES (?)", -1, &s, nullptr);
        sqlite3_bind_blob(s, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        // hnum is the table's integer primary key and so equals the row id; last_insert_rowid() is
        // the number of the blob just stored, as long as no other insert comes between.
        sqlite3_prepare_v2(m_db, "INSERT INTO Name VALUES (?, last_insert_rowid(), 0)", -1, &s,
                           nullptr);
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    }

  private:
    fs::path m_root;
    sqlite3* m_db = nullptr;
};

// Writes a number with its highest byte first, as rpm headers hold it: 1000 is 0x3e8 and becomes
// the bytes 00 00 03 e8.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A header with a name and a version, the data padded to size bytes.
std::string header(const std::string& name, const std::string& version, std::size_t size = 0) {
    std::string data = name + '\0' + version + '\0';
    // max keeps a small or omitted size from cutting off the two strings.
    data.resize(std::max(size, data.size()), '\0');
    // Two counts, then two index entries of tag, type, offset and count, then the data: 8 + 2 * 16
    // = 40 bytes before the strings. For glibc 2.38 the data is 6 + 5 = 11 bytes, the version
    // starts at offset 6 and the blob is 51 bytes long.
    return be32(2) + be32(static_cast<std::uint32_t>(data.size())) + be32(1000) + be32(6) +
           be32(0) + be32(1) + be32(1001) + be32(6) +
           be32(static_cast<std::uint32_t>(name.size() + 1)) + be32(1) + data;
}

} // namespace

TEST(HostileRoots, BlobsThatLieAreReportedAndPassedOver) {
    Scratch scratch;
    {
        MadeRpmDatabase made(scratch.dir());
        made.add("glibc", header("glibc", "2.38"));
        // The first 30 bytes end inside the second index entry, which covers bytes 24 to 39.
        made.add("glibc", header("glibc", "2.39").substr(0, 30)); // cut short
        made.add("glibc", be32(0xffffffff) + be32(0xffffffff));   // counts of 4 G
        auto longer = header("glibc", "2.40");
        // Bytes 4 to 7 hold the data size and byte 7 is its lowest, so the claimed size goes from
        // 11 to 111 while the data stays 11 bytes long.
        longer[7] = static_cast<char>(longer[7] + 100); // data size too large
        made.add("glibc", longer);
        made.add("glibc", header("bash", "5.2")); // indexed under another name
    }
    Root root(scratch.dir().string());
    std::string error;
    auto db = openRpm(root, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(evrs(db->named("glibc")), std::vector<std::string>{"2.38"});
    // Four of the five blobs are rejected, but only three are malformed. The bash header is valid
    // and merely belongs to another package, so it is passed over without a problem.
    EXPECT_EQ(db->problems.size(), 3u);
}

// A view or a trigger in place of rpm's tables is not run.
TEST(HostileRoots, ViewsInPlaceOfTablesAreRefused) {
    Scratch scratch;
    fs::create_directories(scratch.dir() / "var/lib/rpm");
    sqlite3* db = nullptr;
    sqlite3_open((scratch.dir() / "var/lib/rpm/rpmdb.sqlite").c_str(), &db);
    // The view yields glibc rows without end, so a query on it would not finish. The reader has to
    // check that Name is a table before it queries it; the other two are real tables, which leaves
    // the view as the only reason to refuse.
    sqlite3_exec(db,
                 "CREATE TABLE Packages (hnum INTEGER PRIMARY KEY, blob BLOB);"
                 "CREATE TABLE Providename (key TEXT, hnum INTEGER);"
                 "CREATE VIEW Name AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
                 "FROM c) SELECT 'glibc' AS key, x AS hnum FROM c",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Root root(scratch.dir().string());
    std::string error;
    EXPECT_FALSE(openRpm(root, error));
    EXPECT_EQ(error, "no table Name");
}

// A database of 43 MB: the packages asked for are found through the index
// and only their blobs read.
TEST(HostileRoots, LargeDatabase) {
    Scratch scratch;
    {
        MadeRpmDatabase made(scratch.dir());
        for (int i = 0; i < 21000; ++i)
            made.add("pkg" + std::to_string(i), header("pkg" + std::to_string(i), "1.0", 2000));
        // Added last, so a scan in row order would pass all 21000 other packages before it reached
        // glibc.
        made.add("glibc", header("glibc", "2.38", 2000));
    }
    auto size = fs::file_size(scratch.dir() / "var/lib/rpm/rpmdb.sqlite");
    // Confirms that the database is as large as intended: the blobs take 21001 * 2040 = 42,842,040
    // bytes, and pages and indexes have to bring the file above 43 << 20 = 45,088,768.
    EXPECT_GT(size, 43u << 20);
    Root root(scratch.dir().string());
    std::string error;
    auto db = openRpm(root, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(evrs(db->named("glibc")), std::vector<std::string>{"2.38"});
    EXPECT_EQ(evrs(db->named("pkg20999")), std::vector<std::string>{"1.0"});
}
