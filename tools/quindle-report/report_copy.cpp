/*
 * Streams the report into a new temporary directory, runs the reader on that copy and clears both
 * away. readReportCopy drives the steps: open the source, catch signals, make the directory, copy,
 * read, remove. The two path buffers link the normal path with the signal handler, and an empty
 * one means there is nothing to remove. Handlers therefore go in before the directory exists and
 * come out after it is gone.
 */
#include "report_copy.h"

#include "report.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The copy and its directory, for the signal handler: fixed buffers, as
// nothing else may be touched there.
char g_copyPath[4096];
char g_dirPath[4096];

// Runs both in the handler and at the normal end, so it sticks to unlink and rmdir, which POSIX
// allows in handlers. The file goes first because rmdir takes only an empty directory. Results are
// ignored, as the file may already be gone.
void removeCopy() {
    if (g_copyPath[0])
        unlink(g_copyPath);
    if (g_dirPath[0])
        rmdir(g_dirPath);
}

extern "C" void onSignal(int signal) {
    removeCopy();
    // The signal stays blocked while its handler runs, so the raised one arrives on return and
    // ends the program with that signal as its visible cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void catchSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A second signal of the three waits until the first one's cleanup is finished.
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

void restoreSignals() {
    for (int signal : kSignals)
        std::signal(signal, SIG_DFL);
}

// The default argument reads errno anew at each call, so call this before close or anything else
// that may change it.
std::string errorText(const std::string& what, int code = errno) {
    return what + ": " + std::strerror(code);
}

// The report to copy, open for reading: a regular file or a pipe.
int openReport(const std::string& path, std::string& error) {
    // Standard input is duplicated so that the caller can close the result either way and leave
    // descriptor 0 open.
    int fd = path == "-" ? dup(0) : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    std::string name = path == "-" ? "standard input" : path;
    if (fd < 0) {
        error = errorText("cannot read " + name);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        error = errorText("cannot read " + name);
    } else if (S_ISDIR(info.st_mode)) {
        // fstat succeeded here, so errno says nothing and the code is passed explicitly.
        error = errorText("cannot read " + name, EISDIR);
    } else if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode)) {
        error = "cannot read " + name + ": a device, not a report file";
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        auto done = write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        // A write may take only part: after 4096 of 65536 bytes, the loop goes on with the other
        // 61440.
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// Copies in chunks, so that memory stays the same for any size of report.
bool copyStream(int from, const std::string& name, const std::string& to, std::string& error) {
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        error = errorText("cannot write " + to);
        return false;
    }
    char chunk[1 << 16];
    bool done = true;
    for (;;) {
        auto got = read(from, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errorText("cannot read " + name);
            done = false;
            break;
        }
        if (got == 0)
            break;
        if (!writeAll(out, chunk, static_cast<std::size_t>(got))) {
            error = errorText("cannot write " + to);
            done = false;
            break;
        }
    }
    // close can report a write error that came late. It runs in every case, but an earlier message
    // is kept.
    if (close(out) != 0 && done) {
        error = errorText("cannot write " + to);
        done = false;
    }
    return done;
}

bool makeTempDir(std::string& error) {
    const char* root = std::getenv("TMPDIR");
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/quindle-report-XXXXXX";
    std::string copy = pattern + "/" + kReportFileName;
    // mkdtemp replaces the X's in place, so the length checked here is final. A path of 4095
    // characters still fits with its terminating zero.
    if (copy.size() >= sizeof g_copyPath) {
        error = "the temporary directory's name is too long";
        return false;
    }
    if (!mkdtemp(pattern.data())) {
        error = errorText("cannot make a temporary directory in " +
                          pattern.substr(0, pattern.rfind('/')));
        return false;
    }
    copy = pattern + "/" + kReportFileName;
    std::memcpy(g_dirPath, pattern.c_str(), pattern.size() + 1);
    std::memcpy(g_copyPath, copy.c_str(), copy.size() + 1);
    return true;
}

// Runs the reader with the temporary directory as the current directory,
// since the reader works on the report file there.
bool readIn(const char* dir, std::string& error) {
    // A descriptor, unlike a stored path, still leads back if the directory is renamed meanwhile.
    int saved = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (saved < 0 || chdir(dir) != 0) {
        error = errorText(std::string("cannot change to ") + dir);
        if (saved >= 0)
            close(saved);
        return false;
    }
    readReport(componentTable, &componentCount);
    bool back = fchdir(saved) == 0;
    if (!back)
        error = errorText(std::string("cannot change back from ") + dir);
    close(saved);
    return back;
}

} // namespace

bool readReportCopy(const std::string& path, std::string& error) {
    int from = openReport(path, error);
    if (from < 0)
        return false;
    catchSignals();
    // Each step runs only if the one before succeeded, so error keeps the first failure, while the
    // cleanup below runs regardless.
    bool done = makeTempDir(error) &&
                copyStream(from, path == "-" ? "standard input" : path, g_copyPath, error) &&
                readIn(g_dirPath, error);
    close(from);
    // The reader normally deletes the copy; make sure nothing stays behind.
    removeCopy();
    restoreSignals();
    // Cleared so that a later call failing before it has a directory does not try to remove this
    // one's.
    g_copyPath[0] = g_dirPath[0] = '\0';
    return done;
}
