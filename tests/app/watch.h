// Watches, through the layer's subclassing, the messages the program's
// notebook and wait dialog get while the program builds its window.
#pragma once

#include "pm.h"

#include <ostream>
#include <string>
#include <vector>

// A BKM_SETDIMENSIONS the notebook got, and how many component pages had
// been given to the notebook since the one before.
struct TabSizeMessage {
    USHORT cx, cy;
    USHORT kind;
    int newComponentPages;
    bool operator==(const TabSizeMessage&) const = default;
};
void PrintTo(const TabSizeMessage& m, std::ostream* os);

struct Watch {
    std::vector<TabSizeMessage> tabSizes;
    // What stood where when the wait dialog was destroyed and when the
    // notebook was shown, in the order it happened.
    std::vector<std::string> moments;
};
extern Watch watch;

// Starts watching (forgetting what was seen before) the notebook, or the
// wait dialog.
void watchNotebook(HWND book);
void watchWaitDialog(HWND dlg);

// Registers the program's client class with a procedure that starts
// watching the wait dialog when the client is created and the notebook at
// its first notification, and hands everything on to the program's own.
BOOL registerWatchedClient(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle,
                           ULONG windowWords);
