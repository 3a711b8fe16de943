// Small bounded text copies shared by the reader, the ordering and the page
// texts. Every copy stops at the source's terminator and always terminates
// the destination, so no field is ever overrun.
#pragma once

#include <cstddef>

// Copies at most maxChars characters of text (fewer where it ends) into dest,
// which has room for destSize bytes.
void copyTextPrefix(char* dest, const char* text, std::size_t maxChars, std::size_t destSize);

// Copies text whole, as far as dest (destSize bytes) has room.
inline void copyText(char* dest, const char* text, std::size_t destSize) {
    copyTextPrefix(dest, text, destSize, destSize);
}

template <std::size_t N> void copyText(char (&dest)[N], const char* text) {
    copyText(dest, text, N);
}
