// The static control (WC_STATIC): a text laid out by its DT_ flags, or a
// bitmap resource named by its text ("#1047").
#include "internal.h"

#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include <cstdlib>

namespace pm {
namespace {

struct StaticState : ControlState {
    QLabel* label = nullptr;
};

StaticState* stateOf(Window& w) {
    return static_cast<StaticState*>(w.state.get());
}

ULONG kindOf(ULONG style) {
    return style & 0x7F;
}

Qt::Alignment alignmentOf(ULONG style) {
    Qt::Alignment a;
    if (style & DT_CENTER)
        a |= Qt::AlignHCenter;
    else if (style & DT_RIGHT)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    if (style & DT_VCENTER)
        a |= Qt::AlignVCenter;
    else if (style & DT_BOTTOM)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

// The text names the resource, "#1047". A bitmap stands at the lower-left
// corner, as the platform draws it, and is clipped by the control; an icon
// is centred.
void showImage(Window& w, QLabel* label) {
    const bool bitmap = kindOf(w.style) == SS_BITMAP;
    label->setAlignment(bitmap ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignCenter);
    label->setPixmap(QPixmap());
    if (w.text.size() < 2 || w.text[0] != '#')
        return;
    const ULONG id = static_cast<ULONG>(std::strtoul(w.text.c_str() + 1, nullptr, 10));
    QImage image;
    if (bitmap ? loadBitmap(NULLHANDLE, id, image) : loadPointer(NULLHANDLE, id, image))
        label->setPixmap(QPixmap::fromImage(image));
}

void showText(Window& w, QLabel* label) {
    label->setAlignment(alignmentOf(w.style));
    label->setWordWrap((w.style & DT_WORDBREAK) != 0);
    label->setText(fromCp437(w.text));
    label->setAccessibleName(label->text());
}

void refresh(Window& w) {
    StaticState* s = stateOf(w);
    if (!s)
        return;
    if (kindOf(w.style) == SS_BITMAP || kindOf(w.style) == SS_ICON)
        showImage(w, s->label);
    else
        showText(w, s->label);
}

// Static text is dark blue unless a foreground is given or inherited, as the
// platform's default colours have it.
const QColor kStaticText(0, 0, 128);

void applyLook(Window& w) {
    QPalette palette = presParamPalette(w.hwnd);
    QColor colour;
    if (!windowForeground(w.hwnd, colour))
        palette.setColor(QPalette::WindowText, kStaticText);
    applyPresParams(w, palette);
    QColor background;
    // Without a background colour of its own or inherited, the control
    // shows its parent through.
    w.widget->setAutoFillBackground(windowBackground(w.hwnd, background));
}

MRESULT onCreate(Window& w) {
    auto state = std::make_unique<StaticState>();
    state->label = static_cast<QLabel*>(static_cast<QWidget*>(w.widget));
    state->label->setTextFormat(Qt::PlainText);
    state->label->setMargin(0);
    state->label->setIndent(0);
    w.state = std::move(state);
    applyLook(w);
    refresh(w);
    return nullptr;
}

} // namespace

QWidget* createStaticWidget(Window&, QWidget* parent) {
    return new QLabel(parent);
}

MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CREATE:
        return onCreate(*w);
    case WM_SETWINDOWPARAMS:
        refresh(*w);
        return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED:
        applyLook(*w);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
