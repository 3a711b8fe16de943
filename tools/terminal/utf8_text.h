// UTF-8 text as both commands take it apart and write it into JSON: the
// one decoder and the one JSON string writer of the tools.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terminal_text {

// The code point of the well-formed UTF-8 sequence at the front of text and
// its length; nothing for a stray byte, an overlong form or a surrogate.
struct CodePoint {
    std::uint32_t value;
    std::size_t length;
};
std::optional<CodePoint> frontCodePoint(std::string_view text);

// The bidirectional controls (embeddings, overrides, isolates and marks),
// which reorder what a terminal shows around them.
bool isBidiControl(std::uint32_t value);

// C0 controls, DEL, the C1 controls and the bidirectional controls, which a
// terminal may act on.
bool isControl(std::uint32_t value);

// The short escape of a character, as C and JSON write it (\n, \t, \" and
// the like), or nullptr when it has none.
const char* shortEscape(std::uint32_t value);

// A UTF-8 text as a JSON string: quote and backslash escaped, control and
// bidirectional characters escaped (\n, \t and the like, else \u001b), every
// stray byte U+FFFD, so that the line stays valid JSON and moves no terminal.
std::string jsonString(std::string_view utf8);

} // namespace terminal_text
