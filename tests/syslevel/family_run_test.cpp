// Whole runs of the syslevel command (its report in code page 437, "\xaf"
// the cut mark) on the rpm and pacman roots that the
// real tools made (tests/syslevel/families/make_roots.sh), and on an Arch
// root whose base set overflows the report.
#include "code_page_437.h"
#include "page_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kRoots = FAMILY_ROOTS;

struct Run {
    std::string out, err;
    int status = -1;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Run runOn(const fs::path& root) {
    auto dir = fs::temp_directory_path() / ("syslevel-family-run-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string binary = SYSLEVEL_BINARY, rootArg = root.string();
    pid_t pid = fork();
    if (pid == 0) {
        auto out = fopen((dir / "out").c_str(), "w"), err = fopen((dir / "err").c_str(), "w");
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        execl(binary.c_str(), binary.c_str(), "--root", rootArg.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Run run{slurp(dir / "out"), slurp(dir / "err"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    fs::remove_all(dir);
    return run;
}

// The pages, each field without the blank the page shows in front of it.
std::vector<PageView> pagesOf(const Run& run) {
    auto views = pageViews(run.out);
    for (auto& view : views)
        for (auto* field :
             {&view.componentId, &view.type, &view.currentCsd, &view.priorCsd, &view.version})
            if (field->starts_with(' '))
                field->erase(0, 1);
    return views;
}

// The page of the component with this id, or an empty view.
PageView page(const std::vector<PageView>& views, const std::string& id) {
    for (auto& view : views)
        if (view.componentId == id)
            return view;
    return {};
}

// The same page form as on Debian: whole blocks, distinct ids and tabs.
void expectSoundPages(const Run& run) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(blockFault(run.out), "");
    auto views = pagesOf(run);
    EXPECT_LE(views.size(), 33u);
    std::set<std::string> ids, tabs;
    for (auto& view : views) {
        EXPECT_TRUE(ids.insert(view.componentId).second) << "id " << view.componentId;
        EXPECT_TRUE(tabs.insert(view.tab).second) << "tab " << view.tab;
    }
}

std::vector<std::string> ids(const std::vector<PageView>& views) {
    std::vector<std::string> out;
    for (auto& view : views)
        out.push_back(view.componentId);
    return out;
}

} // namespace

// The newest kernel-core is the kernel, the one installed beside it its
// prior; the rescue image in /boot is neither.
TEST(FamilyRun, FedoraRootByRpm) {
    auto run = runOn(kRoots / "rpm");
    expectSoundPages(run);
    EXPECT_EQ(run.err, "");
    auto views = pagesOf(run);
    EXPECT_EQ(ids(views),
              (std::vector<std::string>{"fedora",  "linux",       "fedora-\xaf", "glibc",
                                        "systemd", "xorg-x1\xaf", "qt6-qtb\xaf", "basesys\xaf",
                                        "bash",    "caret",       "coreuti\xaf", "dnf",
                                        "epochy",  "filesys\xaf", "fresh",       "letter",
                                        "rc",      "rpm",         "setup",       "shadow-\xaf",
                                        "sinking", "tilde",       "util-li\xaf"}));
    auto kernel = page(views, "linux");
    EXPECT_EQ(kernel.type, "KN");
    EXPECT_TRUE(cp437::toUtf8(kernel.name)
                    .starts_with("Linux 6.6.13-200.fc39 (prior 6.6.9-200.fc39), kernel-core,"));
    EXPECT_EQ(run.out.find("rescue"), std::string::npos);
    auto glibc = page(views, "glibc");
    EXPECT_EQ(glibc.type, "LC");
    EXPECT_EQ(glibc.tab, "glibc 2.38");
    EXPECT_TRUE(glibc.name.starts_with("glibc 2.38-16.fc39, The GNU libc libraries"));
    // The epoch is part of the level.
    EXPECT_NE(run.out.find("xorg-x11-server-Xorg 1:21.1.11-1.fc39,"), std::string::npos);
}

// dnf's history gives the prior levels of what it upgraded.
TEST(FamilyRun, FedoraRootByDnf) {
    auto run = runOn(kRoots / "dnf");
    expectSoundPages(run);
    auto views = pagesOf(run);
    auto glibc = page(views, "glibc");
    EXPECT_TRUE(glibc.name.starts_with("glibc 2.38-16.fc39 (prior 2.38-14.fc39), "));
    EXPECT_NE(glibc.currentCsd, glibc.priorCsd);
    // What /etc/dnf/protected.d names is in the base set.
    EXPECT_EQ(page(views, "sudo").type, "EP");
    EXPECT_EQ(page(views, "linux").type, "KN");
}

TEST(FamilyRun, OpenSuseRootByZypper) {
    auto run = runOn(kRoots / "zypper");
    expectSoundPages(run);
    auto views = pagesOf(run);
    EXPECT_TRUE(page(views, "glibc").name.starts_with("glibc 2.38-16.fc39 (prior 2.38-14.fc39)"));
    EXPECT_EQ(page(views, "libQt6W\xaf").type, "TK");
    EXPECT_EQ(views[0].type, "OS");
    EXPECT_TRUE(views[1].name.starts_with("opensuse-release 20240201-1.1, openSUSE"));
    EXPECT_EQ(views[1].type, "EP");
    EXPECT_NE(views[0].componentId, views[1].componentId);
}

// The kernel is the package that names itself in /usr/lib/modules, its
// prior from pacman.log; /boot/vmlinuz-linux is no kernel called "linux".
TEST(FamilyRun, ArchRootByPacman) {
    auto run = runOn(kRoots / "pacman");
    expectSoundPages(run);
    EXPECT_EQ(run.err, "");
    auto views = pagesOf(run);
    auto kernel = page(views, "linux");
    EXPECT_TRUE(
        kernel.name.starts_with("Linux 6.7.4.arch1-1 (prior 6.7.3.arch1-1), linux, Linux-kernel"));
    EXPECT_TRUE(page(views, "glibc").name.starts_with("glibc 2.39-1 (prior 2.38-7), GNU C"));
    // Reinstalled: no prior level.
    EXPECT_TRUE(page(views, "bash").name.starts_with("bash 5.2.026-2, "));
    EXPECT_EQ(page(views, "filesys\xaf").type, "EP");
    EXPECT_EQ(page(views, "qt6-base").type, "TK");
}

// Another rpm backend: one line says it is not read, and the report is
// the release, the kernel and the C library as without any database.
// Neither the kernel nor the C library is then misread from a name.
TEST(FamilyRun, NdbBackendIsNamed) {
    auto root = fs::temp_directory_path() / ("syslevel-ndb-" + std::to_string(getpid()));
    fs::create_directories(root / "usr/lib/sysimage/rpm");
    fs::create_directories(root / "usr/lib64");
    fs::create_directories(root / "lib/modules/6.7.2-1-default");
    // Images named after the package (Arch) and the rescue image (Fedora)
    // are no kernel releases.
    fs::create_directories(root / "boot");
    std::ofstream(root / "boot/vmlinuz-linux") << "";
    std::ofstream(root / "boot/vmlinuz-0-rescue-0123456789abcdef") << "";
    std::ofstream(root / "boot/vmlinuz-6.7.2-1-default") << "";
    std::ofstream(root / "usr/lib/sysimage/rpm/Packages.db") << "ndb";
    std::ofstream(root / "usr/lib/os-release") << "NAME=\"openSUSE Tumbleweed\"\nVERSION_ID=1\n";
    std::ofstream(root / "usr/lib64/libc.so.6")
        << std::string(200, 'x') << "GNU C Library (GNU libc) release release version 2.38."
        << std::string(200, 'x');
    auto run = runOn(root);
    fs::remove_all(root);
    EXPECT_EQ(run.err,
              "syslevel: /usr/lib/sysimage/rpm/Packages.db: the rpm database backend ndb is not "
              "read\n");
    auto views = pagesOf(run);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[1].type, "KN");
    EXPECT_TRUE(views[1].name.starts_with("Linux 6.7.2-1-default, newest installed kernel"))
        << views[1].name;
    EXPECT_EQ(views[1].priorCsd, "none");
    EXPECT_EQ(views[2].type, "LC");
    // "(GNU libc)" names no level: the version is the current level.
    EXPECT_EQ(views[2].currentCsd, "2.38");
}

namespace {

void desc(const fs::path& root, const std::string& name, const std::string& version,
          const std::vector<std::string>& depends = {}) {
    auto folder = root / "var/lib/pacman/local" / (name + "-" + version);
    fs::create_directories(folder);
    std::ofstream out(folder / "desc");
    out << "%NAME%\n"
        << name << "\n\n%VERSION%\n"
        << version << "\n\n%DESC%\n"
        << name << " package\n\n%DEPENDS%\n";
    for (auto& d : depends)
        out << d << "\n";
}

} // namespace

// Arch's base set with the release, the kernel and the wanted packages is
// more than the report holds: the first by name are kept, a line says so.
TEST(FamilyRun, ArchBaseSetIsTrimmed) {
    auto root = fs::temp_directory_path() / ("syslevel-arch-" + std::to_string(getpid()));
    const std::vector<std::string> base = {
        "filesystem", "gcc-libs", "glibc", "bash", "coreutils", "file", "findutils", "gawk", "grep",
        "procps-ng", "sed", "tar", "gettext", "pciutils", "psmisc", "shadow", "util-linux", "bzip2",
        "gzip", "xz", "licenses", "pacman", "archlinux-keyring", "systemd", "systemd-sysvcompat",
        "iputils", "iproute2",
        // A derivative's base adds its own.
        "less", "mkinitcpio", "sudo"};
    desc(root, "base", "3-2", base);
    for (auto& name : base)
        desc(root, name, "1.0-1");
    for (auto name : {"xorg-server", "xorg-xwayland", "qt6-base"})
        desc(root, name, "1.0-1");
    desc(root, "linux", "6.7.4.arch1-1");
    fs::create_directories(root / "usr/lib/modules/6.7.4-arch1-1");
    std::ofstream(root / "usr/lib/modules/6.7.4-arch1-1/pkgbase") << "linux\n";
    std::ofstream(root / "usr/lib/os-release")
        << "NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling\n";
    auto run = runOn(root);
    fs::remove_all(root);
    expectSoundPages(run);
    auto views = pagesOf(run);
    EXPECT_EQ(views.size(), 33u);
    // Release, kernel, six wanted, then 25 of the 27 base-set packages left:
    // those last by name are dropped.
    EXPECT_EQ(run.err, "syslevel: 27 base-set packages; the first 25 by name are reported\n");
    EXPECT_EQ(page(views, "tar").type, "EP");
    EXPECT_EQ(page(views, "util-li\xaf").type, "");
    EXPECT_EQ(page(views, "xz").type, "");
}

// librpmio is loaded to order an rpm system's versions, and only there:
// a run on another family's root never loads it.
TEST(FamilyRun, LibrpmioOnlyOnRpmSystems) {
    auto loads = [](const fs::path& root) {
        setenv("LD_DEBUG", "files", 1);
        auto run = runOn(root);
        unsetenv("LD_DEBUG");
        EXPECT_EQ(run.status, 0);
        return run.err.find("librpmio.so.9") != std::string::npos;
    };
    EXPECT_TRUE(loads(kRoots / "rpm"));
    EXPECT_FALSE(loads(kRoots / "pacman"));
    EXPECT_FALSE(loads(fs::path(FIXTURES) / "debian"));
}
