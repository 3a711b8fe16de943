// The Report reader: parses a report stream into the Component table, one
// entry per report block, and orders the entries.
#include "report.h"
#include "report_form.h"
#include "text_mode.h"
#include "text_ops.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kLineBufferSize = report_form::kLineBufferBytes;
constexpr std::size_t kVersionLength = report_form::kVersionCutChars;
constexpr std::size_t kComponentIdLength = report_form::kComponentIdCutChars;

struct ReaderState {
    std::FILE* file;
    char line[kLineBufferSize];
};

// A read that meets the end of the file leaves the buffer as it was, so the
// remaining fields of a cut-off block come from the last line read.
bool readLine(ReaderState& reader) {
    return textModeGets(reader.line, kLineBufferSize, reader.file) != nullptr;
}

// Version: from the first blank; component id: from the blank that ends
// the first "ID ". Without the marker, from the start of the line.
void cutVersionLine(Component& entry, const char* line) {
    const char* blank = std::strchr(line, ' ');
    copyTextPrefix(entry.version, blank ? blank : line, kVersionLength, sizeof entry.version);

    const char* id = std::strstr(line, "ID ");
    copyTextPrefix(entry.componentId, id ? id + 2 : line, kComponentIdLength,
                   sizeof entry.componentId);
}

// The type runs from the first blank at or after "Type" to the end of the
// line, without the line's last character; no blank gives an empty type.
void cutType(Component& entry, const char* type) {
    const char* blank = std::strchr(type, ' ');
    if (blank)
        textWithoutLastChar(entry.type, blank, sizeof entry.type);
    else
        entry.type[0] = '\0';
}

// A CSD runs from the first blank after the first colon to the end of the
// line, line end included; without either it is empty.
void cutCsd(char* field, std::size_t fieldSize, const char* line) {
    const char* colon = std::strchr(line, ':');
    const char* blank = colon ? std::strchr(colon + 1, ' ') : nullptr;
    if (blank)
        copyText(field, blank, fieldSize);
    else
        field[0] = '\0';
}

// Reads the rest of the block whose filename line is in the buffer.
// Returns whether it shows the report's form: a version line with "ID "
// and a current CSD line with a colon.
bool readBlock(ReaderState& reader, Component& entry) {
    copyText(entry.filenameLine, reader.line);
    readLine(reader);
    copyText(entry.nameLine, reader.line);
    applyTabLabelRule(entry);

    readLine(reader);
    cutVersionLine(entry, reader.line);
    bool formed = std::strstr(reader.line, "ID ") != nullptr;

    readLine(reader);
    if (const char* type = std::strstr(reader.line, "Type")) {
        cutType(entry, type);
        readLine(reader);
    } else {
        copyText(entry.type, "N/A");
    }
    cutCsd(entry.currentCsd, sizeof entry.currentCsd, reader.line);
    formed = formed && std::strchr(reader.line, ':') != nullptr;

    readLine(reader);
    cutCsd(entry.priorCsd, sizeof entry.priorCsd, reader.line);

    readLine(reader); // the separator line
    return formed;
}

// Fills slots 1 to 33; further blocks are read into a spare record and left
// out. Returns the count of entries kept.
uint16_t readBlocks(ReaderState& reader, Component* table, long& formed) {
    int16_t slot = 1;
    long leftOut = 0;
    Component spare{};
    formed = 0;
    while (readLine(reader)) {
        if (slot <= kMaxComponents) {
            formed += readBlock(reader, table[slot]);
            ++slot;
        } else {
            formed += readBlock(reader, spare);
            ++leftOut;
        }
    }
    if (leftOut > 0)
        std::printf("Only the first %d components are kept; %ld more were left out.\n",
                    kMaxComponents, leftOut);
    return static_cast<uint16_t>(slot - 1);
}

} // namespace

void readReportStream(std::FILE* stream, Component* table, uint16_t* count, long* formed) {
    ReaderState reader{};
    reader.file = stream;
    long blocks = 0;
    *count = readBlocks(reader, table, blocks);
    if (formed)
        *formed = blocks;
    orderComponents(table, static_cast<int16_t>(*count));
}
