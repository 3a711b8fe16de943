// Whole runs of the syslevel command on fixture roots.
#include "page_view.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

struct Run {
    std::string out, err;
    int status = -1;
};

static std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs syslevel with args, its output streams into files; stdoutPath, when
// given, replaces the standard output file.
static Run runSyslevel(std::vector<std::string> args, const char* stdoutPath = nullptr) {
    auto dir = fs::temp_directory_path() / ("syslevel-run-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto outPath = stdoutPath ? fs::path(stdoutPath) : dir / "out";
    auto errPath = dir / "err";
    args.insert(args.begin(), SYSLEVEL_BINARY);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!stdoutPath)
        run.out = slurp(outPath);
    run.err = slurp(errPath);
    fs::remove_all(dir);
    return run;
}

static std::string fixture(const char* name) {
    return std::string(FIXTURES) + "/" + name;
}

static Run runOn(const char* root) {
    return runSyslevel({"--root", fixture(root)});
}

TEST(SyslevelRun, DebianLikeRoot) {
    auto run = runOn("debian");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, R"(/etc/os-release
Debian GNU/Linux 12 (bookworm), operating-system Debian 12
Version 12 ID debian
Type OS
Current CSD: 12.5
Prior CSD: none

/lib/modules/6.1.0-18-amd64
Linux kernel, kernel-release-level 6.1.0-18-amd64
Version 6.1.0-18-amd64 ID linux
Type KN
Current CSD: 6.1.0-18-amd64
Prior CSD: 6.1.0-17-amd64

/var/lib/dpkg/info/base-files.list
Debian base system miscellaneous files, Debian-essential base-files
Version 12.4+deb12u5 ID base-fi~
Type EP
Current CSD: 12.4+deb12u5
Prior CSD: none

/var/lib/dpkg/info/bash.list
GNU Bourne Again SHell, Debian-essential bash
Version 5.2.15-2+b8 ID bash
Type EP
Current CSD: 5.2.15-2+b8
Prior CSD: 5.2.15-2+b7

/var/lib/dpkg/info/dpkg.list
Debian package management system, Debian-essential dpkg
Version 1.21.22 ID dpkg
Type EP
Current CSD: 1.21.22
Prior CSD: 1.21.21

/var/lib/dpkg/info/init-system-helpers.list
helper tools for all init systems, Debian-essential init-system-hel~
Version 1.65.2 ID init-sy~
Type EP
Current CSD: 1.65.2
Prior CSD: none

/var/lib/dpkg/info/libpam0g:amd64.list
Pluggable Authentication Modules library, Debian-essential libpam0g
Version 1.5.2-6+deb12u1 ID libpam0g
Type EP
Current CSD: 1.5.2-6+deb12u1
Prior CSD: 1.5.2-6

/var/lib/dpkg/info/login.list
system login tools ? D?bian edition, Debian-essential login
Version 4.13+dfsg1-1 ID login
Type EP
Current CSD: 4.13+dfsg1-1
Prior CSD: 4.13+dfsg1-0

/var/lib/dpkg/info/tar.list
GNU version of the tar archiving utility, Debian-essential tar
Version 1.34+dfsg-1.2 ID tar
Type EP
Current CSD: 1.34+dfsg-1.2
Prior CSD: 1.34+dfsg-1

)");
}

// What the component pages show of the Debian-like root, field by field.
TEST(SyslevelRun, PagesShowMeaningfulCuts) {
    auto run = runOn("debian");
    ASSERT_EQ(blockFault(run.out), "");
    const PageView expected[] = {
        {"/etc/os-release", "Debian GNU/Linux 12 (bookworm), operating-system Debian 12", " debian",
         " 12 ", " OS", " 12.5", " none", "Debian 12"},
        {"/lib/modules/6.1.0-18-amd64", "Linux kernel, kernel-release-level 6.1.0-18-amd64",
         " linux", " 6.1", " KN", " 6.1.0-1", " 6.1.0-1", "6.1.0-18-amd64"},
        {"/var/lib/dpkg/info/base-files.list",
         "Debian base system miscellaneous files, Debian-essential base-files", " base-fi~", " 12.",
         " EP", " 12.4+de", " none", "base-files"},
        {"/var/lib/dpkg/info/bash.list", "GNU Bourne Again SHell, Debian-essential bash", " bash",
         " 5.2", " EP", " 5.2.15-", " 5.2.15-", "bash"},
        {"/var/lib/dpkg/info/dpkg.list", "Debian package management system, Debian-essential dpkg",
         " dpkg", " 1.2", " EP", " 1.21.22", " 1.21.21", "dpkg"},
        {"/var/lib/dpkg/info/init-system-helpers.list",
         "helper tools for all init systems, Debian-essential init-system-hel~", " init-sy~",
         " 1.6", " EP", " 1.65.2", " none", "init-system-hel~"},
        {"/var/lib/dpkg/info/libpam0g:amd64.list",
         "Pluggable Authentication Modules library, Debian-essential libpam0g", " libpam0g", " 1.5",
         " EP", " 1.5.2-6", " 1.5.2-6", "libpam0g"},
        {"/var/lib/dpkg/info/login.list",
         "system login tools ? D?bian edition, Debian-essential login", " login", " 4.1", " EP",
         " 4.13+df", " 4.13+df", "login"},
        {"/var/lib/dpkg/info/tar.list",
         "GNU version of the tar archiving utility, Debian-essential tar", " tar", " 1.3", " EP",
         " 1.34+df", " 1.34+df", "tar"},
    };
    auto views = pageViews(run.out);
    ASSERT_EQ(views.size(), std::size(expected));
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(expected[i].filename);
        EXPECT_EQ(views[i].filename, expected[i].filename);
        EXPECT_EQ(views[i].name, expected[i].name);
        EXPECT_EQ(views[i].componentId, expected[i].componentId);
        EXPECT_EQ(views[i].version, expected[i].version);
        EXPECT_EQ(views[i].type, expected[i].type);
        EXPECT_EQ(views[i].currentCsd, expected[i].currentCsd);
        EXPECT_EQ(views[i].priorCsd, expected[i].priorCsd);
        EXPECT_EQ(views[i].tab, expected[i].tab);
    }
}

TEST(SyslevelRun, WithoutDpkgTheCLibraryIsReported) {
    auto run = runOn("nodpkg");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, R"(/usr/lib/os-release
Example Linux 3.1 (tabby), operating-system Example 3.1
Version 3.1 ID example
Type OS
Current CSD: 3.1
Prior CSD: none

/boot/vmlinuz-5.10.0-28-amd64
Linux kernel, kernel-release-level 5.10.0-28-amd64
Version 5.10.0-28-amd64 ID linux
Type KN
Current CSD: 5.10.0-28-amd64
Prior CSD: 5.10.0-9-amd64

/lib/x86_64-linux-gnu/libc.so.6
GNU C Library, system-C-library glibc 2.31
Version 2.31 ID glibc
Type LC
Current CSD: 2.31-13+deb11u8
Prior CSD: none

)");
}

// Links out of the root land inside it: the fixture's os-release, no
// /etc/passwd of this machine, and a link to itself is a loop.
TEST(SyslevelRun, LinksStayInsideTheRoot) {
    auto run = runOn("links");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "syslevel: /var/lib/dpkg/status: Too many levels of symbolic links\n");
    EXPECT_EQ(run.out, R"(/etc/os-release
Inside, operating-system Inside 1
Version 1 ID inside
Type OS
Current CSD: 1
Prior CSD: none

/lib/modules/4.19.0-6-amd64
Linux kernel, kernel-release-level 4.19.0-6-amd64
Version 4.19.0-6-amd64 ID linux
Type KN
Current CSD: 4.19.0-6-amd64
Prior CSD: none

/lib/libc.so.6
GNU C Library, system-C-library glibc 2.28
Version 2.28 ID glibc
Type LC
Current CSD: 2.28
Prior CSD: none

)");
}

TEST(SyslevelRun, MalformedSourcesAreReportedAndSkipped) {
    auto run = runOn("malformed");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "syslevel: /etc/os-release: 2 malformed line(s) skipped\n"
                       "syslevel: /var/lib/dpkg/status: line 1: continuation line outside an "
                       "entry, skipped\n"
                       "syslevel: /var/lib/dpkg/status: line 2: entry without a Package field, "
                       "skipped\n"
                       "syslevel: /var/lib/dpkg/status: line 12: not a field, skipped\n"
                       "syslevel: /var/lib/dpkg/status: line 24: not a field, skipped\n"
                       "syslevel: /var/lib/dpkg/status: coreutils has no Version\n");
    EXPECT_EQ(blockFault(run.out), "");
    auto blocks = readerLines(run.out);
    EXPECT_EQ(run.out.substr(run.out.find("/var/lib/dpkg/info/coreutils.list")),
              R"(/var/lib/dpkg/info/coreutils.list
no Version field, Debian-essential coreutils
Version n/a ID coreuti~
Type EP
Current CSD: n/a
Prior CSD: none

/var/lib/dpkg/info/dash.list
escape ?[2J and bell ? in here, Debian-essential dash
Version 0.5??[31m ID dash
Type EP
Current CSD: 0.5??[31m
Prior CSD: none

/var/lib/dpkg/info/gzip.list
Type ID: tricky words, Debian-essential gzip
Version 1.12-1 ID gzip
Type EP
Current CSD: 1.12-1
Prior CSD: none

)");
    std::vector<std::string> tabs;
    for (auto& view : pageViews(run.out))
        tabs.push_back(view.tab);
    const std::vector<std::string> expectedTabs = {"broken 7.0", "6.1.0-1-amd64", "bash",
                                                   "coreutils",  "dash",          "gzip"};
    EXPECT_EQ(tabs, expectedTabs);
}

// The status database is a directory here: unreadable even for root.
TEST(SyslevelRun, UnreadableSourcesLeaveTheRestOfTheReport) {
    auto run = runOn("unreadable");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "syslevel: no kernel in /boot or /lib/modules\n"
                       "syslevel: /var/lib/dpkg/status: Is a directory\n"
                       "syslevel: no C library (libc.so.6) found\n");
    EXPECT_EQ(run.out, "/etc/os-release\n"
                       "Plain, operating-system Plain 2\n"
                       "Version 2 ID plain\n"
                       "Type OS\n"
                       "Current CSD: 2\n"
                       "Prior CSD: none\n"
                       "\n");
}

TEST(SyslevelRun, EmptyRootGivesAnEmptyReport) {
    auto root = fs::temp_directory_path() / ("syslevel-empty-" + std::to_string(getpid()));
    fs::create_directories(root);
    auto run = runSyslevel({"--root", root.string()});
    fs::remove_all(root);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "syslevel: no os-release in /etc or /usr/lib\n"
                       "syslevel: no kernel in /boot or /lib/modules\n"
                       "syslevel: no C library (libc.so.6) found\n");
}

TEST(SyslevelRun, FileWithoutReadPermission) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    auto root = fs::temp_directory_path() / ("syslevel-mode-" + std::to_string(getpid()));
    fs::copy(fixture("debian"), root,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::permissions(root / "var/lib/dpkg/status", fs::perms::none);
    auto run = runSyslevel({"--root", root.string()});
    fs::permissions(root / "var/lib/dpkg/status", fs::perms::owner_all);
    fs::remove_all(root);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "syslevel: /var/lib/dpkg/status: Permission denied\n"
                       "syslevel: no C library (libc.so.6) found\n");
    EXPECT_EQ(pageViews(run.out).size(), 2u);
}

TEST(SyslevelRun, AtMost33BlocksTheFirstPackagesByName) {
    auto run = runOn("many");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "syslevel: 40 essential packages; the first 31 by name are reported\n");
    ASSERT_EQ(blockFault(run.out), "");
    auto views = pageViews(run.out);
    ASSERT_EQ(views.size(), 33u);
    EXPECT_EQ(views[0].type, " OS");
    EXPECT_EQ(views[1].type, " KN");
    for (int i = 1; i <= 31; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "pkg-%02d", i);
        EXPECT_EQ(views[i + 1].tab, name);
    }
}

TEST(SyslevelRun, RunningSystem) {
    auto run = runSyslevel({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(blockFault(run.out), "");
    EXPECT_LE(pageViews(run.out).size(), 33u);
    auto kernel = run.out.find(" KN\n");
    EXPECT_NE(kernel, std::string::npos);
}

TEST(SyslevelRun, WriteFailureIsAnError) {
    auto run = runSyslevel({"--root", fixture("debian")}, "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "syslevel: cannot write the report: No space left on device\n");
}

struct UsageCase {
    std::vector<std::string> args;
    int status;
    std::string errStart;
};

TEST(SyslevelRun, Usage) {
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
        EXPECT_EQ(run.out, "");
    }
    auto notDirectory = runSyslevel({"--root", fixture("debian/etc/debian_version")});
    EXPECT_TRUE(notDirectory.err.find(": Not a directory\n") != std::string::npos)
        << notDirectory.err;

    auto help = runSyslevel({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: syslevel [--root DIR]\n")) << help.out;
    EXPECT_EQ(help.err, "");

    auto equals = runSyslevel({"--root=" + fixture("debian")});
    EXPECT_EQ(equals.out, runOn("debian").out);
}
