// The ending signals during a report turn. The handler touches only the
// lock-free atomics and fixed buffers below and async-signal-safe calls.
#include "report_signals.h"

#include "report.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kMaxSignals = 64;
constexpr std::size_t kNameSize = 64;

// A fixed list, with nothing to destroy at exit: a turn that ends in a
// static object's destructor still finds it.
struct SignalList {
    int count = 0;
    int at[kMaxSignals] = {};
    int size() const { return count; }
};

// Every signal whose default action ends the program and that a handler
// can catch; those that dump core on a fault (SIGSEGV and the like) are
// the program's own errors and stay as they are.
const SignalList& endingSignals() {
    static const SignalList signals = [] {
        SignalList list;
        for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE,
                        SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT})
            list.at[list.count++] = sig;
        for (int sig = SIGRTMIN; sig <= SIGRTMAX && list.count < kMaxSignals; ++sig)
            list.at[list.count++] = sig;
        return list;
    }();
    return signals;
}

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

// An entry to delete; dir -1 while there is none, and while it changes.
struct Entry {
    std::atomic<int> dir{-1};
    std::atomic<std::uint64_t> device{0};
    std::atomic<std::uint64_t> inode{0};
    char name[kNameSize] = {};
};
std::array<Entry, 4> entries;

struct Aside {
    std::atomic<int> dir{-1};
    char aside[kNameSize] = {};
    char name[kNameSize] = {};
};
Aside aside;

std::atomic<int> commandGroup{0};  // the command's process group, once started
std::atomic<int> starting{0};      // 1 while the command is being started
std::atomic<int> pendingSignal{0}; // a signal that came while starting

std::atomic<pid_t> turnThread{0}; // the thread that runs the turn
struct sigaction previousActions[kMaxSignals];
bool caught[kMaxSignals];

void pause10ms() {
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
}

void copyName(char* dest, const char* name) {
    std::size_t length = strnlen(name, kNameSize - 1);
    std::memcpy(dest, name, length);
    dest[length] = '\0';
}

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    const SignalList& signals = endingSignals();
    for (int i = 0; i < signals.size(); ++i)
        sigaddset(&set, signals.at[i]);
    return set;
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

void deleteEntry(Leftover which) {
    Entry& entry = entries[static_cast<std::size_t>(which)];
    int dir = entry.dir.exchange(-1);
    if (dir >= 0)
        deleteOwnEntry(dir, entry.name, static_cast<dev_t>(entry.device.load()),
                       static_cast<ino_t>(entry.inode.load()));
}

void putBackAside() {
    int dir = aside.dir.exchange(-1);
    if (dir >= 0)
        renameat2(dir, aside.aside, dir, aside.name, RENAME_NOREPLACE);
}

[[noreturn]] void endProgram(int sig) {
    pid_t group = commandGroup.exchange(0);
    if (group > 0)
        endCommandGroup(group);
    deleteEntry(Leftover::ReportFile);
    putBackAside();
    deleteEntry(Leftover::TurnFile);
    deleteEntry(Leftover::TurnDirectory);
    deleteEntry(Leftover::RunDirectory);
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

// The clean-up runs on the turn's thread alone: a signal that another
// thread took (the windowing layer's own) is handed on to it, where the
// holds around each creation keep it until the entry made is armed. Done
// anywhere else, the turn's thread would go on making entries while the
// clean-up runs.
void onEndingSignal(int sig) {
    int savedErrno = errno;
    if (gettid() != turnThread.load()) {
        tgkill(getpid(), turnThread.load(), sig);
        errno = savedErrno;
        return;
    }
    pendingSignal.store(sig);
    if (starting.load() == 0)
        endProgram(sig);
    errno = savedErrno;
}

} // namespace

void catchEndingSignals() {
    turnThread.store(gettid());
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESTART;
    action.sa_mask = endingSet();
    const SignalList& signals = endingSignals();
    for (int i = 0; i < signals.size(); ++i) {
        caught[i] = false;
        if (sigaction(signals.at[i], nullptr, &previousActions[i]) != 0 ||
            previousActions[i].sa_handler == SIG_IGN)
            continue;
        caught[i] = sigaction(signals.at[i], &action, nullptr) == 0;
    }
}

void releaseEndingSignals() {
    const SignalList& signals = endingSignals();
    for (int i = 0; i < signals.size(); ++i) {
        if (caught[i])
            sigaction(signals.at[i], &previousActions[i], nullptr);
        caught[i] = false;
    }
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t set = endingSet();
    sigprocmask(SIG_BLOCK, &set, &saved_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

void rememberEntry(Leftover which, int dir, const char* name, dev_t device, ino_t inode) {
    Entry& entry = entries[static_cast<std::size_t>(which)];
    entry.dir.store(-1);
    copyName(entry.name, name);
    entry.device.store(static_cast<std::uint64_t>(device));
    entry.inode.store(static_cast<std::uint64_t>(inode));
    entry.dir.store(dir);
}

void forgetEntry(Leftover which) {
    entries[static_cast<std::size_t>(which)].dir.store(-1);
}

int deleteOwnEntry(int dir, const char* name, dev_t device, ino_t inode) {
    struct stat st;
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (st.st_dev != device || st.st_ino != inode)
        return ESTALE;
    return unlinkat(dir, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0 ? 0 : errno;
}

void rememberAside(int dir, const char* asideName, const char* name) {
    aside.dir.store(-1);
    copyName(aside.aside, asideName);
    copyName(aside.name, name);
    aside.dir.store(dir);
}

void forgetAside() {
    aside.dir.store(-1);
}

void setFileToDelete(int dir, dev_t device, ino_t inode) {
    if (dir < 0)
        forgetEntry(Leftover::ReportFile);
    else
        rememberEntry(Leftover::ReportFile, dir, kReportFileName, device, inode);
}

int deleteOwnFile(int dir, dev_t device, ino_t inode) {
    return deleteOwnEntry(dir, kReportFileName, device, inode);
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
    const SignalList& signals = endingSignals();
    for (int i = 0; i < signals.size(); ++i)
        if (signals.at[i] == sig && caught[i])
            endProgram(sig);
}
