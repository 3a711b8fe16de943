// The one way a page goes into the notebook: its dialog is loaded, inserted
// as a major page with a status line where order says, given its texts (and
// for a component page the tab size) and turned to.
#pragma once

#include "page_fields.h"
#include "pm.h"

struct PageInsertion {
    ULONG dlgId;
    PFNWP dlgProc;
    USHORT order; // BKA_FIRST or BKA_LAST
    PCSZ statusLine;
    PCSZ tab;
    bool setsTabSize; // all major tabs take kTabWidthPixels × kTabHeightPixels
};

void insertNotebookPage(const PageInsertion& page);

// Every major tab measures this once a component page exists.
inline constexpr USHORT kTabWidthPixels = page_fields::kMajorTabWidthPixels;
inline constexpr USHORT kTabHeightPixels = page_fields::kMajorTabHeightPixels;
