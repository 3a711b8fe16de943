// Line reading in text mode, as the report file is read: a carriage return
// directly before a line feed is dropped, one anywhere else is kept, and a
// Ctrl-Z that is the last byte of the file ends the text. On top of that
// stream, lines are read the way fgets reads them.
#pragma once

#include <cstdio>

// The next character of the text-mode stream, or EOF.
int textModeGetc(std::FILE* file);

// Reads at most size - 1 characters into buffer, stopping after a line
// feed, and terminates them. Returns nullptr, leaving buffer as it was,
// when no character comes.
char* textModeGets(char* buffer, int size, std::FILE* file);
