#include "report_view.h"

#include "code_page_437.h"
#include "report.h"
#include "report_form.h"
#include "terminal_text.h"
#include "utf8_text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// How many characters the page's entry fields take of each page text.
constexpr std::size_t kVersionLimit = report_form::kVersionFieldChars,
                      kIdLimit = report_form::kComponentIdFieldChars,
                      kTypeLimit = report_form::kTypeFieldChars,
                      kCsdLimit = report_form::kCurrentCsdFieldChars,
                      kFilenameLimit = report_form::kFilenameFieldChars;

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

std::string hexEscape(const char* format, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, byte);
    return escape;
}

// A text for the terminal as the window draws it: code page 437 in UTF-8,
// with stand-ins for what the locale cannot show (">>" for the cut mark),
// control characters escaped as in C so that no byte moves the cursor.
std::string shown(const std::string& text) {
    std::string out;
    for (unsigned char byte : text) {
        if (byte == '\n' || byte == '\r' || byte == '\t')
            out += terminal_text::shortEscape(byte);
        else if (byte < 0x20 || byte == 0x7F)
            out += hexEscape("\\x%02x", byte);
        else
            out += terminal_text::shownCharacter(byte);
    }
    return out;
}

// What an entry field shows of a page text, without the blank that the
// field texts begin with.
std::string fieldText(const char* text, std::size_t limit) {
    std::string field = std::string(text).substr(0, limit);
    if (!field.empty() && field.front() == ' ')
        field.erase(0, 1);
    return shown(field);
}

// Characters on the terminal: every byte that does not continue a UTF-8
// sequence starts one.
std::size_t columns(const std::string& utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The first n characters of a UTF-8 text.
std::string firstColumns(const std::string& utf8, std::size_t n) {
    std::size_t at = 0, count = 0;
    while (at < utf8.size()) {
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && count++ == n)
            break;
        ++at;
    }
    return utf8.substr(0, at);
}

// Lines of at most width characters, broken at blanks where there are
// any, each behind indent.
std::string wrapped(const std::string& text, const std::string& indent, std::size_t width) {
    std::size_t room = width > indent.size() + 10 ? width - indent.size() : 10;
    std::string out, rest = text;
    do {
        std::string line = rest;
        if (columns(rest) > room) {
            line = firstColumns(rest, room);
            auto blank = line.rfind(' ');
            if (blank != std::string::npos && blank > 0)
                line.resize(blank);
        }
        rest.erase(0, line.size());
        while (!rest.empty() && rest.front() == ' ')
            rest.erase(0, 1);
        out += indent + line + "\n";
    } while (!rest.empty());
    return out;
}

// heading and text in lines of at most width characters where the words
// allow, broken only at blanks of the text: a word longer than a line
// stands whole on a line of its own. Lines after the first begin with indent.
std::string wrappedAtBlanks(const std::string& heading, const std::string& text,
                            const std::string& indent, std::size_t width) {
    std::string out, line = heading;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (line != indent && columns(line) + 1 + columns(word) > width) {
            out += line + "\n";
            line = indent;
        }
        line += (line == indent ? "" : " ") + word;
    }
    return out + line + "\n";
}

using Row = std::vector<std::string>;

// Each entry as one field per line, for a terminal narrower than the
// narrowest table.
std::string fieldsView(const Row& headings, const std::vector<Row>& rows,
                       const std::vector<std::pair<std::string, std::string>>& fullTexts,
                       std::size_t width) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out += "\n";
        for (std::size_t field = 0; field < headings.size(); ++field)
            out += wrappedAtBlanks(headings[field] + ":", rows[i][field], "    ", width);
        out += wrappedAtBlanks("Name:", fullTexts[i].first, "    ", width);
        out += wrappedAtBlanks("File:", fullTexts[i].second, "    ", width);
    }
    return out;
}

Row pageRow() {
    return {shown(tabText),
            fieldText(versionText, kVersionLimit),
            fieldText(componentIdText, kIdLimit),
            fieldText(typeText, kTypeLimit),
            fieldText(currentCsdText, kCsdLimit),
            fieldText(priorCsdText, kCsdLimit)};
}

std::string formatRow(const Row& row, const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        line += row[i];
        if (i + 1 < row.size())
            line += std::string(widths[i] - columns(row[i]) + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

void prepare(int slot) {
    currentComponentIndex = static_cast<uint16_t>(slot);
    preparePageTexts();
}

} // namespace

// Code page 437 text as a JSON string: each byte as the character the
// window draws for it, its control bytes escaped by the tools' one writer.
std::string jsonString(const char* text) {
    std::string utf8;
    for (const char* p = text; *p; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (isControl(byte))
            utf8 += static_cast<char>(byte);
        else
            cp437::appendUtf8(utf8, cp437::character(byte));
    }
    return terminal_text::jsonString(utf8);
}

std::string jsonEntry(int slot) {
    const Component& entry = componentTable[slot];
    std::string out = "{\"slot\":" + std::to_string(slot);
    auto field = [&out](const char* key, const char* text) {
        out += ",\"" + std::string(key) + "\":" + jsonString(text);
    };
    field("filename", entry.filenameLine);
    field("name", entry.nameLine);
    field("tab", entry.tabLabel);
    field("version", entry.version);
    field("id", entry.componentId);
    field("type", entry.type);
    field("current", entry.currentCsd);
    field("prior", entry.priorCsd);

    prepare(slot);
    out += ",\"page\":{\"filename\":" + jsonString(filenameText);
    field("name", nameText);
    field("id", componentIdText);
    field("version", versionText);
    field("current", currentCsdText);
    field("prior", priorCsdText);
    field("type", typeText);
    field("tab", tabText);
    return out + "}}";
}

std::string tableView(std::size_t width) {
    if (componentCount == 0)
        return "No components.\n";
    std::vector<Row> rows;
    std::vector<std::pair<std::string, std::string>> fullTexts;
    for (int slot = 1; slot <= componentCount; ++slot) {
        prepare(slot);
        rows.push_back(pageRow());
        fullTexts.emplace_back(shown(nameText),
                               shown(std::string(filenameText).substr(0, kFilenameLimit)));
    }
    // Long headings where the terminal has room for them, short ones else.
    const Row longHeadings{"Tab", "Version", "Component Id", "Type", "Current CSD", "Prior CSD"};
    const Row shortHeadings{"Tab", "Ver", "Id", "Ty", "Current", "Prior"};
    std::vector<std::size_t> widths;
    Row headings;
    bool fits = false;
    for (const Row* candidate : {&longHeadings, &shortHeadings}) {
        headings = *candidate;
        widths.assign(headings.size(), 0);
        for (std::size_t i = 0; i < headings.size(); ++i) {
            widths[i] = columns(headings[i]);
            for (const Row& row : rows)
                widths[i] = std::max(widths[i], columns(row[i]));
        }
        std::size_t total = 2 * (widths.size() - 1);
        for (auto w : widths)
            total += w;
        fits = total <= width;
        if (fits)
            break;
    }
    if (!fits)
        return terminal_text::inLocale(fieldsView(longHeadings, rows, fullTexts, width));
    std::string out = formatRow(headings, widths);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += formatRow(rows[i], widths);
        out += wrapped(fullTexts[i].first, "    ", width);
        out += wrapped(fullTexts[i].second, "    ", width);
    }
    return terminal_text::inLocale(out);
}
