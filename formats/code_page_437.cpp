/*
 * Translates text between UTF-8 and code page 437 through one table of the upper 128 characters.
 * On the way in, fromUtf8 decodes one character at a time and byteFor finds its byte by searching
 * the table; on the way out, toUtf8 looks each byte up and writes its UTF-8 form. ASCII values
 * bypass the table in both directions. No state is kept between calls.
 */
#include "code_page_437.h"

#include <array>

namespace cp437 {
namespace {

// The position is the byte minus 0x80, so the order must not change: byte 0x81 is entry 1, 0x00FC.
// Lookup by byte and search by character both rest on it.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, // F8
};

// The tab is tested first because it lies below 0x20 and would otherwise become '?'.
char byteFor(char32_t c) {
    if (c == '\t')
        return ' ';
    if (c < 0x20 || c == 0x7F)
        return '?';
    if (c < 0x80)
        return static_cast<char>(c);
    // Kept as an int until after the test, since -1 cast to a char would look like byte 0xFF,
    // which is a real character of the table.
    int byte = byteOf(c);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// Decodes the UTF-8 sequence at text[i] into c and returns its length; an
// invalid, overlong or cut sequence is one byte long and gives no character.
std::size_t decode(std::string_view text, std::size_t i, char32_t& c) {
    auto lead = static_cast<unsigned char>(text[i]);
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values beyond
    // 0x10FFFF. They get length 0, as do continuation bytes.
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // Set ahead of the checks so that every early return leaves a character the table lacks, which
    // byteFor turns into '?'.
    c = 0xFFFD;
    // Only one byte is skipped, and the next is tried as a new lead. The cut sequence E2 82 at the
    // end of a text therefore gives two '?'.
    if (length == 0 || i + length > text.size())
        return 1;
    // The mask keeps the lead's value bits: 0x1F, 0x0F or 0x07 for lengths 2 to 4. C3 BC gives 3,
    // then 3 << 6 | 0x3C = 0xFC.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 1;
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest value that needs that many bytes. E0 80 80 gives 0, below
    // 0x800, and is refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 1;
    c = value;
    return length;
}

} // namespace

std::string fromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Ends because decode returns at least 1, even for invalid input.
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        i += decode(text, i, c);
        out += byteFor(c);
    }
    return out;
}

char32_t character(unsigned char byte) {
    return byte < 0x80 ? byte : kHighHalf[byte - 0x80];
}

int byteOf(char32_t c) {
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

// The value is split into groups of six bits from the right: 0x2592 becomes E2 96 92.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string toUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char byte : text)
        appendUtf8(out, character(byte));
    return out;
}

} // namespace cp437
