// The frame window class (WC_FRAME) and standard windows. A frame without a
// parent window of ours is a real top-level window; the window manager draws
// its title bar, system menu and buttons as the creation flags ask. The
// frame's rectangle is the platform's: the toolkit window, which is the
// client area, is what the platform's title bar leaves inside it, and the
// window manager's decorations lie around it, whatever their size.
#include "frame.h"

#include "controls.h"
#include "cp437.h"
#include "geometry.h"
#include "presparam.h"
#include "queue.h"
#include "realise.h"
#include "resources.h"
#include "titlebar.h"
#include "window.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace pm {
namespace {

// Paints frames and handles their messages, from creation through to the toolkit window. WM_CREATE
// stores the creation flags and icon source in a FrameState, and realised later turns them into
// window flags, title and icon once a widget exists. From then on frameProc keeps the client
// fitted to the frame and passes close requests to it. WinCreateStdWindow drives the sequence:
// hidden frame first, then the client, then showing.
class FrameWidget : public QWidget {
  public:
    explicit FrameWidget(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        Window* w = windowOfWidget(this);
        if (!w)
            return;
        QPainter p(this);
        // This grey is the default handed to windowBackground, which is asked again at each paint,
        // so a changed colour needs only an update().
        QColor background(204, 204, 204);
        windowBackground(w->hwnd, background);
        p.fillRect(rect(), background);
        if (w->style & FS_DLGBORDER)
            drawDialogBorder(p);
    }

  private:
    void drawDialogBorder(QPainter& p) {
        // A one-pixel pen makes drawRect cover one column and row more than the rectangle's size,
        // hence the -1: in a widget 100 wide the outline runs from column 0 to 99.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(QColor(0, 0, 0));
        p.drawRect(r);
        p.setPen(Qt::white);
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        // Drawn after the white lines, so grey takes the two corner pixels they share.
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
};

Qt::WindowFlags topLevelFlags(ULONG frameFlags) {
    if (!(frameFlags & FCF_TITLEBAR))
        return Qt::Tool | Qt::FramelessWindowHint;
    // CustomizeWindowHint turns off the toolkit's default decorations, so only what is added here
    // is requested: FCF_TITLEBAR with FCF_SYSMENU gives a title, menu and close button, but no
    // minimise or maximise.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (frameFlags & FCF_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (frameFlags & FCF_MINBUTTON)
        flags |= Qt::WindowMinimizeButtonHint;
    if (frameFlags & FCF_MAXBUTTON)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

QWidget* createFrameWidget(Window&, QWidget* parent) {
    return new FrameWidget(parent);
}

MRESULT onCreate(Window& w, const FRAMECDATA* data) {
    auto state = std::make_unique<FrameState>();
    // Without creation data the state keeps its defaults.
    if (data) {
        state->top.frameFlags = data->flCreateFlags;
        state->top.iconModule = data->hmodResources;
        state->top.iconId = data->idResources;
    }
    w.state = std::move(state);
    return nullptr;
}

MRESULT onSysCommand(Window& w, USHORT command) {
    switch (command) {
    case SC_CLOSE: {
        const HWND client = WinWindowFromID(w.hwnd, FID_CLIENT);
        // Posted, not sent, so this handler returns before the close is processed.
        WinPostMsg(client ? client : w.hwnd, WM_CLOSE, nullptr, nullptr);
        return nullptr;
    }
    case SC_MINIMIZE:
        if (isTopLevel(w))
            WinSetWindowPos(w.hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
        return nullptr;
    default:
        return nullptr;
    }
}

MRESULT onSetText(Window& w) {
    if (w.widget) {
        const QString title = fromCp437(w.text);
        // A frame inside another window shows no title of its own, but still gets the accessible
        // name.
        if (w.widget->isWindow())
            w.widget->setWindowTitle(title);
        w.widget->setAccessibleName(title);
        setIconName(w);
        w.widget->update();
    }
    return MRFROMLONG(TRUE);
}

} // namespace

// A top-level frame's widget takes the window flags, the title and the icon.
void FrameState::realised(Window& w) {
    QWidget* widget = w.widget;
    if (!widget->isWindow())
        return;
    // Changing the flags hides a widget that is already visible, so this belongs before the frame
    // is shown.
    widget->setWindowFlags(topLevelFlags(top.frameFlags));
    const QString title = fromCp437(w.text);
    widget->setWindowTitle(title);
    widget->setAccessibleName(title);
    if ((top.frameFlags & FCF_ICON) && loadPointer(top.iconModule, top.iconId, top.icon))
        widget->setWindowIcon(QIcon(QPixmap::fromImage(top.icon)));
    placeWidget(w);
    addOwnTitleBar(w);
}

MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CREATE:
        return onCreate(*w, static_cast<const FRAMECDATA*>(mp1));
    case WM_SIZE:
        fitClientToFrame(*w);
        return nullptr;
    case WM_SYSCOMMAND:
        return onSysCommand(*w, SHORT1FROMMP(mp1));
    case WM_CLOSE:
        // The client's answer is final here; the default handling runs only for a frame without a
        // client.
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return sendMsg(client, WM_CLOSE, mp1, mp2);
        break;
    case WM_SETWINDOWPARAMS:
        return onSetText(*w);
    case WM_PRESPARAMCHANGED:
        if (w->widget)
            w->widget->update();
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void registerFrameClass() {
    registerClass(WC_FRAME, frameProc, 0, createFrameWidget);
}

} // namespace pm

using namespace pm;

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE resources, ULONG id, HWND* client) {
    if (client)
        *client = NULLHANDLE;
    const ULONG flags = createFlags ? *createFlags : 0;
    // Lives on the stack, which is enough because onCreate copies the fields during createWindow.
    FRAMECDATA data{sizeof(FRAMECDATA), flags, static_cast<USHORT>(resources),
                    static_cast<USHORT>(id)};
    LONG x = 0, y = 0, cx = 0, cy = 0;
    // On a 1920 by 1080 screen this gives a 1152 by 648 frame at 192, 108 from the lower-left
    // corner. Without the flag the frame starts with no size.
    if (flags & FCF_SHELLPOSITION) {
        x = screenWidth() / 10;
        y = screenHeight() / 10;
        cx = screenWidth() * 6 / 10;
        cy = screenHeight() * 6 / 10;
    }
    // WS_VISIBLE is held back until the client exists, so the frame never appears without it.
    const HWND frame = createWindow(parent, WC_FRAME, title, frameStyle & ~WS_VISIBLE, x, y, cx, cy,
                                    NULLHANDLE, HWND_TOP, 0, &data, {});
    Window* f = findWindow(frame);
    if (!f)
        return NULLHANDLE;
    if (clientClass) {
        const HWND c = createWindow(frame, clientClass, nullptr, clientStyle, 0, 0, clientWidth(*f),
                                    clientHeight(*f), frame, HWND_BOTTOM, FID_CLIENT, nullptr, {});
        if (!c) {
            // No half-built window is left behind when the client fails.
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
        if (Window* cw = findWindow(c))
            showWindow(*cw, true);
        if (client)
            *client = c;
    }
    // Window procedures run during these calls and may destroy the frame, so it is looked up again
    // before showing and before its handle is returned.
    if ((f = findWindow(frame)) && (frameStyle & WS_VISIBLE))
        showWindow(*f, true);
    return findWindow(frame) ? frame : NULLHANDLE;
}
