/*
 * Converts code page 437 and UTF-8 text into the bytes of the current locale. fromCp437 first
 * builds UTF-8 through shownCharacter, then passes the whole through inLocale. The character set
 * is asked for during each call, so setlocale must have run before.
 */
#include "terminal_text.h"

#include "code_page_437.h"
#include "utf8_text.h"

#include <climits>
#include <cwchar>
#include <langinfo.h>

namespace terminal_text {
namespace {

bool localeIsUtf8() {
    return std::string_view(nl_langinfo(CODESET)) == "UTF-8";
}

// The locale's bytes for c, or nothing when its character set lacks it.
std::string localeBytes(char32_t c) {
    char bytes[MB_LEN_MAX];
    // A fresh state for each character, so no shift state carries over from an earlier one.
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
    return length == static_cast<std::size_t>(-1) ? std::string() : std::string(bytes, length);
}

} // namespace

std::string shownCharacter(unsigned char byte) {
    const char32_t c = cp437::character(byte);
    std::string utf8;
    cp437::appendUtf8(utf8, c);
    if (byte < 0x80 || localeIsUtf8() || !localeBytes(c).empty())
        return utf8;
    // "»" reads as ">>" where the locale lacks it, as man writes it.
    return c == U'\u00BB' ? ">>" : "?";
}

std::string inLocale(std::string_view utf8) {
    const bool utf8Locale = localeIsUtf8();
    std::string out;
    while (!utf8.empty()) {
        auto point = frontCodePoint(utf8);
        // A malformed byte counts as one, so the loop always advances.
        auto length = point ? point->length : 1;
        // Tested before the UTF-8 case, which would otherwise copy the control through.
        if (point && isBidiControl(point->value))
            out += '?';
        else if (utf8Locale || (point && point->value < 0x80))
            out += utf8.substr(0, length);
        else if (const std::string bytes = point ? localeBytes(point->value) : std::string();
                 !bytes.empty())
            out += bytes;
        else
            out += '?';
        utf8.remove_prefix(length);
    }
    return out;
}

std::string fromCp437(std::string_view text) {
    std::string utf8;
    for (unsigned char byte : text)
        utf8 += shownCharacter(byte);
    return inLocale(utf8);
}

} // namespace terminal_text
