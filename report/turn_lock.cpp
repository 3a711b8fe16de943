// The directory's turn: a lock on a file of the user's own.
#include "turn_lock.h"

#include "report_signals.h"
#include "user_dirs.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void goOnWithoutTurn(int error) {
    std::fprintf(stderr,
                 "Cannot take this directory's turn at the report (%s); going on without "
                 "it.\n",
                 std::strerror(error));
}

void pause50ms() {
    timespec pause{0, 50'000'000};
    nanosleep(&pause, nullptr);
}

// The directory's device and inode, and its birth time where the file
// system keeps one, so that a directory made where a deleted one was
// takes a turn of its own.
std::string turnFileName(int dir) {
    struct statx st {};
    if (statx(dir, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st) != 0)
        return {};
    char name[128];
    unsigned long long born =
        (st.stx_mask & STATX_BTIME) != 0
            ? static_cast<unsigned long long>(st.stx_btime.tv_sec) * 1000000000ULL +
                  st.stx_btime.tv_nsec
            : 0;
    std::snprintf(name, sizeof name, "quindle-turn-%x.%x-%" PRIx64 "-%llx", st.stx_dev_major,
                  st.stx_dev_minor, static_cast<std::uint64_t>(st.stx_ino), born);
    return name;
}

} // namespace

// $XDG_RUNTIME_DIR, else a directory of the user's in TMPDIR: made 0700
// where it is missing, and refused where it is another user's or open to
// others, which leaves the report without a turn but never delays it.
bool TurnLock::openUserDirectory() {
    userDir_ = openRuntimeDirectory();
    if (userDir_ >= 0)
        return true;
    base_ = openTemporaryBase();
    if (base_ < 0)
        return false;
    userName_ = "quindle-" + std::to_string(geteuid());
    EndingSignalsHeld held;
    bool made = mkdirat(base_, userName_.c_str(), 0700) == 0;
    if (!made && errno != EEXIST)
        return false;
    userDir_ = openPrivateDirectory(base_, userName_.c_str());
    struct stat st;
    if (userDir_ < 0 || fstat(userDir_, &st) != 0)
        return false;
    userDevice_ = st.st_dev;
    userInode_ = st.st_ino;
    rememberEntry(Leftover::TurnDirectory, base_, userName_.c_str(), userDevice_, userInode_);
    return true;
}

// The file is made, locked, and then checked to be the one its name still
// names: one that the holder before deleted is not the turn.
int TurnLock::tryLock() {
    EndingSignalsHeld held;
    file_ = aboveStandardStreams(openat(
        userDir_, name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (file_ < 0)
        return -1;
    int result = 0;
    struct stat mine, named;
    if (flock(file_, LOCK_EX | LOCK_NB) != 0) {
        result = errno == EWOULDBLOCK ? 0 : -1;
    } else if (fstat(file_, &mine) == 0 &&
               fstatat(userDir_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
        device_ = mine.st_dev;
        inode_ = mine.st_ino;
        rememberEntry(Leftover::TurnFile, userDir_, name_.c_str(), device_, inode_);
        return 1;
    } else {
        // Locked a file that its holder had just deleted: made again.
        result = -1;
        errno = ENOENT;
    }
    int error = errno;
    close(file_);
    file_ = -1;
    errno = error;
    return result;
}

TurnLock::Outcome TurnLock::take(int dir, int seconds) {
    name_ = turnFileName(dir);
    if (name_.empty() || !openUserDirectory()) {
        goOnWithoutTurn(errno);
        return Outcome::unheld;
    }
    for (int tries = 0; tries < seconds * 20; ++tries) {
        int locked = tryLock();
        if (locked > 0)
            return Outcome::taken;
        if (locked < 0 && errno != ENOENT) {
            goOnWithoutTurn(errno);
            return Outcome::unheld;
        }
        if (locked < 0) {
            // The holder before deleted the directory of turns as it was
            // about to make its file: it is made again.
            close(userDir_);
            userDir_ = -1;
            if (base_ >= 0)
                close(base_);
            base_ = -1;
            if (!openUserDirectory()) {
                goOnWithoutTurn(errno);
                return Outcome::unheld;
            }
            continue;
        }
        if (tries == 0)
            std::fprintf(stderr, "Another report is being made in this directory; waiting for it "
                                 "to be read.\n");
        pause50ms();
    }
    std::fprintf(stderr,
                 "The other report in this directory did not end within %d seconds; the "
                 "report command was not run.\n",
                 seconds);
    return Outcome::timedOut;
}

void TurnLock::release() {
    if (file_ >= 0) {
        EndingSignalsHeld held;
        forgetEntry(Leftover::TurnFile);
        deleteOwnEntry(userDir_, name_.c_str(), device_, inode_);
        close(file_);
        file_ = -1;
    }
    if (base_ >= 0) {
        // The directory of turns made in TMPDIR goes when no turn is left in it.
        EndingSignalsHeld held;
        forgetEntry(Leftover::TurnDirectory);
        deleteOwnEntry(base_, userName_.c_str(), userDevice_, userInode_);
        close(base_);
        base_ = -1;
    }
    if (userDir_ >= 0)
        close(userDir_);
    userDir_ = -1;
}

TurnLock::~TurnLock() {
    release();
}
