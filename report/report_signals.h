// The clean-up when the program is told to end during a report turn: every
// signal whose default action ends the program and that can be caught ends
// the report command's process group, deletes what the turn made while
// each name still names it, puts back the entry it set aside, and ends the
// program by the signal. Used by the turn alone.
#pragma once

#include <signal.h>
#include <sys/types.h>

// Catches the signals (one the program ignores stays ignored) and gives
// them back their dispositions. The clean-up runs on the thread that
// catches them, which is the turn's; another thread hands a signal on.
void catchEndingSignals();
void releaseEndingSignals();

// Holds the ending signals off the turn's thread while it lives, so that
// an entry is made and handed to the clean-up below as one step a signal
// cannot split.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t saved_;
};

// What a signal deletes, in this order: the report file, the turn's file,
// the directory that holds it, and the directory made for the run.
enum class Leftover { ReportFile, TurnFile, TurnDirectory, RunDirectory };

// The entry name in dir, deleted by a signal as long as it names the file
// of device and inode. name is copied and must be shorter than 64 bytes.
void rememberEntry(Leftover which, int dir, const char* name, dev_t device, ino_t inode);
void forgetEntry(Leftover which);

// Deletes the entry name in dir (a directory too) when it still names the
// file of device and inode. Returns 0, or the reason it stays (ESTALE: it
// names another).
int deleteOwnEntry(int dir, const char* name, dev_t device, ino_t inode);

// An entry of the user's set aside under the name aside in dir: a signal
// puts it back under name after the report file is deleted.
void rememberAside(int dir, const char* aside, const char* name);
void forgetAside();

// The report file: a shorthand for the ReportFile entry.
void setFileToDelete(int dir, dev_t device, ino_t inode);
int deleteOwnFile(int dir, dev_t device, ino_t inode);

// Brackets the start of the command: a signal that comes while the child
// is being made is handled once its process group is known. group 0 after
// the command has ended.
void beginCommandStart();
void endCommandStart(pid_t group);
void commandEnded();

// A terminal's interrupt or quit that reached the command alone, while it
// had the terminal: the program ends by it too, unless it ignores it.
void takeSignalOfCommand(int sig);
