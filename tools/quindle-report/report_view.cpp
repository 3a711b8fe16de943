#include "report_view.h"

#include "report.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void appendUtf8(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

bool isControl(unsigned char byte) {
    return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
}

std::string hexEscape(const char* format, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, byte);
    return escape;
}

// The short escape of a byte in JSON, or nullptr when it has none.
const char* shortEscape(unsigned char byte) {
    switch (byte) {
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

// A text for the terminal: control characters escaped as in C, so that no
// byte of the report is hidden or moves the cursor. Backslashes and quotes
// stay as they are; file names are full of them.
std::string shown(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (byte == '\n' || byte == '\r' || byte == '\t')
            out += shortEscape(byte);
        else if (isControl(byte))
            out += hexEscape("\\x%02x", byte);
        else
            appendUtf8(out, byte);
    }
    return out;
}

// Characters on the terminal: every byte that does not continue a UTF-8
// sequence starts one.
std::size_t columns(const std::string& utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

using Row = std::vector<std::string>;

Row pageRow() {
    return {shown(tabText),  shown(versionText),    shown(componentIdText),
            shown(typeText), shown(currentCsdText), shown(priorCsdText),
            shown(nameText), shown(filenameText)};
}

std::string formatRows(const std::vector<Row>& rows) {
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], columns(row[i]));
    std::string out;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += std::string(widths[i] - columns(row[i]) + 2, ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

void prepare(int slot) {
    currentComponentIndex = static_cast<uint16_t>(slot);
    preparePageTexts();
}

} // namespace

std::string jsonString(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (const char* escape = shortEscape(byte))
            out += escape;
        else if (isControl(byte))
            out += hexEscape("\\u%04x", byte);
        else
            appendUtf8(out, byte);
    }
    return out + "\"";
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

std::string tableView() {
    if (componentCount == 0)
        return "No components.\n";
    std::vector<Row> rows{
        {"Tab", "Version", "Component Id", "Type", "Current CSD", "Prior CSD", "Name", "Filename"}};
    for (int slot = 1; slot <= componentCount; ++slot) {
        prepare(slot);
        rows.push_back(pageRow());
    }
    return formatRows(rows);
}
