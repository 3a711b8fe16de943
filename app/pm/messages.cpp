// The anchor block, the message queue and the loop. Sent messages call the
// window procedure at once; posted ones wait in the queue until WinGetMsg,
// which lets Qt run its event loop while the queue is empty.
#include "internal.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPalette>
#include <QStyleFactory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>

namespace pm {
namespace {

// Brings up the one QApplication and moves messages between the program and its window procedures.
// WinPostMsg appends to a deque and wakes Qt; WinGetMsg takes the oldest match, or lets Qt handle
// events until there is one; WinDispatchMsg then ends in sendMsg, the same direct call WinSendMsg
// makes. ensureApplication may run many times but sets up only once, and WinTerminate undoes it in
// a fixed order. The queue and the application pointer are plain globals without a lock.
constexpr HAB kAnchorBlock = 1;
constexpr HMQ kQueue = 1;

std::deque<QMSG> queue;
QApplication* application = nullptr;
// True only when ensureApplication created the QApplication itself; one that already existed is
// adopted, and WinTerminate then leaves it alive.
bool ownsApplication = false;

// Tries a real connection and closes it at once. An abstract name starts with a zero byte, so the
// path is copied one place further on; the length check leaves room for that byte and for a final
// NUL.
bool connects(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The length counts just the bytes in use, because every byte of an abstract name is
    // significant and trailing zeros would name another socket.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return ok;
}

// A variable set to an empty text counts as not set.
const char* variable(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// A local X display (":0", "unix:0.0") must answer on its socket; a remote
// one is left to the toolkit.
bool x11Reachable() {
    const char* display = variable("DISPLAY");
    if (!display)
        return false;
    const std::string name = display;
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = name.substr(0, colon);
    if (!host.empty() && host != "unix")
        return true;
    // Takes the display number without the screen: in "unix:0.0" the colon is at 4 and the dot at
    // 6, which leaves one character, "0". Without a dot the count is huge and substr runs to the
    // end.
    const std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
    const std::string socket = "/tmp/.X11-unix/X" + number;
    return connects(socket, true) || connects(socket, false);
}

bool waylandReachable() {
    const char* display = variable("WAYLAND_DISPLAY");
    if (!display)
        return false;
    if (display[0] == '/')
        return connects(display, false);
    // A relative name such as "wayland-0" is a socket inside the runtime directory, so without
    // that directory there is nothing to try.
    const char* runtime = variable("XDG_RUNTIME_DIR");
    return runtime && connects(std::string(runtime) + "/" + display, false);
}

// Qt aborts when it cannot reach a display; say so in one line instead.
bool displayReachable() {
    const char* platform = variable("QT_QPA_PLATFORM");
    if (!platform)
        return x11Reachable() || waylandReachable();
    // Only the beginning is compared, so a value with options after the platform name is still
    // recognised. Other platforms, such as offscreen, are let through untested.
    if (std::strncmp(platform, "xcb", 3) == 0)
        return x11Reachable();
    if (std::strncmp(platform, "wayland", 7) == 0)
        return waylandReachable();
    return true;
}

std::string programName() {
    // The arguments there are separated by NUL bytes, so reading up to the first one gives the
    // program's own name; a failed read leaves it empty.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string name;
    std::getline(in, name, '\0');
    return name.empty() ? std::string("quindle") : name;
}

QPalette platformPalette() {
    QPalette p;
    const QColor paleGray(204, 204, 204);
    p.setColor(QPalette::Window, paleGray);
    p.setColor(QPalette::Button, paleGray);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(230, 230, 230));
    p.setColor(QPalette::Mid, QColor(160, 160, 160));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

// Message times are milliseconds since the layer started.
QElapsedTimer& sinceStart() {
    // The timer starts on the first call, which comes from WinPostMsg, so the first posted message
    // has a time close to 0.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// A null filter accepts messages for every window, and a range of 0 to 0 accepts every message;
// otherwise both ends of the range are included.
bool matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter && m.hwnd != filter)
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.msg >= first && m.msg <= last;
}

// Ends the wait inside processEvents, so that WinGetMsg scans the queue again. Before a
// QApplication exists there may be no dispatcher, and nothing to wake.
void wakeLoop() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

} // namespace

void ensureApplication() {
    if (application)
        return;
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        application = existing;
    } else {
        if (!displayReachable()) {
            std::fputs("quindle: cannot open a display (set DISPLAY or WAYLAND_DISPLAY, or use "
                       "QT_QPA_PLATFORM=offscreen)\n",
                       stderr);
            std::exit(EXIT_FAILURE);
        }
        // Desktops match the program's windows to its desktop entry by this.
        QGuiApplication::setDesktopFileName(QStringLiteral("quindle"));
        // QApplication keeps references to argc and argv for as long as it lives, so the three
        // must be static and not locals.
        static std::string name = programName();
        static int argc = 1;
        static char* argv[] = {name.data(), nullptr};
        application = new QApplication(argc, argv);
        ownsApplication = true;
    }
    // The program's loop ends on WM_QUIT, so closing the last widget must not make Qt quit by
    // itself.
    QApplication::setQuitOnLastWindowClosed(false);
    if (QStyle* style = QStyleFactory::create("Fusion"))
        QApplication::setStyle(style);
    QApplication::setPalette(platformPalette());
    QApplication::setFont(defaultDialogFont());
    installBridge();
    registerPredefinedClasses();
}

// The procedure is called last and w is not used afterwards, because the handler may destroy the
// window.
MRESULT sendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w || !w->proc)
        return nullptr;
    return w->proc(hwnd, msg, mp1, mp2);
}

// processEvents alone does not carry out deleteLater when no Qt event loop is running, so
// WinGetMsg calls this on each round.
void flushDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace pm

using namespace pm;

HAB WinInitialize(ULONG) {
    ensureApplication();
    return kAnchorBlock;
}

BOOL WinTerminate(HAB hab) {
    if (hab != kAnchorBlock || !application)
        return FALSE;
    // The order matters: windows go while the application still exists, their deferred deletions
    // run next, and the queue is cleared after that so messages posted during the teardown go too.
    destroyAllWindows();
    flushDeletions();
    queue.clear();
    forgetFonts();
    if (ownsApplication) {
        removeBridge();
        delete application;
        application = nullptr;
        ownsApplication = false;
    }
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB, LONG) {
    ensureApplication();
    return kQueue;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    if (hmq != kQueue)
        return FALSE;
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
    if (application) {
        const QPoint pointer = QCursor::pos();
        // Qt counts y down from the top, the platform up from the bottom: on a screen 768 high, y
        // = 0 becomes 767 and y = 767 becomes 0.
        m.ptl = POINTL{pointer.x(), screenHeight() - 1 - pointer.y()};
    }
    queue.push_back(m);
    wakeLoop();
    return TRUE;
}

BOOL WinGetMsg(HAB, PQMSG msg, HWND filter, ULONG first, ULONG last) {
    if (!msg)
        return FALSE;
    ensureApplication();
    for (;;) {
        flushDeletions();
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (matches(*it, filter, first, last)) {
                *msg = *it;
                queue.erase(it);
                // WM_QUIT is copied out and removed like any other message; only the result
                // differs, which ends the caller's loop.
                return msg->msg == WM_QUIT ? FALSE : TRUE;
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

BOOL WinPeekMsg(HAB, PQMSG msg, HWND filter, ULONG first, ULONG last, ULONG options) {
    if (!msg)
        return FALSE;
    // Unlike WinGetMsg this runs no Qt events, and it returns TRUE for WM_QUIT as well.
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

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CLOSE:
        // By default, closing ends the message loop and does not destroy the window; a window that
        // should only close itself must handle WM_CLOSE.
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    case WM_CHAR:
        // Keys nobody wants travel up to the owner, as in a dialog.
        if (w->owner)
            return sendMsg(w->owner, msg, mp1, mp2);
        // The key has reached a window without an owner and nobody used it.
        return MRFROMLONG(FALSE);
    case WM_PRESPARAMCHANGED:
        applyPresParams(*w);
        return nullptr;
    case WM_SETWINDOWPARAMS:
        return MRFROMLONG(TRUE);
    default:
        return nullptr;
    }
}

void PmFlush() {
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Delivers what the first pass posted, so that the second pass can paint the outcome. User
    // input stays pending throughout.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
