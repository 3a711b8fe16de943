// The Component table and the two text operations on its fields.
#include "report.h"
#include "text_ops.h"

#include <algorithm>
#include <cstring>

Component componentTable[kComponentSlots];
uint16_t componentCount;
uint16_t currentComponentIndex;

namespace {

constexpr std::size_t kTabLabelLength = report_form::kTabLabelChars;

// Tab, line feed, vertical tab, form feed, carriage return and blank; no
// code above 127 counts, whatever the code page shows for it.
bool isWhiteSpace(char c) {
    auto code = static_cast<unsigned char>(c);
    return (code >= 9 && code <= 13) || code == 32;
}

} // namespace

void copyTextPrefix(char* dest, const char* text, std::size_t maxChars, std::size_t destSize) {
    if (destSize == 0)
        return;
    std::size_t length = strnlen(text, std::min(maxChars, destSize - 1));
    std::memmove(dest, text, length);
    dest[length] = '\0';
}

void textWithoutLastChar(char* dest, const char* text, int destSize) {
    if (destSize <= 0)
        return;
    std::size_t length = std::strlen(text);
    std::size_t kept = length > 0 ? length - 1 : 0;
    copyTextPrefix(dest, text, kept, static_cast<std::size_t>(destSize));
}

// A short name line is taken whole without its line end. A longer one gives
// the longest tail of at most 16 characters that directly follows white
// space, looking only at the 2nd to 17th characters from the end.
void applyTabLabelRule(Component& entry) {
    char text[sizeof(Component::nameLine)];
    textWithoutLastChar(text, entry.nameLine, sizeof text);
    std::size_t length = std::strlen(text);
    if (length < kTabLabelLength) {
        copyText(entry.tabLabel, text);
        return;
    }
    // Position p of the reversed text is text[length - 1 - p]; position 16
    // of a 16-character text is its terminator, which is no white space.
    std::size_t tailLength = 0;
    for (std::size_t p = 1; p <= kTabLabelLength; ++p) {
        char c = p < length ? text[length - 1 - p] : '\0';
        if (isWhiteSpace(c))
            tailLength = p;
    }
    copyText(entry.tabLabel, text + (length - tailLength));
}
