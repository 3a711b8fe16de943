#include "startup.h"

#include "client.h"
#include "report.h"
#include "shell.h"

BOOL (*registerClass)(HAB, PCSZ, PFNWP, ULONG, ULONG) = WinRegisterClass;

namespace {

void showWaitFeedback() {
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    waitDialog = WinLoadDlg(HWND_DESKTOP, HWND_OBJECT, plainDlgProc, NULLHANDLE, kWaitDlg, nullptr);
    // A top-level window is painted as it is shown, so the dialog stands on
    // the screen although no message is dispatched while the command runs.
    WinShowWindow(waitDialog, TRUE);
}

HWND createFrame() {
    ULONG flags = kFrameFlags;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, "Quindle", 0, NULLHANDLE,
                                    kFrameIcon, nullptr);
    WinSetWindowPos(frame, NULLHANDLE, kFrameX, kFrameY, kFrameWidth, kFrameHeight,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    return frame;
}

} // namespace

bool startUp(HMQ* queue, HWND* frame) {
    anchorBlock = WinInitialize(0);
    *queue = WinCreateMsgQueue(anchorBlock, 0);
    if (!registerClass(anchorBlock, kClientClass, clientProc, CS_SIZEREDRAW, 0))
        return false;
    showWaitFeedback();
    // The fonts the pages draw with are loaded while the command runs.
    whileReportCommandRuns = PmPrepareFonts;
    runReportCommand();
    *frame = createFrame();
    return true;
}

int runUntilClosed(HMQ queue, HWND frame) {
    QMSG msg;
    while (WinGetMsg(anchorBlock, &msg, NULLHANDLE, 0, 0))
        WinDispatchMsg(anchorBlock, &msg);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(queue);
    WinTerminate(anchorBlock);
    return 0;
}

int quindleMain() {
    HMQ queue = NULLHANDLE;
    HWND frame = NULLHANDLE;
    if (!startUp(&queue, &frame))
        return 1;
    return runUntilClosed(queue, frame);
}
