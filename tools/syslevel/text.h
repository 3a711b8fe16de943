// Small text helpers shared by the parsers.
#pragma once

#include "utf8_text.h"

#include <string_view>

namespace syslevel {

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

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

// The tools' one UTF-8 decoder and its control characters.
using terminal_text::CodePoint;
using terminal_text::frontCodePoint;
using terminal_text::isBidiControl;
using terminal_text::isControl;

} // namespace syslevel
