// Helpers shared by the windowing layer's tests: a window class that logs
// every message it gets, and a way to drain the queue.
#pragma once

#include "pm.h"

#include <QString>

#include <ostream>
#include <string>
#include <vector>

struct LoggedMsg {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

extern std::vector<LoggedMsg> messageLog;
// A copy of the creation data of the last WM_CREATE that logProc saw.
extern CREATESTRUCT lastCreate;
extern HAB hab;

inline constexpr PCSZ kLogClass = "TestLog";

// Logs and hands everything to WinDefWindowProc.
MRESULT logProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
std::vector<ULONG> loggedFor(HWND hwnd);

// Dispatches every queued message until none is left; gives FALSE when it
// met WM_QUIT.
bool drainQueue();

// Where tests may write pictures.
std::string outputPath(const std::string& name);

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
