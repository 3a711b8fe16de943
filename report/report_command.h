// The report command itself: the shell that runs syslevel with its
// standard output in a file the caller made. Used by the turn alone.
#pragma once

// Runs the command with out as its standard output and /dev/null as its
// standard input, in a process group of its own that holds the terminal's
// foreground while it runs, and waits for it. Returns the shell's exit
// status (128 and the signal when a signal ended it), or -1 when it could
// not be started.
int runCommandInto(int out);
