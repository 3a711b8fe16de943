// The Report reader: parses the report file into the Component table, one
// entry per report block, orders the entries, closes and deletes the file.
#include "page_fields.h"
#include "report.h"
#include "report_turn.h"
#include "text_mode.h"
#include "text_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The report file as the system names it, for the open diagnostic.
constexpr const char* kReportFileDisplayName = "SYSLEVEL.DAT";

constexpr int kLineBufferSize = 100;
constexpr std::size_t kVersionLength = page_fields::kVersionCutChars;
constexpr std::size_t kComponentIdLength = page_fields::kComponentIdCutChars;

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
void readBlock(ReaderState& reader, Component& entry) {
    copyText(entry.filenameLine, reader.line);
    readLine(reader);
    copyText(entry.nameLine, reader.line);
    applyTabLabelRule(entry);

    readLine(reader);
    cutVersionLine(entry, reader.line);

    readLine(reader);
    if (const char* type = std::strstr(reader.line, "Type")) {
        cutType(entry, type);
        readLine(reader);
    } else {
        copyText(entry.type, "N/A");
    }
    cutCsd(entry.currentCsd, sizeof entry.currentCsd, reader.line);

    readLine(reader);
    cutCsd(entry.priorCsd, sizeof entry.priorCsd, reader.line);

    readLine(reader); // the separator line
}

// Fills slots 1 to 33; further blocks are read into a spare record and left
// out. Returns the count of entries kept.
uint16_t readBlocks(ReaderState& reader, Component* table) {
    int16_t slot = 1;
    long leftOut = 0;
    Component spare{};
    while (readLine(reader)) {
        if (slot <= kMaxComponents) {
            readBlock(reader, table[slot]);
            ++slot;
        } else {
            readBlock(reader, spare);
            ++leftOut;
        }
    }
    if (leftOut > 0)
        std::printf("Only the first %d components are kept; %ld more were left out.\n",
                    kMaxComponents, leftOut);
    return static_cast<uint16_t>(slot - 1);
}

// Opens the report file only when it is a regular file: a final symbolic
// link is not followed (ELOOP), and a FIFO or device is opened without
// waiting and then refused. A directory gives EISDIR, anything else EINVAL.
std::FILE* openReportFile(int dir) {
    // An old entry that the report command could not replace is not its
    // report; it is taken as a report that could not be opened.
    if (int kept = oldEntryKept()) {
        errno = kept;
        return nullptr;
    }
    int fd =
        openat(dir, kReportFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int refusal = 0;
    if (fstat(fd, &st) != 0)
        refusal = errno;
    else if (S_ISDIR(st.st_mode))
        refusal = EISDIR;
    else if (!S_ISREG(st.st_mode))
        refusal = EINVAL;
    else if (int flags = fcntl(fd, F_GETFL);
             flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        refusal = errno;
    std::FILE* file = refusal == 0 ? fdopen(fd, "r") : nullptr;
    if (!file) {
        if (refusal == 0)
            refusal = errno;
        close(fd);
        errno = refusal;
    }
    return file;
}

void reportOpenFailure() {
    int openError = errno;
    std::printf("\n\nError!\n");
    std::printf("Could not open the file %s\n\n", kReportFileDisplayName);
    errno = openError;
    std::perror("Could not open the file.");
}

} // namespace

void readReport(Component* table, uint16_t* count) {
    ReaderState reader{};
    int dir = reportDirectory();
    reader.file = openReportFile(dir);
    if (!reader.file) {
        reportOpenFailure();
        *count = 0;
    } else {
        *count = readBlocks(reader, table);
        orderComponents(table, static_cast<int16_t>(*count));
        if (std::fclose(reader.file) != 0)
            std::perror("Fclose error");
    }
    // unlink rather than remove: a directory in the report file's place is
    // the user's and is never deleted, not even an empty one.
    if (unlinkat(dir, kReportFileName, 0) != 0)
        std::perror("Could not remove file.");
    endReportTurn();
}
