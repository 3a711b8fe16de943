// Directories of the user's own, checked by descriptor: owned by the
// effective user and closed to everyone else. Used by the turn alone.
#pragma once

#include <string>

// A descriptor of name in dir (AT_FDCWD and a path too) when it is a
// directory of this user's that no one else can enter, else -1 with errno
// (EPERM: someone else's, or open to others). A link is not followed.
int openPrivateDirectory(int dir, const char* name);

// $XDG_RUNTIME_DIR when it is set, absolute and private to this user;
// else -1.
int openRuntimeDirectory();

// TMPDIR when it is absolute, else /tmp; -1 with errno when it cannot be
// opened.
int openTemporaryBase();

// Makes a new private directory in base under prefix and six random
// characters; returns its descriptor and its name in made, or -1 with
// errno.
int makePrivateDirectory(int base, const std::string& prefix, std::string& made);

// Six characters of [a-z0-9], random.
std::string randomSuffix();

// Keeps a new descriptor clear of the standard streams, so that a program
// started with one of them closed never takes its own file for one.
int aboveStandardStreams(int fd);
