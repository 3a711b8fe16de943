// The report subsystem: the Component table, the report command and reader,
// the ordering by tab label and the page texts. Plain standard C++; the
// program-wide state lives here for the whole run.
#pragma once

#include <cstdint>

// What the report says about one installed component, as fixed-width texts.
struct Component {
    char filenameLine[100]; // first line of the block, line end included
    char nameLine[100];     // second line of the block, line end included
    char tabLabel[17];      // derived from the name line
    char version[15];
    char componentId[15];
    char type[15];
    char currentCsd[35];
    char priorCsd[35];
};

// Slot 0 is never used; entries are in slots 1 to componentCount, and the
// slot after the last entry is the ordering's scratch slot.
inline constexpr int kComponentSlots = 35;
inline constexpr int kMaxComponents = kComponentSlots - 2;

extern Component componentTable[kComponentSlots];
extern uint16_t componentCount;
extern uint16_t currentComponentIndex;

// The page texts of the component page being built.
extern char filenameText[100];
extern char nameText[100];
extern char componentIdText[15];
extern char versionText[15];
extern char currentCsdText[35];
extern char priorCsdText[35];
extern char typeText[15];
extern char tabText[17];

// The command line the report command hands to the shell, and the report
// file it names.
inline constexpr const char* kReportCommandLine = "syslevel>syslevel.dat";
inline constexpr const char* kReportFileName = "syslevel.dat";

// Copies text without its last character into dest (an empty text stays
// empty); dest has room for destSize bytes.
void textWithoutLastChar(char* dest, const char* text, int destSize);

// Derives the entry's tab label from its name line and stores it.
void applyTabLabelRule(Component& entry);

// Runs the report command through the shell and waits for it to end.
void runReportCommand();

// The shell's exit status from the last report command (128 and the signal
// when a signal ended it), or -1 when the command did not run. The program
// does not look at it; quindle-report does.
int reportCommandStatus();

// Reads the report file into table slots 1.., writes the count, orders the
// entries, closes and deletes the report file; diagnostics go to stdout and
// stderr.
void readReport(Component* table, uint16_t* count);

// Orders entries 1 to count by tab label (exchange sort through the scratch
// slot count + 1).
void orderComponents(Component* table, int16_t count);

// Fills the eight page texts from the entry at currentComponentIndex and
// stores its tab label again.
void preparePageTexts();
