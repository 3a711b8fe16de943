// System pointers. Setting one shows it at once, through the toolkit's
// override cursor, even while no message is being dispatched.
#include "pm.h"

#include <QApplication>
#include <QCursor>

namespace pm {
namespace {

constexpr HPOINTER kSystemPointerBase = 0x7000;
HPOINTER current = kSystemPointerBase + SPTR_ARROW;

bool isSystemPointer(HPOINTER p) {
    return p == kSystemPointerBase + SPTR_ARROW || p == kSystemPointerBase + SPTR_WAIT;
}

Qt::CursorShape shapeOf(HPOINTER p) {
    return p == kSystemPointerBase + SPTR_WAIT ? Qt::WaitCursor : Qt::ArrowCursor;
}

} // namespace
} // namespace pm

using namespace pm;

HPOINTER WinQuerySysPointer(HWND desktop, LONG id, BOOL) {
    if (desktop != HWND_DESKTOP)
        return NULLHANDLE;
    const HPOINTER p = kSystemPointerBase + static_cast<HPOINTER>(id);
    return isSystemPointer(p) ? p : NULLHANDLE;
}

BOOL WinSetPointer(HWND desktop, HPOINTER pointer) {
    if (desktop != HWND_DESKTOP || !isSystemPointer(pointer))
        return FALSE;
    if (!QGuiApplication::instance())
        return FALSE;
    current = pointer;
    // The arrow is every window's own pointer, so it simply ends the override.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (shapeOf(pointer) != Qt::ArrowCursor)
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(pointer)));
    PmFlush();
    return TRUE;
}

HPOINTER WinQueryPointer(HWND desktop) {
    return desktop == HWND_DESKTOP ? current : NULLHANDLE;
}
