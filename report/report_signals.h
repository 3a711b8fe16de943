// The clean-up when the program is told to end during a report turn:
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the report command's process
// group, delete the report file while its name still names the turn's file,
// and end the program by the signal. Used by the turn alone.
#pragma once

#include <sys/types.h>

// Catches the signals (one the program ignores stays ignored) and gives
// them back their dispositions.
void catchEndingSignals();
void releaseEndingSignals();

// The report file that a signal deletes: the name in dir, as long as it
// names the file of device and inode. dir -1 forgets it.
void setFileToDelete(int dir, dev_t device, ino_t inode);

// Deletes the name in dir when it still names the file of device and
// inode. Returns 0, or the reason it stays (ESTALE: it names another).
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
