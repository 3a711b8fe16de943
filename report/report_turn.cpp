// The report turn: the directory's turn, the old entry set aside, the
// report file, the command, the read, the delete and the old entry put
// back, in that order.
#include "report_turn.h"

#include "report_command.h"
#include "report_signals.h"
#include "user_dirs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTurnWaitSeconds = 10;

void sayNameLeft() {
    std::fprintf(stderr,
                 "%s no longer names the report file that was made; it was left as it "
                 "is.\n",
                 kReportFileName);
}

} // namespace

void reportOpenFailure(int error) {
    std::printf("\n\nError!\n");
    std::printf("Could not open the file %s\n\n", "SYSLEVEL.DAT");
    errno = error;
    std::perror("Could not open the file.");
}

ReportTurn::ReportTurn(Place place) {
    catchEndingSignals();
    if (place == Place::runDirectory) {
        ready_ = makeRunDirectory();
        return;
    }
    if (!openCurrentDirectory())
        return;
    // Another instance of the user's that holds the turn is waited for,
    // but only so long: a user must not be kept waiting for ever.
    if (lock_.take(dir_, kTurnWaitSeconds) == TurnLock::Outcome::timedOut)
        failure_ = EAGAIN;
    else
        ready_ = true;
}

bool ReportTurn::openCurrentDirectory() {
    dir_ = aboveStandardStreams(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir_ >= 0)
        return true;
    failure_ = errno;
    std::fprintf(stderr,
                 "Cannot open the current directory (%s); the report command was not "
                 "run.\n",
                 std::strerror(failure_));
    return false;
}

// A directory of its own for the run, 0700, in $XDG_RUNTIME_DIR or else
// in TMPDIR: nothing of the current directory's is touched, and no one
// else can see or plant anything where the report is made.
bool ReportTurn::makeRunDirectory() {
    runBase_ = openRuntimeDirectory();
    if (runBase_ < 0)
        runBase_ = openTemporaryBase();
    struct stat st;
    if (runBase_ >= 0) {
        EndingSignalsHeld held;
        dir_ = makePrivateDirectory(runBase_, "quindle-report-", runName_);
        if (dir_ >= 0 && fstat(dir_, &st) == 0) {
            runDevice_ = st.st_dev;
            runInode_ = st.st_ino;
            rememberEntry(Leftover::RunDirectory, runBase_, runName_.c_str(), runDevice_,
                          runInode_);
            return true;
        }
    }
    failure_ = errno;
    std::fprintf(stderr,
                 "Cannot make a private directory for the report (%s); the report command "
                 "was not run.\n",
                 std::strerror(failure_));
    return false;
}

void ReportTurn::removeRunDirectory() {
    if (runName_.empty())
        return;
    EndingSignalsHeld held;
    forgetEntry(Leftover::RunDirectory);
    int error = deleteOwnEntry(runBase_, runName_.c_str(), runDevice_, runInode_);
    if (error != 0)
        std::fprintf(stderr, "Cannot remove the report's directory %s (%s).\n", runName_.c_str(),
                     std::strerror(error));
    runName_.clear();
}

ReportTurn::~ReportTurn() {
    if (made_) {
        made_ = false;
        setFileToDelete(-1, 0, 0);
        if (deleteOwnFile(dir_, device_, inode_) == ESTALE)
            sayNameLeft();
    }
    if (file_ >= 0)
        close(file_);
    putBack();
    lock_.release();
    if (dir_ >= 0)
        close(dir_);
    removeRunDirectory();
    if (runBase_ >= 0)
        close(runBase_);
    releaseEndingSignals();
}

// The shell's redirection would write through whatever has the report
// file's name, so the program makes the file itself. An entry already
// there is the user's, whatever it is: it is renamed to a name of the
// program's own (never replacing one, and a link is renamed, not
// followed) and put back when the turn ends. Returns false, with one line
// saying why, when it cannot be set aside.
bool ReportTurn::setAsideOldEntry() {
    struct stat st;
    if (fstatat(dir_, kReportFileName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        failure_ = errno;
        std::fprintf(stderr, "Cannot look at the old %s (%s); the report command was not run.\n",
                     kReportFileName, std::strerror(errno));
        return false;
    }
    EndingSignalsHeld held;
    for (int tries = 0; tries < 100; ++tries) {
        std::string aside = std::string(kReportFileName) + ".quindle-" + randomSuffix();
        if (renameat2(dir_, kReportFileName, dir_, aside.c_str(), RENAME_NOREPLACE) == 0) {
            rememberAside(dir_, aside.c_str(), kReportFileName);
            aside_ = aside;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    failure_ = errno;
    std::fprintf(stderr, "Cannot set the old %s aside (%s); the report command was not run.\n",
                 kReportFileName, std::strerror(errno));
    return false;
}

// The entry set aside goes back under its name, never replacing what
// stands there now; one line says where it is.
void ReportTurn::putBack() {
    if (aside_.empty())
        return;
    EndingSignalsHeld held;
    forgetAside();
    if (renameat2(dir_, aside_.c_str(), dir_, kReportFileName, RENAME_NOREPLACE) == 0)
        std::fprintf(stderr,
                     "The %s that was here is back in its place; it was kept as %s while the "
                     "report was made.\n",
                     kReportFileName, aside_.c_str());
    else
        std::fprintf(stderr, "The %s that was here could not be put back (%s); it is now %s.\n",
                     kReportFileName, std::strerror(errno), aside_.c_str());
    aside_.clear();
}

// The name is looked up once, here: whatever appears under it afterwards
// is never opened, and others cannot read the report (mode 0600). The
// delete is armed before a signal can come between it and the creation.
bool ReportTurn::makeFile() {
    EndingSignalsHeld held;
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
    if (setAsideOldEntry() && makeFile())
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
    putBack();
}

void ReportTurn::deleteFile() {
    if (!made_) {
        errno = failure_ != 0 ? failure_ : ENOENT;
        std::perror("Could not remove file.");
        return;
    }
    EndingSignalsHeld held;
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
