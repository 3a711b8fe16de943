// Start-up and message loop of Quindle.
#pragma once

#include "pm.h"
#include "resource_ids.h"

inline constexpr const char* kClientClass = "MyClass";
inline constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_BORDER |
                                     FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
inline constexpr LONG kFrameX = 68;
inline constexpr LONG kFrameY = 40;
inline constexpr LONG kFrameWidth = 428;
inline constexpr LONG kFrameHeight = 370;

// The class registration; a test may make it refuse.
extern BOOL (*registerClass)(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle,
                             ULONG windowWords);

// Opens the connection, shows the wait feedback, runs the report command and
// shows the finished frame. False, with nothing shown, when the client class
// is refused.
bool startUp(HMQ* queue, HWND* frame);

// Dispatches messages until the window is closed, then releases the frame,
// the queue and the anchor block. Gives the exit status, 0.
int runUntilClosed(HMQ queue, HWND frame);

// The whole program: 0 after the window is closed, 1 when the class is
// refused.
int quindleMain();
