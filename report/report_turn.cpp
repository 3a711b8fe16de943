// The turn at the report file: an advisory lock on the current directory
// and the handlers that clean up when the program is told to end.
#include "report_turn.h"

#include "report.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Read by the signal handler, so plain lock-free atomics only.
static_assert(std::atomic<int>::is_always_lock_free);
// The locked directory while the turn is held (AT_FDCWD where the directory
// cannot be opened to lock it), kNoTurn outside the turn.
constexpr int kNoTurn = -1;
std::atomic<int> turnDirectory{kNoTurn};
std::atomic<int> commandGroup{0};  // the command's process group, once started
std::atomic<int> starting{0};      // 1 while the command is being started
std::atomic<int> pendingSignal{0}; // a signal that came while starting

struct sigaction previousActions[kSignalCount];
bool caught[kSignalCount];
bool turnHeld = false;
int keptEntryError = 0;

void pause10ms() {
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
}

// Asks the command's process group to end, gives the shell half a second
// to do so, then ends what is left of the group for certain. Only the
// shell can be waited for; the rest of the group may be zombies that
// someone else reaps.
void endCommandGroup(pid_t group) {
    kill(-group, SIGTERM);
    for (int i = 0; i < 50 && waitpid(group, nullptr, WNOHANG) == 0; ++i)
        pause10ms();
    kill(-group, SIGKILL);
    for (int i = 0; i < 50 && waitpid(group, nullptr, WNOHANG) == 0; ++i)
        pause10ms();
}

// Async-signal-safe: ends the command, deletes the report file while the
// turn is ours, and ends the program by the signal's default action.
void endProgram(int sig) {
    pid_t group = commandGroup.load();
    if (group > 0)
        endCommandGroup(group);
    int dir = turnDirectory.load();
    if (dir != kNoTurn)
        unlinkat(dir, kReportFileName, 0);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    raise(sig);
}

void onEndingSignal(int sig) {
    int savedErrno = errno;
    pendingSignal.store(sig);
    if (starting.load() == 0)
        endProgram(sig);
    errno = savedErrno;
}

// A signal the program ignores (under nohup, say) stays ignored.
void catchSignals() {
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndingSignals)
        sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kSignalCount; ++i) {
        caught[i] = false;
        if (sigaction(kEndingSignals[i], nullptr, &previousActions[i]) != 0 ||
            previousActions[i].sa_handler == SIG_IGN)
            continue;
        caught[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

void restoreSignals() {
    for (int i = 0; i < kSignalCount; ++i)
        if (caught[i])
            sigaction(kEndingSignals[i], &previousActions[i], nullptr);
}

// The lock is on the directory itself, so no file is made for it; it goes
// with the descriptor, which the command does not inherit. A directory that
// cannot be opened (no read right) is used without the lock.
int lockDirectory() {
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return AT_FDCWD;
    if (flock(dir, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        std::fprintf(stderr, "Another report is being made in this directory; waiting for it to "
                             "be read.\n");
        while (flock(dir, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    return dir;
}

} // namespace

void beginReportTurn() {
    if (turnHeld)
        return;
    turnHeld = true;
    catchSignals();
    turnDirectory.store(lockDirectory());
}

int reportDirectory() {
    int dir = turnDirectory.load();
    return dir == kNoTurn ? AT_FDCWD : dir;
}

void beginCommandStart() {
    pendingSignal.store(0);
    starting.store(1);
}

void endCommandStart(pid_t group) {
    commandGroup.store(group);
    starting.store(0);
    if (int sig = pendingSignal.load())
        endProgram(sig);
}

void keepOldEntry(int error) {
    keptEntryError = error;
}

int oldEntryKept() {
    return keptEntryError;
}

void endReportTurn() {
    keptEntryError = 0;
    if (!turnHeld)
        return;
    int dir = turnDirectory.exchange(kNoTurn);
    if (dir >= 0)
        close(dir);
    commandGroup.store(0);
    restoreSignals();
    turnHeld = false;
}
