/*
 * Decodes UTF-8 one code point at a time and builds JSON strings on that decoder. jsonString looks
 * at the front of the text, picks an escape or copies the bytes, then drops what it has read. The
 * functions share no state, and the decoder leaves advancing to its caller.
 */
#include "utf8_text.h"

#include <cstdio>

namespace terminal_text {

std::optional<CodePoint> frontCodePoint(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return std::nullopt;
    auto lead = byte(0);
    if (lead < 0x80)
        return CodePoint{lead, 1};
    // Leads 0xC0 and 0xC1 could start only overlong forms, and those from 0xF5 only values above
    // 0x10FFFF; 0x80 to 0xBF are continuation bytes.
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || text.size() < length)
        return std::nullopt;
    // The shift leaves the lead's payload bits: for E2 82 AC the mask is 0x0F, giving 2, then
    // 0x82, then 0x20AC.
    std::uint32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Two-byte overlongs need no test here, as the lead check has refused them.
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return CodePoint{value, length};
}

bool isBidiControl(std::uint32_t value) {
    return value == 0x061C || value == 0x200E || value == 0x200F ||
           (value >= 0x202A && value <= 0x202E) || (value >= 0x2066 && value <= 0x2069);
}

bool isControl(std::uint32_t value) {
    return value < 0x20 || (value >= 0x7F && value < 0xA0) || isBidiControl(value);
}

const char* shortEscape(std::uint32_t value) {
    switch (value) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    while (!utf8.empty()) {
        auto point = frontCodePoint(utf8);
        if (!point) {
            out += "\\ufffd";
            // Skips a single byte, so a sequence cut off after two bytes yields two replacements.
            utf8.remove_prefix(1);
            continue;
        }
        if (const char* escape = shortEscape(point->value)) {
            out += escape;
        } else if (isControl(point->value)) {
            // Six characters and the terminator fit, since isControl accepts nothing above 0x2069
            // and four hex digits suffice.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(point->value));
            out += hex;
        } else {
            out += utf8.substr(0, point->length);
        }
        utf8.remove_prefix(point->length);
    }
    return out + '"';
}

} // namespace terminal_text
