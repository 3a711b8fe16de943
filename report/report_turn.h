// A program's turn at the report file of its current directory, from before
// the report command runs until the reader has deleted the file. During the
// turn the directory is locked against another instance, and SIGINT,
// SIGTERM and SIGHUP end the command's process group, delete the report
// file and end the program.
#pragma once

#include <sys/types.h>

// Catches the signals and waits for the directory's lock. Does nothing
// when the turn is already held.
void beginReportTurn();

// The directory of the turn for the *at calls, or AT_FDCWD without one.
int reportDirectory();

// Brackets the start of the command: a signal that comes while the child
// is being made is handled once its process group is known.
void beginCommandStart();
void endCommandStart(pid_t group);

// An old entry of the report file's name that could not be removed, with
// the reason; the command did not run, and the reader does not read it.
void keepOldEntry(int error);
int oldEntryKept(); // the reason, or 0

// Releases the lock and gives the signals back their dispositions.
void endReportTurn();
