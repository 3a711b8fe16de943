// The ending signals during a report turn. The handler touches only the
// lock-free atomics below and async-signal-safe calls.
#include "report_signals.h"

#include "report.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
std::atomic<int> fileDirectory{-1}; // -1: no file to delete
std::atomic<std::uint64_t> fileDevice{0};
std::atomic<std::uint64_t> fileInode{0};
std::atomic<int> commandGroup{0};  // the command's process group, once started
std::atomic<int> starting{0};      // 1 while the command is being started
std::atomic<int> pendingSignal{0}; // a signal that came while starting

struct sigaction previousActions[kSignalCount];
bool caught[kSignalCount];

void pause10ms() {
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
}

// Asks the command's process group to end, gives the shell half a second
// to do so, then ends what is left of the group for certain. Only the
// shell can be waited for; the rest of the group may be zombies that
// someone else reaps.
void endCommandGroup(pid_t group) {
    kill(-group, SIGCONT);
    kill(-group, SIGTERM);
    for (int i = 0; i < 50 && waitpid(group, nullptr, WNOHANG) == 0; ++i)
        pause10ms();
    kill(-group, SIGKILL);
    for (int i = 0; i < 50 && waitpid(group, nullptr, WNOHANG) == 0; ++i)
        pause10ms();
}

[[noreturn]] void endProgram(int sig) {
    pid_t group = commandGroup.exchange(0);
    if (group > 0)
        endCommandGroup(group);
    int dir = fileDirectory.exchange(-1);
    if (dir >= 0)
        deleteOwnFile(dir, static_cast<dev_t>(fileDevice.load()),
                      static_cast<ino_t>(fileInode.load()));
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig); // the default action ends the program before this
}

void onEndingSignal(int sig) {
    int savedErrno = errno;
    pendingSignal.store(sig);
    if (starting.load() == 0)
        endProgram(sig);
    errno = savedErrno;
}

} // namespace

void catchEndingSignals() {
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

void releaseEndingSignals() {
    for (int i = 0; i < kSignalCount; ++i)
        if (caught[i])
            sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    for (bool& sig : caught)
        sig = false;
}

void setFileToDelete(int dir, dev_t device, ino_t inode) {
    fileDirectory.store(-1);
    fileDevice.store(static_cast<std::uint64_t>(device));
    fileInode.store(static_cast<std::uint64_t>(inode));
    fileDirectory.store(dir);
}

int deleteOwnFile(int dir, dev_t device, ino_t inode) {
    struct stat st;
    if (fstatat(dir, kReportFileName, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (st.st_dev != device || st.st_ino != inode)
        return ESTALE;
    return unlinkat(dir, kReportFileName, 0) == 0 ? 0 : errno;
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

void commandEnded() {
    commandGroup.store(0);
}

void takeSignalOfCommand(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kEndingSignals[i] == sig && caught[i])
            endProgram(sig);
}
