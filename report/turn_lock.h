// The turn at a directory's report file that instances of one user take:
// a lock on a file in a directory that only this user can write
// ($XDG_RUNTIME_DIR, or a 0700 directory of the user's in TMPDIR or /tmp),
// named by the report directory's device, inode and birth time. Nothing
// another user makes can hold it, and the turn of a directory that was
// deleted is not that of a new one with the same inode. Used by the turn
// alone.
#pragma once

#include <string>
#include <sys/types.h>

class TurnLock {
  public:
    enum class Outcome {
        taken,    // the turn is held
        unheld,   // no turn can be kept here; go on without one
        timedOut, // another instance kept it beyond the bound
    };

    TurnLock() = default;
    // Deletes the turn's file and gives the turn back.
    ~TurnLock();
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;

    // Takes the turn of the directory dir, waiting at most seconds for an
    // instance that holds it; each wait and failure is one line on
    // standard error.
    Outcome take(int dir, int seconds);
    // Deletes the turn's file and gives the turn back; nothing when none
    // is held.
    void release();

  private:
    bool openUserDirectory();
    int tryLock(); // 1 taken, 0 held by another, -1 failed

    int userDir_ = -1;     // where the turn's file is
    int base_ = -1;        // TMPDIR or /tmp when userDir_ was made there
    std::string userName_; // its name in base_
    dev_t userDevice_ = 0;
    ino_t userInode_ = 0;
    int file_ = -1;
    std::string name_; // the turn's file in userDir_
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
