// Small text helpers shared by the parsers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace syslevel {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view trim(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Takes the next line (without its line feed) off the front of text.
inline std::string_view nextLine(std::string_view& text) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Takes the next blank-separated word off the front of text.
inline std::string_view nextWord(std::string_view& text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    auto word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

// The code point of the well-formed UTF-8 sequence at the front of text and
// its length; nothing for a stray byte, an overlong form or a surrogate.
struct CodePoint {
    std::uint32_t value;
    std::size_t length;
};
inline std::optional<CodePoint> frontCodePoint(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return std::nullopt;
    auto lead = byte(0);
    if (lead < 0x80)
        return CodePoint{lead, 1};
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || text.size() < length)
        return std::nullopt;
    std::uint32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return CodePoint{value, length};
}

// The bidirectional controls (embeddings, overrides, isolates and marks),
// which reorder what a terminal shows around them.
inline bool isBidiControl(std::uint32_t value) {
    return value == 0x061C || value == 0x200E || value == 0x200F ||
           (value >= 0x202A && value <= 0x202E) || (value >= 0x2066 && value <= 0x2069);
}

// C0 controls, DEL, the C1 controls and the bidirectional controls, which a
// terminal may act on.
inline bool isControl(std::uint32_t value) {
    return value < 0x20 || (value >= 0x7F && value < 0xA0) || isBidiControl(value);
}

} // namespace syslevel
