// Text-mode reading of the report file. The C library on this system reads
// every byte as it stands, so the translation is done here, one character
// ahead, before the line reading sees it: a CR-LF that straddles a full
// line buffer is then one line feed, as in any text-mode stream.
// The stream is the reader's alone, so its bytes are taken without the
// per-call lock; only a carriage return or a Ctrl-Z needs the look ahead.
#include "text_mode.h"

namespace {

constexpr int kCtrlZ = 26;

// The character after the current one, left in the stream.
int peek(std::FILE* file) {
    int next = getc_unlocked(file);
    if (next != EOF)
        std::ungetc(next, file);
    return next;
}

} // namespace

int textModeGetc(std::FILE* file) {
    int c = getc_unlocked(file);
    if (c == '\r' && peek(file) == '\n')
        return getc_unlocked(file);
    if (c == kCtrlZ && peek(file) == EOF)
        return EOF;
    return c;
}

// As textModeGetc, but the character looked at after a carriage return or
// a Ctrl-Z stays in hand for the next round; it goes back into the stream
// only when the buffer is full.
char* textModeGets(char* buffer, int size, std::FILE* file) {
    if (size <= 1)
        return nullptr;
    int length = 0;
    int c = getc_unlocked(file);
    while (c != EOF) {
        int next = EOF;
        bool lookedAhead = c == '\r' || c == kCtrlZ;
        if (lookedAhead) {
            next = getc_unlocked(file);
            if (c == kCtrlZ && next == EOF)
                break;
            if (c == '\r' && next == '\n') {
                c = '\n';
                lookedAhead = false;
            }
        }
        buffer[length++] = static_cast<char>(c);
        if (c == '\n' || length == size - 1) {
            if (lookedAhead && next != EOF)
                std::ungetc(next, file);
            break;
        }
        c = lookedAhead ? next : getc_unlocked(file);
    }
    if (length == 0)
        return nullptr;
    buffer[length] = '\0';
    return buffer;
}
