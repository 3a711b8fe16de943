/*
 * Turns pixel art written as text into an indexed image and a transparency flag for each pixel.
 * parseArt goes through the lines once, moving from header to palette to rows, and looks colour
 * names up with standardColor. Rows are only checked and collected on the way; they become palette
 * indices after the row count and palette size have passed. Colours and pixels are appended, so
 * the caller must pass an empty Art, and after a failure it may already hold some colours.
 */
#include "art.h"

#include <array>
#include <map>
#include <sstream>

namespace {

struct NamedColor {
    const char* name;
    uint32_t rgb;
};

// The standard colour set, in the order of its colour indices.
constexpr std::array<NamedColor, 16> kStandardColors{{
    {"white", 0xFFFFFF},
    {"blue", 0x0000FF},
    {"red", 0xFF0000},
    {"pink", 0xFF00FF},
    {"green", 0x00FF00},
    {"cyan", 0x00FFFF},
    {"yellow", 0xFFFF00},
    {"black", 0x000000},
    {"darkgray", 0x808080},
    {"darkblue", 0x000080},
    {"darkred", 0x800000},
    {"darkpink", 0x800080},
    {"darkgreen", 0x008000},
    {"darkcyan", 0x008080},
    {"brown", 0x808000},
    {"palegray", 0xCCCCCC},
}};

// Also strips a carriage return, so files with CR-LF line ends parse alike. A line of blanks alone
// becomes empty.
std::string trimmed(const std::string& line) {
    size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    size_t end = line.find_last_not_of(" \t\r");
    return line.substr(begin, end - begin + 1);
}

} // namespace

// The match is exact and case-sensitive; rgb is left untouched when the name is unknown.
bool standardColor(const std::string& name, uint32_t& rgb) {
    for (const NamedColor& color : kStandardColors) {
        if (name == color.name) {
            rgb = color.rgb;
            return true;
        }
    }
    return false;
}

bool parseArt(const std::string& text, Art& art, std::string& error) {
    enum class Section { Header, Palette, Rows } section = Section::Header;
    std::map<char, int> indexOf; // -1: transparent
    std::vector<std::string> rows;
    int width = 0;
    int height = 0;
    std::istringstream in(text);
    std::string raw;
    // Counts skipped lines too, so an error names the line as an editor shows it.
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        std::string line = trimmed(raw);
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        // This applies in the palette and the rows as well, so '#' can never be defined as a pixel
        // character.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (section == Section::Header) {
            if (word == "size") {
                if (!(words >> width >> height) || width < 1 || height < 1 ||
                    width > kPmMaxImageSide || height > kPmMaxImageSide)
                    return fail("bad size");
            } else if (word == "palette") {
                section = Section::Palette;
            } else {
                return fail("expected size or palette");
            }
        } else if (section == Section::Palette) {
            if (word == "end") {
                section = Section::Rows;
                continue;
            }
            std::string name;
            if (word.size() != 1 || !(words >> name))
                return fail("expected a character and a colour name");
            if (indexOf.count(word[0]))
                return fail("character '" + word + "' given twice");
            uint32_t rgb = 0;
            if (name == "transparent") {
                // Transparent takes no palette slot: with '.' transparent and 'k' black, 'k' gets
                // index 0.
                indexOf[word[0]] = -1;
            } else if (standardColor(name, rgb)) {
                indexOf[word[0]] = int(art.image.palette.size());
                art.image.palette.push_back(rgb);
            } else {
                return fail("unknown colour " + name);
            }
        } else {
            if (int(line.size()) != width)
                return fail("row of " + std::to_string(line.size()) + " pixels, not " +
                            std::to_string(width));
            for (char c : line)
                if (!indexOf.count(c))
                    return fail(std::string("character '") + c + "' not in the palette");
            rows.push_back(line);
        }
    }
    if (section != Section::Rows) {
        error = "no palette block";
        return false;
    }
    // A pixel's index is one byte, hence the limit of 256. Art that is wholly transparent fails
    // here, since its pixels would have no entry 0 to refer to.
    if (art.image.palette.empty() || art.image.palette.size() > 256) {
        error = "palette needs 1 to 256 colours";
        return false;
    }
    if (int(rows.size()) != height) {
        error = std::to_string(rows.size()) + " rows, not " + std::to_string(height);
        return false;
    }
    art.image.width = width;
    art.image.height = height;
    for (const std::string& row : rows) {
        for (char c : row) {
            int index = indexOf[c];
            // A transparent pixel is stored as index 0, the same as the first colour; only its
            // flag tells them apart.
            art.image.pixels.push_back(static_cast<uint8_t>(index < 0 ? 0 : index));
            art.transparent.push_back(index < 0);
        }
    }
    return true;
}
