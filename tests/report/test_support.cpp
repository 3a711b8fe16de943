/*
 * Gives the tests temporary directories, file access, child processes with captured output, and
 * report text fed to the reader as a stream. Directory, working directory and removal lock are
 * held by objects that undo their change when destroyed. runProgram() builds its argument and
 * environment arrays, then execs inside runInChild(), which sends both output streams to files in
 * a TempDir and reads them back once the child has ended.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <linux/fs.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Works for files and for emptied directories alike; a nonzero result ends the nftw walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path);
}

std::string tempRoot() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

void redirect(int fd, const std::string& path) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || dup2(file, fd) < 0)
        _exit(127);
    close(file);
}

Captured waitAndCollect(pid_t pid, const TempDir& io) {
    Captured result;
    int status = 0;
    // A child ended by a signal has no exit code, so status keeps the initial value Captured gives
    // it.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = readFile(io.file("out"));
    result.err = readFile(io.file("err"));
    return result;
}

} // namespace

TempDir::TempDir() {
    // mkdtemp replaces the X characters in place, so it needs a writable string, which then holds
    // the real path.
    std::string pattern = tempRoot() + "/quindle-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // A test may have taken away write permission, without which the entries can't be deleted.
    chmod(path_.c_str(), 0700);
    // FTW_DEPTH visits contents before their directory, which must be empty to be removed.
    // FTW_PHYS keeps the walk from following symbolic links out of the tree.
    nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

ScopedCwd::ScopedCwd(const std::string& dir) : saved_(open(".", O_RDONLY | O_DIRECTORY)) {
    if (saved_ < 0 || chdir(dir.c_str()) != 0)
        throw std::runtime_error("cannot change to " + dir);
}

ScopedCwd::~ScopedCwd() {
    if (fchdir(saved_) != 0)
        std::perror("fchdir");
    close(saved_);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool fileExists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

Captured runInChild(const std::string& dir, const std::function<int()>& body) {
    TempDir io;
    // Output still buffered at the fork would be copied into the child and written twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Redirect before chdir, since a relative TMPDIR makes these paths relative to the old
        // directory.
        redirect(STDOUT_FILENO, io.file("out"));
        redirect(STDERR_FILENO, io.file("err"));
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        int status = body();
        // _exit flushes no stdio buffers, hence the explicit flush. It also runs no destructors,
        // so the child leaves the io directory for the parent to read.
        std::fflush(nullptr);
        _exit(status);
    }
    return waitAndCollect(pid, io);
}

Captured runProgram(const std::vector<std::string>& argv, const std::string& dir,
                    const std::vector<std::string>* env) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The sanitizers' settings of the test run carry over to the program.
    std::vector<std::string> environment = env ? *env : std::vector<std::string>{};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name); env && value)
            environment.push_back(std::string(name) + "=" + value);
    // These pointers refer to the strings in environment, which must not change from here until
    // the exec.
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    return runInChild(dir, [&] {
        // With env given, the program sees just those entries and the sanitizer settings; with
        // null it inherits everything. exec returns only on failure, which the caller sees as
        // status 127.
        if (env)
            execve(args[0], args.data(), envp.data());
        else
            execv(args[0], args.data());
        return 127;
    });
}

void readReportInto(const std::string& text, Component* table, uint16_t* count) {
    // fmemopen takes no empty buffer; an empty stream is /dev/null's.
    std::string bytes = text;
    // The stream reads directly from bytes, so it has to be closed before that string goes away.
    std::FILE* stream =
        bytes.empty() ? std::fopen("/dev/null", "r") : fmemopen(bytes.data(), bytes.size(), "r");
    if (!stream)
        throw std::runtime_error("cannot open a stream on the report text");
    readReportStream(stream, table, count);
    std::fclose(stream);
}

ReadTable readReportText(const std::string& text) {
    ReadTable result;
    readReportInto(text, result.table, &result.count);
    return result;
}

std::string block(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

Unremovable::Unremovable(const std::string& dir, const std::string& target)
    : dir_(dir), target_(target) {
    // Root ignores directory permission bits, so the target itself is made immutable; for other
    // users a directory without write permission is enough. An object of this class must be
    // destroyed before a TempDir holding the target, or the cleanup fails.
    if (geteuid() == 0) {
        made_ = setImmutable(true);
        reason_ = "Operation not permitted";
    } else {
        made_ = chmod(dir_.c_str(), 0500) == 0;
        reason_ = "Permission denied";
    }
}

Unremovable::~Unremovable() {
    if (geteuid() == 0)
        setImmutable(false);
    else
        chmod(dir_.c_str(), 0700);
}

bool Unremovable::setImmutable(bool on) {
    // Read-only is enough for the flag calls, and an immutable file could not be opened for
    // writing to clear the flag.
    int fd = open(target_.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes this one bit and writes the file's other flags back as they were read.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}
