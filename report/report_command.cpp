// The report command: runs the syslevel command through the shell, with
// its standard output in the report file that the turn made.
#include "report_command.h"

#include "report.h"
#include "report_signals.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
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

// The absolute directories of path, in their order: an empty element and
// a relative one (".", "bin") name the current directory or one below it,
// where anyone who can write there could plant a syslevel.
std::string absoluteElements(const std::string& path) {
    std::string kept;
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = path.find(':', start);
        std::string element =
            path.substr(start, colon == std::string::npos ? colon : colon - start);
        if (!element.empty() && element[0] == '/')
            kept += (kept.empty() ? "" : ":") + element;
        if (colon == std::string::npos)
            return kept;
        start = colon + 1;
    }
}

// The user's PATH comes first, so a syslevel of the user's own wins; ours
// is only the last place searched.
std::string pathWithDirectory(const std::optional<std::string>& path, const std::string& dir) {
    std::string base = absoluteElements(path ? *path : systemDefaultPath());
    std::string searched = base.empty() || dir.empty() ? base + dir : base + ":" + dir;
    // An empty PATH would be the current directory to the shell; this one
    // names no directory at all.
    return searched.empty() ? "/dev/null" : searched;
}

// A directory whose path holds a colon cannot stand in PATH as it is; the
// command reaches it through a descriptor of ours while it runs.
class BundledDirectory {
  public:
    BundledDirectory() : path_(executableDirectory()) {
        if (path_.find(':') == std::string::npos)
            return;
        fd_ = open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        path_ = fd_ < 0 ? std::string()
                        : "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd_);
    }
    ~BundledDirectory() {
        if (fd_ >= 0)
            close(fd_);
    }
    BundledDirectory(const BundledDirectory&) = delete;
    BundledDirectory& operator=(const BundledDirectory&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
};

// The command's environment: the program's own, with the PATH above. The
// program's environment itself is never changed.
std::vector<std::string> commandEnvironment(const std::string& dir) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "PATH=", 5) != 0)
            env.emplace_back(*entry);
    // PATH is set even where the program has none, so that the shell does
    // not fall back on a default of its own.
    env.push_back("PATH=" + pathWithDirectory(currentPath(), dir));
    return env;
}

// The terminal whose foreground the program holds, or -1: the command
// gets that foreground while it runs, so that its messages reach the
// terminal even under "stty tostop", and the program takes it back after
// when no one else has taken it meanwhile.
int foregroundTerminal() {
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return -1;
    if (tcgetpgrp(tty) != getpgrp()) {
        close(tty);
        return -1;
    }
    return tty;
}

// tcsetpgrp from a background group, with SIGTTOU held off meanwhile.
void giveTerminal(int tty, pid_t group) {
    sigset_t ttou, saved;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &saved);
    tcsetpgrp(tty, group);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// Starts "sh -c 'exec syslevel'" in a process group of its own, with its
// output in out, its input from /dev/null, the default signal mask and
// SIGPIPE back at its default action.
pid_t startCommand(const std::vector<std::string>& env, int out, int tty) {
    std::vector<char*> envp;
    for (const std::string& entry : env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    // posix_spawn does not write to its arguments.
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(kReportCommand), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (tty >= 0)
        posix_spawn_file_actions_addtcsetpgrp_np(&actions, tty);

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
    int error = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, envp.data());
    endCommandStart(error == 0 ? pid : 0);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "Cannot run the report command: %s\n", std::strerror(error));
        return 0;
    }
    return pid;
}

// The shell's exit status, or 128 and the signal that ended it.
int exitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Whether the terminal's foreground is still one the program handed out
// or holds: group's, or the program's own group's. Once a shell has taken
// it back (the program was stopped and went on in the background), the
// shell keeps it.
bool foregroundStillOurs(int tty, pid_t group) {
    pid_t foreground = tcgetpgrp(tty);
    return foreground == group || foreground == getpgrp();
}

// A command stopped for want of the terminal gets it when the program can
// give it, or is ended; any other stop is continued, so that the program
// never waits on a stopped command.
void resumeStopped(pid_t group, int sig, int tty) {
    if (sig == SIGTTOU || sig == SIGTTIN) {
        if (tty < 0 || !foregroundStillOurs(tty, group)) {
            std::fprintf(stderr, "The report command was stopped, as it needs the terminal that "
                                 "this program does not hold; it was ended.\n");
            kill(-group, SIGKILL);
            return;
        }
        giveTerminal(tty, group);
    }
    kill(-group, SIGCONT);
}

// Waits for the shell to end; returns its wait status.
int waitForCommand(pid_t pid, int tty) {
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WUNTRACED);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return 0;
        if (!WIFSTOPPED(status))
            return status;
        resumeStopped(pid, WSTOPSIG(status), tty);
    }
}

} // namespace

void (*whileReportCommandRuns)() = nullptr;

int runCommandInto(int out) {
    BundledDirectory bundled;
    std::vector<std::string> env = commandEnvironment(bundled.path());
    int tty = foregroundTerminal();
    std::fflush(nullptr);
    pid_t pid = startCommand(env, out, tty);
    if (pid && whileReportCommandRuns)
        whileReportCommandRuns();
    int status = pid ? waitForCommand(pid, tty) : 0;
    // The terminal comes back only from the command's group, to which the
    // program gave it: where anyone else has taken it since (a shell, after
    // the program was stopped and sent on in the background), it stays.
    bool heldToEnd = pid && tty >= 0 && tcgetpgrp(tty) == pid;
    if (heldToEnd)
        giveTerminal(tty, getpgrp());
    if (tty >= 0)
        close(tty);
    // An interrupt or quit from the terminal reached only the command,
    // which held the terminal; it ends the rest of the command's group
    // and the program as well.
    if (heldToEnd && WIFSIGNALED(status) &&
        (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
        takeSignalOfCommand(WTERMSIG(status));
    commandEnded();
    if (!pid)
        return -1;
    return exitStatus(status);
}
