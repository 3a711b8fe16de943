// The queue and the loop: WinGetMsg lets the toolkit run its event loop
// while the queue is empty, so that its events become messages.
#include "queue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <deque>

namespace pm {
namespace {

// There is one queue, so each creation gives this same handle.
constexpr HMQ kQueue = 1;

// Oldest message first; posting adds at the back and the readers search from the front.
std::deque<QMSG> queue;

// Message times are milliseconds since the layer started.
QElapsedTimer& sinceStart() {
    // The timer starts at the first call, which comes from the first message that is posted.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    // No filter window accepts messages for any window, including those posted to none. The range
    // includes both ends, and 0 to 0 means every message.
    if (filter && m.hwnd != filter)
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.msg >= first && m.msg <= last;
}

void wakeLoop() {
    // Ends the wait inside WinGetMsg, which then searches the queue again. Without a dispatcher
    // there is nothing to wake.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

// Where the pointer is, from the lower-left corner of the screen.
POINTL pointerPosition() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return POINTL{0, 0};
    const QPoint pointer = QCursor::pos();
    // Screen rows count from the top, the platform's from the bottom: at a height of 1080, row 0
    // becomes 1079 and row 1079 becomes 0.
    return POINTL{pointer.x(), screen->geometry().height() - 1 - pointer.y()};
}

} // namespace

MRESULT sendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w || !w->proc)
        return nullptr;
    // The procedure may destroy the window, so w isn't used after the call; callers that hold a
    // Window pointer must look it up again too.
    return w->proc(hwnd, msg, mp1, mp2);
}

void clearQueue() {
    queue.clear();
}

void flushDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace pm

using namespace pm;

HMQ WinCreateMsgQueue(HAB, LONG) {
    return kQueue;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    if (hmq != kQueue)
        return FALSE;
    // Messages still waiting are lost.
    queue.clear();
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (hwnd != NULLHANDLE && !findWindow(hwnd))
        return FALSE;
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.time = static_cast<ULONG>(sinceStart().elapsed());
    if (QCoreApplication::instance())
        m.ptl = pointerPosition();
    // The message must be in the queue before the loop wakes, or the search could miss it and wait
    // again.
    queue.push_back(m);
    wakeLoop();
    return TRUE;
}

BOOL WinGetMsg(HAB, PQMSG msg, HWND filter, ULONG first, ULONG last) {
    if (!msg || !QCoreApplication::instance())
        return FALSE;
    for (;;) {
        // The toolkit's processEvents doesn't carry out deferred deletions, so each pass does it
        // here.
        flushDeletions();
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (matches(*it, filter, first, last)) {
                *msg = *it;
                queue.erase(it);
                // The quit message is taken out and copied like any other; only the result
                // differs, and it ends the caller's loop. A filter that leaves WM_QUIT out keeps
                // it waiting.
                return msg->msg == WM_QUIT ? FALSE : TRUE;
            }
        }
        // Sleeps until the toolkit has an event or a post wakes it. The queue was searched first,
        // so a waiting message isn't held up.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

BOOL WinPeekMsg(HAB, PQMSG msg, HWND filter, ULONG first, ULONG last, ULONG options) {
    if (!msg)
        return FALSE;
    // Looks once and doesn't run the toolkit's loop. Here WM_QUIT gives TRUE like any other
    // message.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (matches(*it, filter, first, last)) {
            *msg = *it;
            if (options & PM_REMOVE)
                queue.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG msg) {
    if (!msg)
        return nullptr;
    return sendMsg(msg->hwnd, msg->msg, msg->mp1, msg->mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return sendMsg(hwnd, msg, mp1, mp2);
}

namespace {

ULONG keyCode(USHORT vkey) {
    switch (vkey) {
    case VK_NEWLINE:
    case VK_ENTER:
        return DLGC_WANTENTER;
    case VK_ESC:
        return DLGC_WANTESCAPE;
    case VK_TAB:
    case VK_BACKTAB:
        return DLGC_WANTTAB;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return DLGC_WANTARROWS;
    default:
        return 0;
    }
}

bool usesKey(HWND hwnd, USHORT vkey) {
    const ULONG wanted = keyCode(vkey);
    // A key outside the groups above gives 0, and the control isn't asked at all.
    return wanted && (LONGFROMMR(sendMsg(hwnd, WM_QUERYDLGCODE)) & wanted);
}

} // namespace

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CLOSE:
        // Posted, not sent, so that messages already in the queue are handled before the loop
        // ends.
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    case WM_CHAR:
        // A key the control uses itself stays with its widget; the others
        // travel up to the owner, as in a dialog.
        if (usesKey(hwnd, SHORT2FROMMP(mp2)))
            return MRFROMLONG(FALSE);
        // An owner that leaves the key to this procedure passes it on in turn, until a window has
        // no owner.
        if (w->owner)
            return sendMsg(w->owner, msg, mp1, mp2);
        return MRFROMLONG(FALSE);
    case WM_SETWINDOWPARAMS:
        return MRFROMLONG(TRUE);
    default:
        return nullptr;
    }
}

void PmFlush() {
    if (!QCoreApplication::instance())
        return;
    // User input stays pending, so a flush can't start a click or key handler. The second pass
    // takes up what the first and the posted events have caused, such as repaints.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
