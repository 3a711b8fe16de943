// Whole runs of the syslevel command on fixture roots.
#include "code_page_437.h"
#include "page_view.h"
#include "syslevel_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

static std::string fixture(const char* name) {
    return std::string(FIXTURES) + "/" + name;
}

// Root names a fixture directory, and its path is passed as a separate argument; the form with an
// equals sign is tested under Usage.
static Run runOn(const char* root) {
    return runSyslevel({"--root", fixture(root)});
}

TEST(SyslevelRun, DebianLikeRoot) {
    auto run = runOn("debian");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The report is in code page 437, where the cut mark is one byte, while this source holds it
    // as UTF-8, where it takes two. Field widths therefore count in the raw output, not in the
    // converted text.
    EXPECT_EQ(cp437::toUtf8(run.out), R"(/etc/os-release
Debian GNU/Linux 12.5, release 12 (bookworm), operating-system Debian 12
Version 12  12 ID bookworm
Type OS
Current CSD: 12.5
Prior CSD: none

/lib/modules/6.1.0-18-amd64
Linux 6.1.0-18-amd64 (prior 6.1.0-17-amd64), newest installe», Linux-kernel-release 6.1.0-18-amd64
Version 6.1 6.1.0-18-amd64 ID linux
Type KN
Current CSD: 6.1»18»
Prior CSD: 6.1»17»

/var/lib/dpkg/info/libc6:amd64.list
libc6 2.36-9+deb12u4, GNU C Library: Shared libraries, system-C-library libc6 2.36
Version 2   2.36 ID libc6
Type LC
Current CSD: »12u4
Prior CSD: none

/var/lib/dpkg/info/base-files.list
base-files 12.4+deb12u5, Debian base system miscellaneous files, Debian-essential base-files
Version 12  12.4+deb12u5 ID base-fi»
Type EP
Current CSD: »12u5
Prior CSD: none

/var/lib/dpkg/info/bash.list
bash 5.2.15-2+b8 (prior 5.2.15-2+b7), GNU Bourne Again SHell, Debian-essential bash 5.2.15
Version 5.2 5.2.15 ID bash
Type EP
Current CSD: »2+b8
Prior CSD: »2+b7

/var/lib/dpkg/info/dpkg.list
dpkg 1.21.22 (prior 1.21.21), Debian package management system, Debian-essential dpkg 1.21.22
Version 1   1.21.22 ID dpkg
Type EP
Current CSD: 1.21.22
Prior CSD: 1.21.21

/var/lib/dpkg/info/init-system-helpers.list
init-system-helpers 1.65.2, helper tools for all init systems, Debian-essential init-system-hel»
Version 1   1.65.2 ID init-sy»
Type EP
Current CSD: 1.65.2
Prior CSD: none

/var/lib/dpkg/info/libpam0g:amd64.list
libpam0g 1.5.2-6+deb12u1 (prior 1.5.2-6), Pluggable Authenticati», Debian-essential libpam0g 1.5.2
Version 1.5 1.5.2 ID libpam0g
Type EP
Current CSD: »12u1
Prior CSD: 1.5.2-6

/var/lib/dpkg/info/login.list
login 1:4.13+dfsg1-1 (prior 1:4.13+dfsg1-0), system login tool», Debian-essential login 4.13+dfsg1
Version 4   4.13+dfsg1 ID login
Type EP
Current CSD: »1-1
Prior CSD: »1-0

/var/lib/dpkg/info/tar.list
tar 1.34+dfsg-1.2 (prior 1.34+dfsg-1), GNU version of the tar arc», Debian-essential tar 1.34+dfsg
Version 1   1.34+dfsg ID tar
Type EP
Current CSD: »1.2
Prior CSD: »dfsg-1

)");
}

// What the component pages show of the Debian-like root, field by field:
// whole version components, levels told apart after each upgrade, and the
// cut mark wherever something is left out.
TEST(SyslevelRun, PagesShowTrueValues) {
    auto run = runOn("debian");
    // pageView takes lines by their position in a block and looks for marks such as "ID " in them.
    // On a misshapen report its values would mean nothing, so the test stops here first.
    ASSERT_EQ(blockFault(run.out), "");
    // The first five texts are entry fields, which start at the blank before their value; the tab
    // label has no such blank.
    struct Shown {
        const char *id, *version, *type, *current, *prior, *tab;
    };
    // A version field has four characters with its leading blank, so " 12 " carries padding. Only
    // whole components are shown: 5.2.15 becomes 5.2. A level that is too long keeps its telling
    // end: 5.2.15-2+b8 and its prior -2+b7 become »2+b8 and »2+b7. The tab takes whole words from
    // the end of the name line, so "Debian-essential bash 5.2.15" leaves "bash 5.2.15".
    const Shown expected[] = {
        {" bookworm", " 12 ", " OS", " 12.5", " none", "Debian 12"},
        {" linux", " 6.1", " KN", " 6.1»18»", " 6.1»17»", "6.1.0-18-amd64"},
        {" libc6", " 2  ", " LC", " »12u4", " none", "libc6 2.36"},
        {" base-fi»", " 12 ", " EP", " »12u5", " none", "base-files"},
        {" bash", " 5.2", " EP", " »2+b8", " »2+b7", "bash 5.2.15"},
        {" dpkg", " 1  ", " EP", " 1.21.22", " 1.21.21", "dpkg 1.21.22"},
        {" init-sy»", " 1  ", " EP", " 1.65.2", " none", "init-system-hel»"},
        {" libpam0g", " 1.5", " EP", " »12u1", " 1.5.2-6", "libpam0g 1.5.2"},
        {" login", " 4  ", " EP", " »1-1", " »1-0", "login 4.13+dfsg1"},
        {" tar", " 1  ", " EP", " »1.2", " »dfsg-1", "tar 1.34+dfsg"},
    };
    auto views = pageViews(run.out);
    // The loop indexes expected by the same number, so a different count must stop the test.
    ASSERT_EQ(views.size(), std::size(expected));
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i].filename);
        // Fields that can hold the cut mark are converted before comparing; version and type are
        // plain ASCII here and are compared as they are.
        auto utf8 = [](const std::string& text) { return cp437::toUtf8(text); };
        EXPECT_EQ(utf8(views[i].componentId), expected[i].id);
        EXPECT_EQ(views[i].version, expected[i].version);
        EXPECT_EQ(views[i].type, expected[i].type);
        EXPECT_EQ(utf8(views[i].currentCsd), expected[i].current);
        EXPECT_EQ(utf8(views[i].priorCsd), expected[i].prior);
        EXPECT_EQ(utf8(views[i].tab), expected[i].tab);
    }
    // Bash is fifth: the system, the kernel and the C library come first, then the packages by
    // name.
    EXPECT_TRUE(views[4].name.starts_with("bash 5.2.15-2+b8 (prior 5.2.15-2+b7), GNU Bourne"))
        << views[4].name;
}

// Prior levels come from every rotation of the log: the compressed ones
// too, dpkg.log.2.gz newer than dpkg.log.10.gz; a damaged one is reported
// and passed over. An install after an old upgrade leaves no prior level.
TEST(SyslevelRun, RotatedAndCompressedLogs) {
    auto run = runOn("rotated");
    EXPECT_EQ(run.status, 0);
    // The damaged log costs one message and leaves the exit status at 0. Comparing the whole text
    // also shows that the other logs were read without complaint.
    EXPECT_EQ(run.err, "syslevel: no kernel in /boot or /lib/modules\n"
                       "syslevel: /var/log/dpkg.log.4.gz: unexpected end of file\n");
    ASSERT_EQ(blockFault(run.out), "");
    std::map<std::string, std::string> starts;
    // The key is the first word of the name line, and the value is the part before the first comma
    // and blank, such as "sed 4.9-1". This leaves out the description, which does not matter here.
    for (auto& view : pageViews(run.out))
        starts[view.name.substr(0, view.name.find(' '))] =
            view.name.substr(0, view.name.find(", "));
    // Looking up a package that is not in the report yields an empty string, so a missing block
    // fails as a mismatch.
    EXPECT_EQ(starts["base-files"], "base-files 12.4+deb12u11 (prior 12.4+deb12u10)");
    EXPECT_EQ(starts["init-system-helpers"], "init-system-helpers 1.65.2 (prior 1.65.0)");
    EXPECT_EQ(starts["libc6"], "libc6 2.36-9+deb12u14 (prior 2.36-9+deb12u13)");
    EXPECT_EQ(starts["libc-bin"], "libc-bin 2.36-9+deb12u14 (prior 2.36-9+deb12u10)");
    // Neither of these two may show a "(prior ...)" part.
    EXPECT_EQ(starts["dpkg"], "dpkg 1.21.22");
    EXPECT_EQ(starts["sed"], "sed 4.9-1");
}

TEST(SyslevelRun, WithoutDpkgTheCLibraryIsReported) {
    // Without a package database the kernel's prior level comes from the other installed kernel,
    // and 28 is newer than 9 although it would sort lower as text. Version shows "5" because
    // "5.10" needs four characters where three fit. The missing database is not reported, as the
    // empty error text shows.
    auto run = runOn("nodpkg");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(cp437::toUtf8(run.out), R"(/usr/lib/os-release
Example Linux 3.1, release 3.1 (tabby), operating-system Example 3.1
Version 3.1 3.1 ID example
Type OS
Current CSD: 3.1
Prior CSD: none

/boot/vmlinuz-5.10.0-28-amd64
Linux 5.10.0-28-amd64 (prior 5.10.0-9-amd64), newest instal», Linux-kernel-release 5.10.0-28-amd64
Version 5   5.10.0-28-amd64 ID linux
Type KN
Current CSD: 5»28»
Prior CSD: 5»9»

/lib/x86_64-linux-gnu/libc.so.6
glibc 2.31-13+deb11u8, GNU C Library, system-C-library glibc 2.31
Version 2   2.31 ID libc6
Type LC
Current CSD: »11u8
Prior CSD: none

)");
}

// Links out of the root land inside it: the fixture's os-release, no
// /etc/passwd of this machine, and a link to itself is a loop.
TEST(SyslevelRun, LinksStayInsideTheRoot) {
    auto run = runOn("links");
    EXPECT_EQ(run.status, 0);
    // The loop makes the package database unreadable, so no package blocks follow, and the C
    // library is found through its file instead.
    EXPECT_EQ(run.err, "syslevel: /var/lib/dpkg/status: Too many levels of symbolic links\n");
    EXPECT_EQ(cp437::toUtf8(run.out), R"(/etc/os-release
Inside 1, operating-system Inside 1
Version 1   1 ID inside
Type OS
Current CSD: 1
Prior CSD: none

/lib/modules/4.19.0-6-amd64
Linux 4.19.0-6-amd64, newest installed kernel, Linux-kernel-release 4.19.0-6-amd64
Version 4   4.19.0-6-amd64 ID linux
Type KN
Current CSD: 4.19»6»
Prior CSD: none

/lib/libc.so.6
glibc 2.28, GNU C Library, system-C-library glibc 2.28
Version 2   2.28 ID libc6
Type LC
Current CSD: 2.28
Prior CSD: none

)");
}

TEST(SyslevelRun, MalformedSourcesAreReportedAndSkipped) {
    auto run = runOn("malformed");
    EXPECT_EQ(run.status, 0);
    // The messages follow the order of the sources, and those for the status file the order of its
    // lines. The missing Version comes last because it concerns a whole entry, which is still
    // reported with "n/a".
    EXPECT_EQ(run.err, "syslevel: /etc/os-release: 2 malformed line(s) skipped\n"
                       "syslevel: /var/lib/dpkg/status: line 1: continuation line outside an "
                       "entry, skipped\n"
                       "syslevel: /var/lib/dpkg/status: line 2: entry without a Package field, "
                       "skipped\n"
                       "syslevel: /var/lib/dpkg/status: line 12: not a field, skipped\n"
                       "syslevel: /var/lib/dpkg/status: line 24: not a field, skipped\n"
                       "syslevel: /var/lib/dpkg/status: coreutils has no Version\n");
    // Even with escape and bell characters in the sources the report must keep its form: each of
    // them is replaced by a question mark, since blockFault rejects control characters.
    EXPECT_EQ(blockFault(run.out), "");
    auto blocks = readerLines(run.out);
    // The cut comes before the conversion because find gives a byte position in the raw output.
    // The gzip description contains "Type ID:" on purpose: those words mean something only in the
    // third and fourth line of a block, not in the name line.
    EXPECT_EQ(cp437::toUtf8(run.out.substr(run.out.find("/var/lib/dpkg/info/coreutils.list"))),
              R"(/var/lib/dpkg/info/coreutils.list
coreutils n/a, no Version field, Debian-essential coreutils
Version n/a n/a ID coreuti»
Type EP
Current CSD: n/a
Prior CSD: none

/var/lib/dpkg/info/dash.list
dash 0.5??[31m, escape ?[2J and bell ? in here, Debian-essential dash 0.5??[31m
Version 0   0.5??[31m ID dash
Type EP
Current CSD: »31m
Prior CSD: none

/var/lib/dpkg/info/gzip.list
gzip 1.12-1, Type ID: tricky words, Debian-essential gzip 1.12
Version 1   1.12 ID gzip
Type EP
Current CSD: 1.12-1
Prior CSD: none

)");
    // The tabs cover the blocks before coreutils too, which the text comparison above leaves out.
    std::vector<std::string> tabs;
    for (auto& view : pageViews(run.out))
        tabs.push_back(view.tab);
    const std::vector<std::string> expectedTabs = {"broken 7.0", "6.1.0-1-amd64",  "bash 5.2",
                                                   "coreutils",  "dash 0.5??[31m", "gzip 1.12"};
    EXPECT_EQ(tabs, expectedTabs);
}

// The status database is a directory here: unreadable even for root.
TEST(SyslevelRun, UnreadableSourcesLeaveTheRestOfTheReport) {
    auto run = runOn("unreadable");
    EXPECT_EQ(run.status, 0);
    // A database that exists but cannot be read is reported with the system's reason, after which
    // the search for the C library goes on by file and fails as well.
    EXPECT_EQ(run.err, "syslevel: no kernel in /boot or /lib/modules\n"
                       "syslevel: /var/lib/dpkg/status: Is a directory\n"
                       "syslevel: no C library (libc.so.6) found\n");
    EXPECT_EQ(run.out, "/etc/os-release\n"
                       "Plain 2, operating-system Plain 2\n"
                       "Version 2   2 ID plain\n"
                       "Type OS\n"
                       "Current CSD: 2\n"
                       "Prior CSD: none\n"
                       "\n");
}

TEST(SyslevelRun, EmptyRootGivesAnEmptyReport) {
    // The empty directory is made at run time, and the process id keeps parallel runs from sharing
    // it.
    auto root = fs::temp_directory_path() / ("syslevel-empty-" + std::to_string(getpid()));
    fs::create_directories(root);
    auto run = runSyslevel({"--root", root.string()});
    fs::remove_all(root);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // One message for the system, one for the kernel and one for the C library; finding nothing is
    // still a success.
    EXPECT_EQ(run.err, "syslevel: no os-release in /etc or /usr/lib\n"
                       "syslevel: no kernel in /boot or /lib/modules\n"
                       "syslevel: no C library (libc.so.6) found\n");
}

TEST(SyslevelRun, FileWithoutReadPermission) {
    // The mode bits do not stop root from reading, so the refusal expected below would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    auto root = fs::temp_directory_path() / ("syslevel-mode-" + std::to_string(getpid()));
    // A copy is changed, not the shared fixture. Links are copied as links, so they keep their
    // meaning below the new root.
    fs::copy(fixture("debian"), root,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::permissions(root / "var/lib/dpkg/status", fs::perms::none);
    auto run = runSyslevel({"--root", root.string()});
    fs::permissions(root / "var/lib/dpkg/status", fs::perms::owner_all);
    fs::remove_all(root);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "syslevel: /var/lib/dpkg/status: Permission denied\n"
                       "syslevel: no C library (libc.so.6) found\n");
    // The system and kernel blocks remain, as they do not depend on the package database.
    EXPECT_EQ(pageViews(run.out).size(), 2u);
}

TEST(SyslevelRun, AtMost33BlocksTheFirstPackagesByName) {
    auto run = runOn("many");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "syslevel: 40 essential packages; the first 31 by name are reported\n");
    ASSERT_EQ(blockFault(run.out), "");
    auto views = pageViews(run.out);
    // One system block, one kernel block and 31 packages make 33; the other nine of the 40 are
    // left out and mentioned in the message.
    ASSERT_EQ(views.size(), 33u);
    EXPECT_EQ(views[0].type, " OS");
    EXPECT_EQ(views[1].type, " KN");
    for (int i = 1; i <= 31; ++i) {
        // "pkg-31" needs six characters and the closing zero, so eight are enough. The two digits
        // make the order by name the same as the order by number.
        char name[8];
        std::snprintf(name, sizeof name, "pkg-%02d", i);
        // The packages start behind two other blocks, so number 1 is views[2] with the tab "pkg-01
        // 1.1", and number 31 is views[32], the last.
        EXPECT_EQ(views[i + 1].tab, std::string(name) + " 1." + std::to_string(i));
    }
}

TEST(SyslevelRun, RunningSystem) {
    // With no root given the machine itself is read, so only what does not depend on its packages
    // is checked: the form, the limit and a kernel block. A machine on which no kernel is found
    // fails the last check.
    auto run = runSyslevel({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(blockFault(run.out), "");
    EXPECT_LE(pageViews(run.out).size(), 33u);
    auto kernel = run.out.find(" KN\n");
    EXPECT_NE(kernel, std::string::npos);
}

// Memory stays bounded whatever the sources hold: a status database of
// 40 MB of junk and a log that is one line of 40 MB, read within an address
// space of 64 MB. (The sanitizers' own shadow memory needs far more.)
TEST(SyslevelRun, BoundedMemory) {
#ifdef QUINDLE_SANITIZED
    GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
    auto root = fs::temp_directory_path() / ("syslevel-memory-" + std::to_string(getpid()));
    fs::create_directories(root / "var/lib/dpkg");
    fs::create_directories(root / "var/log");
    {
        // The streams live in a block of their own so that both files are flushed and closed
        // before the command reads them.
        std::ofstream status(root / "var/lib/dpkg/status", std::ios::binary);
        std::string junk = "junk without a colon\n";
        // Two million lines of 21 characters make 42 MB, and each line is a fault of its own.
        for (int i = 0; i < 2'000'000; ++i)
            status << junk;
        std::ofstream log(root / "var/log/dpkg.log", std::ios::binary);
        // Forty pieces of 1 MiB without a line end form a single line, which a reader that
        // collects whole lines would have to hold entirely.
        std::string line(1 << 20, 'x');
        for (int i = 0; i < 40; ++i)
            log << line;
    }
    auto run = runSyslevel({"--root", root.string()}, {.addressSpace = 64 << 20});
    fs::remove_all(root);
    EXPECT_EQ(run.status, 0) << run.err;
    // Ten of the two million faults are told by their text, which leaves 1999990 for this summary.
    EXPECT_NE(run.err.find("/var/lib/dpkg/status: 1999990 more problem(s)\n"), std::string::npos)
        << run.err;
}

TEST(SyslevelRun, WriteFailureIsAnError) {
    // Writes to /dev/full fail as on a full disk. The status is 1, apart from the 2 used for wrong
    // arguments.
    auto run = runSyslevel({"--root", fixture("debian")}, {.stdoutPath = "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "syslevel: cannot write the report: No space left on device\n");
}

// Only the start of the error text is compared, because some messages go on with the usage text or
// a path that depends on where the fixtures lie. Args must not be empty, as its first element
// names the case.
struct UsageCase {
    std::vector<std::string> args;
    int status;
    std::string errStart;
};

TEST(SyslevelRun, Usage) {
    // An empty directory after "--root=" is treated like a missing one. The last two cases have
    // well-formed arguments but no usable directory, and end with status 2 all the same.
    const UsageCase cases[] = {
        {{"--bogus"}, 2, "syslevel: unknown argument '--bogus'\nUsage: syslevel"},
        {{"extra"}, 2, "syslevel: unknown argument 'extra'\n"},
        {{"--root"}, 2, "syslevel: --root needs a directory\n"},
        {{"--root", "/nonexistent-root"},
         2,
         "syslevel: /nonexistent-root: No such file or directory\n"},
        {{"--root="}, 2, "syslevel: --root needs a directory\n"},
        {{"--root", fixture("debian/etc/debian_version")}, 2, "syslevel: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        auto run = runSyslevel(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
        // A refused call writes nothing to standard output, so a reader of the report never gets
        // half of one or the usage text.
        EXPECT_EQ(run.out, "");
    }
    // The fixture's path is part of this message, so only the reason behind it is looked for.
    auto notDirectory = runSyslevel({"--root", fixture("debian/etc/debian_version")});
    EXPECT_TRUE(notDirectory.err.find(": Not a directory\n") != std::string::npos)
        << notDirectory.err;

    auto help = runSyslevel({"--help"});
    EXPECT_EQ(help.status, 0);
    // Help that was asked for is the result and goes to standard output with status 0; after a
    // wrong argument the usage goes to the error output.
    EXPECT_TRUE(help.out.starts_with("Usage: syslevel [--json] [--root DIR]\n")) << help.out;
    EXPECT_EQ(help.err, "");

    auto version = runSyslevel({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("syslevel (Quindle) ")) << version.out;
    // The first line end must also be the last character, so the version is exactly one line.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;

    auto equals = runSyslevel({"--root=" + fixture("debian")});
    // Both spellings of the option must give the same report, byte for byte.
    EXPECT_EQ(equals.out, runOn("debian").out);
}
