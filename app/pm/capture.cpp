// Pictures of windows, for tests and for looking at the layout.
#include "internal.h"

#include <QPixmap>

using namespace pm;

BOOL PmCaptureWindow(HWND hwnd, PCSZ pngPath) {
    Window* w = findWindow(hwnd);
    if (!w || !w->widget || !pngPath)
        return FALSE;
    PmFlush();
    const QPixmap picture = w->widget->grab();
    return picture.save(QString::fromLocal8Bit(pngPath), "PNG") ? TRUE : FALSE;
}
