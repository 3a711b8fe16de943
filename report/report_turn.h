// A program's turn at the report file of its current directory, from the
// wait for the directory's turn until the report file is deleted. The file
// is the turn's own from creation to deletion: made with O_EXCL and
// without following a link, written by the command through the descriptor
// the turn made, read back through that descriptor, and deleted only while
// its name still names it. One turn at a time in a process.
#pragma once

#include "report.h"

#include <cerrno>
#include <string>
#include <sys/types.h>

class ReportTurn {
  public:
    // Opens the current directory, catches the ending signals and waits a
    // bounded time for the directory's turn.
    ReportTurn();
    // Deletes the file while its name still names it, then gives back the
    // turn and the signals.
    ~ReportTurn();
    ReportTurn(const ReportTurn&) = delete;
    ReportTurn& operator=(const ReportTurn&) = delete;

    // Removes the old entry of the report file's name, makes the file and
    // runs the report command into it. Each failure is one line on
    // standard error, and the command does not run.
    void capture();

    // Whether a report was captured: the command ran, ended with status 0
    // and wrote something; the reason in why when not.
    bool captured(std::string& why) const;

    // The reader over the turn's file from its start, then the close and
    // the delete, with the reader's diagnostics.
    void read(Component* table, uint16_t* count);

  private:
    bool takeTurn();
    bool removeOldEntry();
    bool makeFile();
    void deleteFile();

    int dir_ = -1;         // the current directory, for the *at calls
    int lock_ = -1;        // holds the directory's turn
    int file_ = -1;        // the report file, open for reading and writing
    int failure_ = ENOENT; // why there is no file of the turn's, or 0
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool ready_ = false; // the turn is held and nothing was captured yet
    bool made_ = false;  // the name still waits to be deleted
    int status_ = -1;    // the shell's exit status, -1 when it did not run
};

// Reports a report file that could not be opened, for the reason error,
// as the reader does.
void reportOpenFailure(int error);
