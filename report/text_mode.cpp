// Text-mode reading of the report file. The C library on this system reads
// every byte as it stands, so the translation is done here, one character
// ahead, before the line reading sees it: a CR-LF that straddles a full
// line buffer is then one line feed, as in any text-mode stream.
#include "text_mode.h"

namespace {

constexpr int kCtrlZ = 26;

// The character after the current one, left in the stream.
int peek(std::FILE* file) {
    int next = std::getc(file);
    if (next != EOF)
        std::ungetc(next, file);
    return next;
}

} // namespace

int textModeGetc(std::FILE* file) {
    int c = std::getc(file);
    if (c == '\r' && peek(file) == '\n')
        return std::getc(file);
    if (c == kCtrlZ && peek(file) == EOF)
        return EOF;
    return c;
}

char* textModeGets(char* buffer, int size, std::FILE* file) {
    if (size <= 0)
        return nullptr;
    int length = 0;
    while (length < size - 1) {
        int c = textModeGetc(file);
        if (c == EOF)
            break;
        buffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (length == 0)
        return nullptr;
    buffer[length] = '\0';
    return buffer;
}
