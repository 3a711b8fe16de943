// Paths below a root, resolved by the kernel and by the walk of directory
// descriptors: links are followed as the system below the root would
// follow them, and nothing leads out of it, also while the tree changes.
#include "root.h"
#include "sources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace syslevel;

namespace {

// Builds throwaway directory trees and reads them through Root, once with each resolver, expecting
// the same answers from both. The first test walks a fixed table of paths over a tree full of
// links. The second reads the package database while a second thread keeps replacing its
// directory, the two threads meeting only through four atomics. Both place a second tree beside
// the first, so that a link out of the root has something real to hit.
class TempTree {
  public:
    TempTree() {
        // The process id keeps parallel test runs apart, the counter the two trees that one test
        // holds at the same time.
        m_dir = fs::temp_directory_path() /
                ("syslevel-root-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
        fs::create_directories(m_dir);
    }
    // remove_all deletes links without following them, so links to another tree or to /dev/null
    // leave their targets alone.
    ~TempTree() { fs::remove_all(m_dir); }
    const fs::path& dir() const { return m_dir; }
    void file(const std::string& path, const std::string& text) {
        auto at = m_dir / path;
        fs::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary) << text;
    }
    void link(const std::string& path, const std::string& target) {
        auto at = m_dir / path;
        fs::create_directories(at.parent_path());
        fs::create_symlink(target, at);
    }

  private:
    fs::path m_dir;
    static inline int s_count = 0;
};

struct PathCase {
    const char* path;
    const char* text; // what is read, or the error
};

constexpr Root::Resolver kResolvers[] = {Root::Resolver::Kernel, Root::Resolver::Walk};

} // namespace

TEST(Root, LinksResolveInsideTheRoot) {
    TempTree outside;
    outside.file("secret", "outside");
    TempTree tree;
    tree.file("etc/os-release", "release");
    tree.file("usr/lib/real", "real");
    // An absolute target starts again at the tree's top, not at the machine's, so this reaches the
    // file "real".
    tree.link("etc/absolute", "/usr/lib/real");
    tree.link("etc/relative", "../usr/lib/real");
    tree.link("etc/climbing", "../../../../../../usr/lib/real");
    tree.link("etc/out-absolute", (outside.dir() / "secret").string());
    // Both trees lie in the same temporary directory, so from etc this link would reach the secret
    // if ".." could pass the root. Held at the root, it looks for the other tree's name inside
    // this one and finds nothing.
    tree.link("etc/out-relative", "../../" + outside.dir().filename().string() + "/secret");
    tree.link("lib", "usr/lib");
    tree.link("etc/loop", "loop");
    tree.link("etc/dir-link", "/usr");
    tree.link("etc/to-proc", "/proc/self/root/etc/passwd");
    tree.link("etc/dev-null", "/dev/null");
    // A plain blocking open of a fifo for reading waits for a writer, and none ever comes; a
    // resolver that did so would hang the test instead of failing it.
    mkfifo((tree.dir() / "etc/fifo").c_str(), 0600);
    fs::create_directories(tree.dir() / "dev");
    // A slash or "/." behind a name asks for a directory, so a regular file there fails with "Not
    // a directory", even when reached through a link.
    const PathCase cases[] = {
        {"/etc/os-release", "release"},
        {"etc/os-release", "release"},
        {"/etc/absolute", "real"},
        {"/etc/relative", "real"},
        {"/etc/climbing", "real"},
        {"/../../etc/os-release", "release"},
        {"/lib/real", "real"},
        {"/lib/../lib/real", "real"},
        {"/etc/dir-link/lib/real", "real"},
        {"/etc/out-absolute", "No such file or directory"},
        {"/etc/out-relative", "No such file or directory"},
        {"/etc/loop", "Too many levels of symbolic links"},
        {"/etc/to-proc", "No such file or directory"},
        {"/etc/dev-null", "No such file or directory"},
        {"/etc/fifo", "not a regular file"},
        {"/etc", "Is a directory"},
        {"/etc/os-release/x", "Not a directory"},
        {"/etc/os-release/", "Not a directory"},
        {"/etc/absolute/.", "Not a directory"},
        {"/usr/lib/../lib/./real", "real"},
        {"/missing", "No such file or directory"},
    };
    for (auto resolver : kResolvers) {
        Root root(tree.dir().string());
        root.setResolver(resolver);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) +
                         (resolver == Root::Resolver::Kernel ? " (kernel)" : " (walk)"));
            auto read = root.read(c.path);
            EXPECT_EQ(read.error.empty() ? read.text : read.error, c.text);
        }
        EXPECT_TRUE(root.exists("/lib/real"));
        // The link itself is there; exists answers for its target, which is missing below the
        // root.
        EXPECT_FALSE(root.exists("/etc/out-absolute"));
        // The target comes back as stored in the link, not resolved to a path.
        EXPECT_EQ(root.linkTarget("/lib"), "usr/lib");
        EXPECT_EQ(root.list("/etc/dir-link/lib"), std::vector<std::string>{"real"});
        EXPECT_TRUE(root.list("/etc/out-absolute").empty());
    }
}

// While a thread swaps the package database's directory for links out of
// the root and back, no report ever holds a package from outside. Every
// tenth run the swapper stands still with the tree in place, by a
// handshake, not by timing: that run must see the database, so the reads
// are known to work at all, on any number of cores.
TEST(Root, SwappedDirectoriesNeverLeadOut) {
    TempTree outside;
    outside.file("var/lib/dpkg/status",
                 "Package: outside-secret\nEssential: yes\nStatus: install ok installed\n"
                 "Version: 6.6.6\n");
    TempTree tree;
    tree.file("var/lib/dpkg/status",
              "Package: inside\nEssential: yes\nStatus: install ok installed\nVersion: 1.0\n");
    std::atomic<bool> stop = false;
    std::atomic<bool> stillWanted = false; // the reader asks for the tree in place
    std::atomic<bool> standingStill = false;
    std::atomic<long> swaps = 0;
    auto lib = tree.dir() / "var/lib";
    auto real = tree.dir() / "var/lib.real";
    // The thread uses the locals by reference, so it must be joined before they go out of scope.
    std::thread swapper([&] {
        int turn = 0;
        while (!stop) {
            if (stillWanted) {
                standingStill = true;
                // Waiting for stop as well lets the thread end even if it is asked to stand still
                // at that moment.
                while (stillWanted && !stop)
                    std::this_thread::yield();
                standingStill = false;
                continue;
            }
            std::error_code ignored;
            // The error_code forms do not throw on a failed step; an exception leaving the thread
            // would end the whole program.
            fs::rename(lib, real, ignored);
            // Odd turns link by an absolute path, even ones by a relative path that climbs from
            // var over the tree's top into its neighbour.
            fs::create_symlink(++turn % 2
                                   ? (outside.dir() / "var/lib").string()
                                   : "../../" + outside.dir().filename().string() + "/var/lib",
                               lib, ignored);
            std::this_thread::yield();
            fs::remove(lib, ignored);
            fs::rename(real, lib, ignored);
            // Counted only after the directory is back, so one step of the counter stands for a
            // full round of link and restore.
            ++swaps;
        }
    });
    for (auto resolver : kResolvers) {
        for (int run = 0; run < 1000; ++run) {
            const bool still = run % 10 == 0;
            if (still) {
                stillWanted = true;
                // The swapper raises this flag only at the top of a round, when the directory is
                // in place, so from here on the read meets an unchanging tree.
                while (!standingStill)
                    std::this_thread::yield();
            } else {
                // At least one swap since the run before.
                const long before = swaps;
                while (swaps == before)
                    std::this_thread::yield();
            }
            Root root(tree.dir().string());
            root.setResolver(resolver);
            Messages messages;
            auto packages = packageEntries(root, 33, {}, messages);
            int insideSeen = 0;
            // In a moving run the database may be gone at the moment of reading, so no value
            // counts as no packages and is not a failure.
            for (auto& entry : packages.value_or(std::vector<Entry>{})) {
                EXPECT_NE(entry.name, "outside-secret") << "run " << run;
                insideSeen += entry.name == "inside";
            }
            if (still) {
                EXPECT_EQ(insideSeen, 1) << "run " << run << ": the tree in place was not read";
                stillWanted = false;
                // Waits until the swapper has lowered its flag; a flag left over from this run
                // could otherwise pass for the answer to the next request.
                while (standingStill)
                    std::this_thread::yield();
            }
        }
    }
    stop = true;
    swapper.join();
}
