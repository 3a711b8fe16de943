// Pictures of windows, for tests and for looking at the layout. A picture
// needs the widgets of the window and its visible descendants.
#include "realise.h"

#include <QPixmap>

using namespace pm;

BOOL PmCaptureWindow(HWND hwnd, PCSZ pngPath) {
    Window* w = findWindow(hwnd);
    if (!w || !pngPath || !realiseTree(*w))
        return FALSE;
    PmFlush();
    if (!(w = findWindow(hwnd)) || !w->widget)
        return FALSE;
    const QPixmap picture = w->widget->grab();
    return picture.save(QString::fromLocal8Bit(pngPath), "PNG") ? TRUE : FALSE;
}
