// Code page 437 text for a person to read: each byte as the character the
// window draws for it, written in the character set of the user's locale
// (LC_CTYPE, as setlocale(LC_CTYPE, "") set it).
#pragma once

#include <string>
#include <string_view>

namespace terminal_text {

// The character a code page 437 byte stands for, as UTF-8, or its stand-in
// where the locale's character set lacks it: ">>" for the cut mark "»", as
// man(1) writes it, '?' for any other.
std::string shownCharacter(unsigned char byte);

// UTF-8 text in the locale's character set; characters it lacks become '?',
// and so do the bidirectional controls (U+202E and the like), which would
// reorder what the terminal shows. In a UTF-8 locale the rest passes
// unchanged.
std::string inLocale(std::string_view utf8);

// Code page 437 text in the locale's character set, each byte as
// shownCharacter gives it.
std::string fromCp437(std::string_view text);

} // namespace terminal_text
