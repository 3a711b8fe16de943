/*
 * Records the messages that reach logProc and pumps the queue for the tests. messageLog is global
 * and grows until a test clears it; loggedFor picks one window's messages from it in order of
 * arrival.
 */
#include "support.h"

#include <cstdlib>

std::vector<LoggedMsg> messageLog;
CREATESTRUCT lastCreate{};

MRESULT logProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE && mp2)
        lastCreate = *static_cast<const CREATESTRUCT*>(mp2);
    messageLog.push_back({hwnd, msg, mp1, mp2});
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<ULONG> loggedFor(HWND hwnd) {
    std::vector<ULONG> out;
    for (const auto& m : messageLog) {
        if (m.hwnd == hwnd)
            out.push_back(m.msg);
    }
    return out;
}

bool drainQueue() {
    QMSG m;
    while (WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE)) {
        // WM_QUIT is taken off the queue but not dispatched, and messages behind it stay queued.
        if (m.msg == WM_QUIT)
            return false;
        WinDispatchMsg(hab, &m);
    }
    return true;
}

std::string outputPath(const std::string& name) {
    const char* dir = std::getenv("PM_TEST_OUTPUT");
    return std::string(dir && *dir ? dir : ".") + "/" + name;
}
