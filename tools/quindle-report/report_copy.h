// Reads a report file through the program's reader without touching it.
#pragma once

#include <string>

// Copies the file at path into a private temporary directory, reads the
// copy into the Component table and removes the directory again. Returns
// false, with a message in error, when the file or the copy fails.
bool readReportCopy(const std::string& path, std::string& error);
