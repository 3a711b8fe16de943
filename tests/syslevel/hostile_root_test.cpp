// A hostile root: names that would drive the terminal, and device nodes and
// fifos where files should be.
#include "syslevel_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Holds a root of the test's own under /tmp, deleted with all it holds when the object goes, so it
// must outlive the runs of syslevel on it.
class TempRoot {
  public:
    TempRoot() {
        // An array rather than a pointer to the literal: mkdtemp writes the letters it chose over
        // the XXXXXX in place.
        char name[] = "/tmp/syslevel-hostile-XXXXXX";
        m_dir = mkdtemp(name);
    }
    ~TempRoot() { fs::remove_all(m_dir); }
    // The path must not start with a slash: joining an absolute one would drop m_dir and name a
    // file of the real system.
    std::string path(const std::string& below) const { return (m_dir / below).string(); }
    void write(const std::string& below, const std::string& text) {
        fs::create_directories(fs::path(path(below)).parent_path());
        std::ofstream(path(below), std::ios::binary) << text;
    }
    std::string dir() const { return m_dir.string(); }

  private:
    fs::path m_dir;
};

// The first control character of text other than the line ends, or -1.
int firstControl(const std::string& text) {
    // Read as unsigned: where char is signed, a UTF-8 byte such as 0xC2 would be negative and
    // count as below 0x20. A NUL comes back as 0, so callers compare with -1.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return c;
    return -1;
}

} // namespace

TEST(HostileRoot, ControlCharactersNeverReachTheTerminal) {
    const std::string title = "\033]0;TITLE\007";
    TempRoot withDpkg;
    withDpkg.write("etc/os-release", "NAME=Hostile\nVERSION_ID=1\n");
    // Having no Version line, the package draws a complaint that quotes its name, which brings the
    // control characters to stderr. ESC and BEL are two, hence two question marks.
    withDpkg.write("var/lib/dpkg/status", "Package: " + title +
                                              "x\nEssential: yes\n"
                                              "Status: install ok installed\n\n");
    auto report = runSyslevel({"--root", withDpkg.dir()});
    EXPECT_EQ(firstControl(report.err), -1) << report.err;
    EXPECT_NE(report.err.find("syslevel: /var/lib/dpkg/status: ?]0;TITLE?x has no Version\n"),
              std::string::npos)
        << report.err;
    auto snapshot = runSyslevel({"--json", "--root", withDpkg.dir()});
    EXPECT_EQ(firstControl(snapshot.out), -1) << snapshot.out;
    // JSON keeps the name whole: the controls stand as escapes, not as question marks.
    EXPECT_NE(snapshot.out.find("\"package\":\"\\u001b]0;TITLE\\u0007x\""), std::string::npos)
        << snapshot.out;

    TempRoot withoutDpkg;
    withoutDpkg.write("etc/os-release", "NAME=Hostile\nVERSION_ID=1\n");
    // Here the hostile text is in a directory's name, which the message about the C library quotes
    // as part of the path.
    withoutDpkg.write("lib/" + title + "-linux-gnu/libc.so.6", "no version text in here");
    auto libc = runSyslevel({"--root", withoutDpkg.dir()});
    EXPECT_EQ(firstControl(libc.err), -1) << libc.err;
    EXPECT_NE(libc.err.find("syslevel: /lib/?]0;TITLE?-linux-gnu/libc.so.6: no glibc version"),
              std::string::npos)
        << libc.err;
}

// Every file is looked at through O_PATH first: a fifo or a device node is
// refused without ever being opened, which inotify would see.
TEST(HostileRoot, DeviceNodesAndFifosAreNeverOpened) {
    TempRoot root;
    fs::create_directories(root.path("etc"));
    fs::create_directories(root.path("var/lib/dpkg"));
    fs::create_directories(root.path("var/log"));
    root.write("var/lib/dpkg/status", "Package: a\nEssential: yes\nVersion: 1\n"
                                      "Status: install ok installed\n");
    ASSERT_EQ(mkfifo(root.path("etc/os-release").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(root.path("var/log/dpkg.log.1").c_str(), 0600), 0);
    // A character device like /dev/null where one may be made, else a fifo.
    bool device = mknod(root.path("var/log/dpkg.log").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    if (!device) {
        ASSERT_EQ(mkfifo(root.path("var/log/dpkg.log").c_str(), 0600), 0);
    }
    // The watches need the nodes to exist and must be set before the run, or an open would go
    // unseen. IN_NONBLOCK lets the read below return at once when no event is queued, instead of
    // waiting for one.
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (auto file : {"etc/os-release", "var/log/dpkg.log", "var/log/dpkg.log.1"})
        ASSERT_GE(inotify_add_watch(watch, root.path(file).c_str(), IN_OPEN), 0) << file;

    auto run = runSyslevel({"--root", root.dir()});
    char events[4096];
    auto got = read(watch, events, sizeof events);
    // Saved before close, which may set errno itself.
    int readError = errno;
    close(watch);
    // An empty queue gives -1 with EAGAIN; an open would give the size of its event.
    EXPECT_EQ(got, -1) << "a fifo or device was opened";
    EXPECT_EQ(readError, EAGAIN);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("syslevel: /etc/os-release: not a regular file\n"), std::string::npos)
        << run.err;
    for (auto file : {"/var/log/dpkg.log", "/var/log/dpkg.log.1"})
        EXPECT_NE(run.err.find("syslevel: " + std::string(file) + ": not a regular file\n"),
                  std::string::npos)
            << run.err;
}

// Sparse files as a second user could plant them: a status database and
// logs of a TiB each read no further than their bound, and the run names
// what it cut short (the test's timeout stands for the minutes a full
// read would take).
TEST(HostileRoot, SparseFilesAreReadNoFurtherThanTheirBound) {
    struct Case {
        const char* file;
        const char* cut;
    };
    const Case cases[] = {
        {"var/lib/dpkg/status", "syslevel: /var/lib/dpkg/status: read no further than its first "
                                "256 MiB\n"},
        {"var/log/dpkg.log",
         "syslevel: /var/log/dpkg.log: read no further than its first 256 MiB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempRoot root;
        root.write("etc/os-release", "NAME=Sparse\nVERSION_ID=1\n");
        root.write("var/lib/dpkg/status", "Package: a\nEssential: yes\nVersion: 1\n"
                                          "Status: install ok installed\n\n");
        root.write("var/log/dpkg.log", "2024-01-01 10:00:00 upgrade a:all 0.9 1.1\n");
        ASSERT_EQ(truncate(root.path(c.file).c_str(), std::int64_t{1} << 40), 0);
        auto run = runSyslevel({"--root", root.dir()});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.err.find(c.cut), std::string::npos) << run.err;
        auto file = "/" + std::string(c.file);
        EXPECT_TRUE(run.err.ends_with("syslevel: cut short by syslevel's bounds: " + file + "\n"))
            << run.err;
        EXPECT_NE(run.out.find("Current CSD: 1\n"), std::string::npos) << run.out;
    }
}
