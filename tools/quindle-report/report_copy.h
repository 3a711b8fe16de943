// Reads a report file through the program's reader without touching it.
#pragma once

#include <string>

// Copies the report at path ("-" for standard input) into a private
// temporary directory, reads the copy into the Component table and removes
// the directory again. A regular file or a pipe is read in a stream; a
// directory or a device is refused. Returns false, with a message in
// error, when the file or the copy fails. An interrupt, a hangup or a
// termination meanwhile removes the copy before the program ends.
bool readReportCopy(const std::string& path, std::string& error);
