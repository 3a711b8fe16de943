// A program's turn at a report file, from the wait for the directory's
// turn until the report file is deleted. The file is the turn's own from
// creation to deletion: made with O_EXCL and without following a link,
// written by the command through the descriptor the turn made, read back
// through that descriptor, and deleted only while its name still names it.
// An entry of the user's under the name is set aside for the turn and put
// back after it. One turn at a time in a process.
#pragma once

#include "report.h"
#include "turn_lock.h"

#include <cerrno>
#include <string>
#include <sys/types.h>

class ReportTurn {
  public:
    // Where the report file is made: the current directory (the window's
    // place), or a directory made for the run in the user's private one.
    enum class Place { currentDirectory, runDirectory };

    // Catches the ending signals, opens the place and, in the current
    // directory, waits a bounded time for the directory's turn.
    explicit ReportTurn(Place place = Place::currentDirectory);
    // Deletes the file while its name still names it, puts back what was
    // set aside, then gives back the turn and the signals.
    ~ReportTurn();
    ReportTurn(const ReportTurn&) = delete;
    ReportTurn& operator=(const ReportTurn&) = delete;

    // Sets an old entry of the report file's name aside, makes the file
    // and runs the report command into it. Each failure is one line on
    // standard error, and the command does not run.
    void capture();

    // Whether a report was captured: the command ran, ended with status 0
    // and wrote something; the reason in why when not.
    bool captured(std::string& why) const;

    // The reader over the turn's file from its start, then the close and
    // the delete, with the reader's diagnostics.
    void read(Component* table, uint16_t* count);

  private:
    bool openCurrentDirectory();
    bool makeRunDirectory();
    bool setAsideOldEntry();
    bool makeFile();
    void deleteFile();
    void putBack();
    void removeRunDirectory();

    int dir_ = -1;        // where the report file is, for the *at calls
    int runBase_ = -1;    // the private directory that holds dir_ made for the run
    std::string runName_; // dir_'s name there
    dev_t runDevice_ = 0;
    ino_t runInode_ = 0;
    TurnLock lock_;        // the directory's turn
    int file_ = -1;        // the report file, open for reading and writing
    int failure_ = ENOENT; // why there is no file of the turn's, or 0
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string aside_;  // the name the user's entry is kept under, if any
    bool ready_ = false; // the turn is held and nothing was captured yet
    bool made_ = false;  // the name still waits to be deleted
    int status_ = -1;    // the shell's exit status, -1 when it did not run
};

// Reports a report file that could not be opened, for the reason error,
// as the reader does.
void reportOpenFailure(int error);
