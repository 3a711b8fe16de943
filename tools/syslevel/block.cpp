#include "syslevel.h"
#include "text.h"

namespace syslevel {

// Length of the UTF-8 sequence that starts at text[i], or 1 when the bytes
// there are no valid sequence.
static std::size_t utf8Length(std::string_view text, std::size_t i) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                                                        : 1;
    if (i + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k) {
        auto c = static_cast<unsigned char>(text[i + k]);
        if (c < 0x80 || c > 0xBF)
            return 1;
    }
    return length;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c <= 126) {
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\t') {
            out += ' ';
            ++i;
        } else {
            out += '?';
            i += c >= 0x80 ? utf8Length(text, i) : 1;
        }
    }
    return out;
}

std::string abbreviate(std::string_view text, std::size_t max) {
    if (text.size() <= max)
        return std::string(text);
    if (max == 0)
        return {};
    return std::string(text.substr(0, max - 1)) + '~';
}

std::string_view withoutEpoch(std::string_view version) {
    auto colon = version.find(':');
    if (colon == std::string_view::npos)
        return version;
    for (std::size_t i = 0; i < colon; ++i)
        if (version[i] < '0' || version[i] > '9')
            return version;
    return version.substr(colon + 1);
}

// Printable, without blanks at either end, and never empty.
static std::string cleanText(std::string_view text, std::string_view fallback) {
    auto clean = printable(text);
    auto trimmed = std::string(trim(clean));
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

// As cleanText, with inner blanks joined by '_' so that the text stays one word.
static std::string cleanWord(std::string_view text, std::string_view fallback) {
    auto word = cleanText(text, fallback);
    for (char& c : word)
        if (c == ' ')
            c = '_';
    return word;
}

// The tab label is the tail of the name line behind white space, at most 16
// characters: a word of 16 or more characters in front of the tag keeps
// everything but the tag out of it.
static std::string nameLine(const Entry& entry) {
    auto tag = abbreviate(cleanText(entry.tag, "?"), 16);
    auto kind = abbreviate(cleanWord(entry.kind, "system-component"), 40);
    auto suffix = kind + ' ' + tag;
    auto description = cleanText(entry.description, "");
    if (description.empty())
        return suffix;
    return abbreviate(description, kMaxLine - suffix.size() - 2) + ", " + suffix;
}

// The reader takes the version from the first blank and the component id
// from the first "ID ", so the version must not end in "ID".
static std::string versionLine(const Entry& entry) {
    auto id = abbreviate(cleanWord(entry.id, "?"), 8);
    auto version = cleanWord(entry.version, "n/a");
    std::string separator = version.ends_with("ID") ? ", ID " : " ID ";
    auto room = kMaxLine - std::string_view("Version ").size() - separator.size() - id.size();
    return "Version " + abbreviate(version, room) + separator + id;
}

// The reader's CSD fields hold 34 characters: the blank, the level and the line end.
static std::string csd(std::string_view level, std::string_view fallback) {
    return abbreviate(cleanText(level, fallback), 32);
}

std::string formatBlock(const Entry& entry) {
    std::string block;
    block += abbreviate(cleanText(entry.file, "?"), kMaxLine) + '\n';
    block += nameLine(entry) + '\n';
    block += versionLine(entry) + '\n';
    block += "Type " + cleanWord(entry.type, "?").substr(0, 2) + '\n';
    block += "Current CSD: " + csd(entry.current, "n/a") + '\n';
    block += "Prior CSD: " + csd(entry.prior, "none") + '\n';
    block += '\n';
    return block;
}

} // namespace syslevel
