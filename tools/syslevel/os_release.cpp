#include "syslevel.h"
#include "text.h"

#include <optional>

namespace syslevel {

static bool isKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Shell-style value: single quotes are literal, double quotes and bare words
// take a backslash before $ " \ ` as that character. Quoted and bare parts
// may follow each other; anything after unquoted white space is a comment or
// a fault. An unterminated quote makes the line malformed.
static std::optional<std::string> parseValue(std::string_view text) {
    std::string value;
    std::size_t i = 0;
    while (i < text.size() && !isBlank(text[i])) {
        char c = text[i++];
        if (c == '\'') {
            auto end = text.find('\'', i);
            if (end == std::string_view::npos)
                return std::nullopt;
            value.append(text.substr(i, end - i));
            i = end + 1;
        } else if (c == '"') {
            for (;;) {
                if (i >= text.size())
                    return std::nullopt;
                c = text[i++];
                if (c == '"')
                    break;
                if (c == '\\' && i < text.size()) {
                    char next = text[i];
                    if (next == '$' || next == '"' || next == '\\' || next == '`') {
                        value += next;
                        ++i;
                        continue;
                    }
                }
                value += c;
            }
        } else if (c == '\\' && i < text.size()) {
            value += text[i++];
        } else {
            value += c;
        }
    }
    auto rest = trim(text.substr(i));
    if (!rest.empty() && rest.front() != '#')
        return std::nullopt;
    return value;
}

OsRelease parseOsRelease(std::string_view text) {
    OsRelease result;
    while (!text.empty()) {
        auto line = trim(nextLine(text));
        if (line.empty() || line.front() == '#')
            continue;
        auto equals = line.find('=');
        auto key = line.substr(0, equals);
        bool keyOk = equals != std::string_view::npos && !key.empty();
        for (char c : key)
            keyOk = keyOk && isKeyChar(c);
        auto value = keyOk ? parseValue(line.substr(equals + 1)) : std::nullopt;
        if (!value) {
            ++result.malformedLines;
            continue;
        }
        result.fields[std::string(key)] = std::move(*value);
    }
    return result;
}

} // namespace syslevel
