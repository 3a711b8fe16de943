// The text views of the Component table: a table for the terminal and one
// JSON object per entry.
#pragma once

#include <cstddef>
#include <string>

// Report texts are single bytes; each byte becomes the character of the
// same number, written in UTF-8.
std::string jsonString(const char* text);

// The entry in slot with its stored fields and its page texts, which this
// prepares, as one JSON object on one line.
std::string jsonEntry(int slot);

// All entries as their pages show them, code page 437 as the window draws
// it: one row of the page's fields per entry, aligned in columns, and
// below it the full status line and file name, wrapped to width columns.
std::string tableView(std::size_t width);
