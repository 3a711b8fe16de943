// The report command: runs the syslevel command through the shell so that
// its report lands in the report file of the current directory.
#include "report.h"
#include "report_turn.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The directory of the running executable, where our own syslevel is
// installed; empty when it cannot be told.
std::string executableDirectory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string exe(path, static_cast<std::size_t>(length));
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string systemDefaultPath() {
    std::size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return "/bin:/usr/bin";
    std::string path(size, '\0');
    confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

std::optional<std::string> currentPath() {
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    return std::string(path);
}

// The user's PATH comes first, so a syslevel of the user's own wins; ours
// is only the last place searched.
std::string pathWithDirectory(const std::optional<std::string>& path, const std::string& dir) {
    std::string base = path ? *path : systemDefaultPath();
    if (base.empty())
        return dir;
    return base + ":" + dir;
}

// The command's environment: the program's own, with the PATH above. The
// program's environment itself is never changed.
std::vector<std::string> commandEnvironment() {
    std::vector<std::string> env;
    std::string dir = executableDirectory();
    // A directory holding a colon cannot stand in PATH as one entry.
    bool extend = !dir.empty() && dir.find(':') == std::string::npos;
    for (char** entry = environ; *entry; ++entry)
        if (!extend || std::strncmp(*entry, "PATH=", 5) != 0)
            env.emplace_back(*entry);
    if (extend)
        env.push_back("PATH=" + pathWithDirectory(currentPath(), dir));
    return env;
}

// The shell's redirection would write through whatever already has the
// report file's name: the target of a link, the other names of a
// hard-linked file, a FIFO it would block on. The reader deletes that name
// at the end in any case, so it is removed first; the shell then creates
// the file anew (noclobber). Returns false, with one line saying why, when
// an entry stays: a directory is the user's and is left as it is.
bool removeOldReportFile(int dir) {
    struct stat st;
    if (fstatat(dir, kReportFileName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        keepOldEntry(errno);
        std::fprintf(stderr, "Cannot look at the old %s (%s); the report command was not run.\n",
                     kReportFileName, std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        keepOldEntry(EISDIR);
        std::fprintf(stderr, "%s is a directory; the report command was not run.\n",
                     kReportFileName);
        return false;
    }
    if (unlinkat(dir, kReportFileName, 0) != 0) {
        keepOldEntry(errno);
        std::fprintf(stderr, "Cannot remove the old %s (%s); the report command was not run.\n",
                     kReportFileName, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode))
        std::fprintf(stderr, "%s was not a regular file; removed it before the report.\n",
                     kReportFileName);
    return true;
}

// Starts "sh -C -c syslevel>syslevel.dat" in a process group of its own,
// with the default signal mask and SIGPIPE back at its default action.
pid_t startCommand(const std::vector<std::string>& env) {
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // posix_spawn does not write to its arguments.
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-C"), const_cast<char*>("-c"),
                    const_cast<char*>(kReportCommandLine), nullptr};

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, brokenPipe;
    sigemptyset(&none);
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &brokenPipe);

    pid_t pid = 0;
    beginCommandStart();
    int error = posix_spawn(&pid, "/bin/sh", nullptr, &attr, argv, envp.data());
    endCommandStart(error == 0 ? pid : 0);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        std::fprintf(stderr, "Cannot run the report command: %s\n", std::strerror(error));
        return 0;
    }
    return pid;
}

// A FIFO planted under the report file's name after the removal holds the
// shell in its open until a reader comes; opening it for reading for a
// moment lets the open go on, and the command's writes then fail.
void releaseWriterOfPlantedFifo(int dir) {
    struct stat st;
    if (fstatat(dir, kReportFileName, &st, 0) != 0 || !S_ISFIFO(st.st_mode))
        return;
    int fifo = openat(dir, kReportFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fifo >= 0)
        close(fifo);
}

int openProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

int lastCommandStatus = -1;

// The shell's exit status, or 128 and the signal that ended it.
int exitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Waits for the shell to end, looking at the report file's name now and
// then for a FIFO that holds it; returns the shell's exit status.
int waitForCommand(pid_t pid, int dir) {
    int handle = openProcessHandle(pid);
    int result = -1;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            result = exitStatus(status);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (handle >= 0) {
            pollfd ready{handle, POLLIN, 0};
            poll(&ready, 1, 100);
        } else {
            poll(nullptr, 0, 20);
        }
        releaseWriterOfPlantedFifo(dir);
    }
    if (handle >= 0)
        close(handle);
    return result;
}

} // namespace

void runReportCommand() {
    lastCommandStatus = -1;
    beginReportTurn();
    keepOldEntry(0);
    int dir = reportDirectory();
    if (!removeOldReportFile(dir))
        return;
    std::vector<std::string> env = commandEnvironment();
    std::fflush(nullptr);
    if (pid_t pid = startCommand(env))
        lastCommandStatus = waitForCommand(pid, dir);
}

int reportCommandStatus() {
    return lastCommandStatus;
}
