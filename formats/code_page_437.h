// Code page 437, the platform's code page for every text: what the window
// draws for each byte. Bytes 0x00-0x7F are ASCII.
#pragma once

#include <string>
#include <string_view>

namespace cp437 {

// UTF-8 text as code page 437: each character the code page has becomes
// its byte, every other character, control character or invalid byte
// becomes one '?'. A tab becomes a blank.
std::string fromUtf8(std::string_view text);

// The character a code page 437 byte stands for, as a Unicode code point.
char32_t character(unsigned char byte);

// The byte of a character from 0x80 up, or -1 when the code page lacks it.
int byteOf(char32_t c);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t c);

// Code page 437 text as UTF-8, every byte as the character it stands for.
std::string toUtf8(std::string_view text);

} // namespace cp437
