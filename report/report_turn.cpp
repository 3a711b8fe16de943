// The report turn: the directory's turn, the old entry, the report file,
// the command, the read and the delete, in that order.
#include "report_turn.h"

#include "report_command.h"
#include "report_signals.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kTurnWaitSeconds = 10;

// Keeps a new descriptor clear of the standard streams, so that a program
// started with one of them closed never takes its own file for one.
int aboveStandardStreams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    close(fd);
    errno = error;
    return moved;
}

// The turn is a name in the abstract socket namespace, taken from the
// directory's device and inode: it needs no right on the directory, makes
// no file, and goes with the socket when the program ends.
sockaddr_un turnName(const struct stat& dir, socklen_t& length) {
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    int size = std::snprintf(
        name.sun_path + 1, sizeof name.sun_path - 1, "quindle/report-turn/%" PRIxMAX ":%" PRIxMAX,
        static_cast<uintmax_t>(dir.st_dev), static_cast<uintmax_t>(dir.st_ino));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return name;
}

void goOnWithoutTurn(int error) {
    std::fprintf(stderr,
                 "Cannot take this directory's turn at the report (%s); going on without "
                 "it.\n",
                 std::strerror(error));
}

void sayNameLeft() {
    std::fprintf(stderr,
                 "%s no longer names the report file that was made; it was left as it "
                 "is.\n",
                 kReportFileName);
}

void pause50ms() {
    timespec pause{0, 50'000'000};
    nanosleep(&pause, nullptr);
}

} // namespace

void reportOpenFailure(int error) {
    std::printf("\n\nError!\n");
    std::printf("Could not open the file %s\n\n", "SYSLEVEL.DAT");
    errno = error;
    std::perror("Could not open the file.");
}

ReportTurn::ReportTurn() {
    catchEndingSignals();
    dir_ = aboveStandardStreams(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir_ < 0) {
        failure_ = errno;
        std::fprintf(stderr,
                     "Cannot open the current directory (%s); the report command was not "
                     "run.\n",
                     std::strerror(failure_));
        return;
    }
    if (takeTurn())
        ready_ = true;
    else
        failure_ = EAGAIN;
}

// Another instance that holds the turn is waited for, but only so long:
// anyone can take a name, and a user must not be kept waiting for ever.
bool ReportTurn::takeTurn() {
    struct stat dir;
    lock_ = aboveStandardStreams(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (lock_ < 0 || fstat(dir_, &dir) != 0) {
        goOnWithoutTurn(errno);
        return true;
    }
    socklen_t length = 0;
    sockaddr_un name = turnName(dir, length);
    for (int tries = 0; tries < kTurnWaitSeconds * 20; ++tries) {
        if (bind(lock_, reinterpret_cast<const sockaddr*>(&name), length) == 0)
            return true;
        if (errno != EADDRINUSE) {
            goOnWithoutTurn(errno);
            return true;
        }
        if (tries == 0)
            std::fprintf(stderr, "Another report is being made in this directory; waiting for it "
                                 "to be read.\n");
        pause50ms();
    }
    std::fprintf(stderr,
                 "The other report in this directory did not end within %d seconds; the "
                 "report command was not run.\n",
                 kTurnWaitSeconds);
    close(lock_);
    lock_ = -1;
    return false;
}

ReportTurn::~ReportTurn() {
    if (made_) {
        made_ = false;
        setFileToDelete(-1, 0, 0);
        if (deleteOwnFile(dir_, device_, inode_) == ESTALE)
            sayNameLeft();
    }
    for (int fd : {file_, lock_, dir_})
        if (fd >= 0)
            close(fd);
    releaseEndingSignals();
}

// The shell's redirection would write through whatever has the report
// file's name, so the program makes the file itself; an old entry is
// removed first. Returns false, with one line saying why, when an entry
// stays: a directory is the user's and is left as it is.
bool ReportTurn::removeOldEntry() {
    struct stat st;
    if (fstatat(dir_, kReportFileName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        failure_ = errno;
        std::fprintf(stderr, "Cannot look at the old %s (%s); the report command was not run.\n",
                     kReportFileName, std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        failure_ = EISDIR;
        std::fprintf(stderr, "%s is a directory; the report command was not run.\n",
                     kReportFileName);
        return false;
    }
    if (unlinkat(dir_, kReportFileName, 0) != 0) {
        failure_ = errno;
        std::fprintf(stderr, "Cannot remove the old %s (%s); the report command was not run.\n",
                     kReportFileName, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode))
        std::fprintf(stderr, "%s was not a regular file; removed it before the report.\n",
                     kReportFileName);
    return true;
}

// The name is looked up once, here: whatever appears under it afterwards
// is never opened, and others cannot read the report (mode 0600).
bool ReportTurn::makeFile() {
    file_ = aboveStandardStreams(
        openat(dir_, kReportFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
               0600));
    struct stat st;
    if (file_ < 0 || fstat(file_, &st) != 0) {
        failure_ = errno;
        std::fprintf(stderr, "Cannot create %s (%s); the report command was not run.\n",
                     kReportFileName, std::strerror(failure_));
        if (file_ >= 0) {
            close(file_);
            file_ = -1;
        }
        return false;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    made_ = true;
    failure_ = 0;
    setFileToDelete(dir_, device_, inode_);
    return true;
}

void ReportTurn::capture() {
    if (!ready_)
        return;
    ready_ = false;
    if (removeOldEntry() && makeFile())
        status_ = runCommandInto(file_);
}

bool ReportTurn::captured(std::string& why) const {
    const std::string none = "no report was captured: ";
    struct stat st;
    if (file_ < 0 || status_ < 0)
        why = none + "the report command did not run";
    else if (status_ != 0)
        why = none + "the report command ended with status " + std::to_string(status_);
    else if (fstat(file_, &st) != 0)
        why = none + kReportFileName + ": " + std::strerror(errno);
    else if (st.st_size == 0)
        why = none + "the report command wrote nothing";
    else
        return true;
    return false;
}

void ReportTurn::read(Component* table, uint16_t* count) {
    std::FILE* stream = nullptr;
    if (file_ >= 0 && lseek(file_, 0, SEEK_SET) == 0)
        stream = fdopen(file_, "r");
    if (stream) {
        file_ = -1; // the stream's now
        readReportStream(stream, table, count);
        if (std::fclose(stream) != 0)
            std::perror("Fclose error");
    } else {
        reportOpenFailure(failure_ != 0 ? failure_ : errno);
        *count = 0;
    }
    deleteFile();
}

void ReportTurn::deleteFile() {
    if (!made_) {
        errno = failure_ != 0 ? failure_ : ENOENT;
        std::perror("Could not remove file.");
        return;
    }
    made_ = false;
    setFileToDelete(-1, 0, 0);
    int error = deleteOwnFile(dir_, device_, inode_);
    if (error == ESTALE) {
        sayNameLeft();
    } else if (error != 0) {
        errno = error;
        std::perror("Could not remove file.");
    }
}

namespace {

// The program's turn, from the report command until the reader is done.
std::optional<ReportTurn> programTurn;

} // namespace

void runReportCommand() {
    programTurn.reset();
    programTurn.emplace();
    programTurn->capture();
}

void readReport(Component* table, uint16_t* count) {
    if (programTurn) {
        programTurn->read(table, count);
        programTurn.reset();
        return;
    }
    reportOpenFailure(ENOENT);
    *count = 0;
    errno = ENOENT;
    std::perror("Could not remove file.");
}
