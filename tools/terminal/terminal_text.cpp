#include "terminal_text.h"

#include "code_page_437.h"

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
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(c), &state);
    return length == static_cast<std::size_t>(-1) ? std::string() : std::string(bytes, length);
}

// The code point of the UTF-8 sequence at text[at], advancing at past it.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 0; i < more && at < text.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    return c;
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

bool isBidiControl(char32_t c) {
    return c == U'\u061C' || c == U'\u200E' || c == U'\u200F' ||
           (c >= U'\u202A' && c <= U'\u202E') || (c >= U'\u2066' && c <= U'\u2069');
}

std::string inLocale(std::string_view utf8) {
    const bool utf8Locale = localeIsUtf8();
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const char32_t c = nextCharacter(utf8, at);
        if (isBidiControl(c))
            out += '?';
        else if (utf8Locale || c < 0x80)
            out += utf8.substr(start, at - start);
        else if (const std::string bytes = localeBytes(c); !bytes.empty())
            out += bytes;
        else
            out += '?';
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
