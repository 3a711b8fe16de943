// The push button (WC_BUTTON): a click reaches the owner as WM_COMMAND. It
// uses Enter and Escape itself.
#include "controls.h"
#include "cp437.h"
#include "queue.h"
#include "realise.h"

#include <QPushButton>

namespace pm {
namespace {

QPushButton* buttonOf(Window& w) {
    // The cast is unchecked and relies on createButtonWidget having made the widget.
    return static_cast<QPushButton*>(static_cast<QWidget*>(w.widget));
}

void onClicked(HWND hwnd) {
    Window* w = findWindow(hwnd);
    // A handle that no longer resolves, or a button without an owner, sends nothing.
    if (w && w->owner)
        sendMsg(w->owner, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(w->id)),
                MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

struct ButtonState : ControlState {
    void realised(Window& w) override {
        QPushButton* button = buttonOf(w);
        button->setText(fromCp437(w.text));
        button->setDefault((w.style & BS_DEFAULT) != 0);
        // The lambda keeps the handle, not the Window reference, so a click after the window is
        // gone finds nothing instead of using a dangling reference.
        const HWND hwnd = w.hwnd;
        QObject::connect(button, &QPushButton::clicked, button, [hwnd] { onClicked(hwnd); });
    }
};

QWidget* createButtonWidget(Window&, QWidget* parent) {
    return new QPushButton(parent);
}

MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CREATE:
        w->state = std::make_unique<ButtonState>();
        return nullptr;
    case WM_SETWINDOWPARAMS:
        // Without a widget there is nothing to update yet; realised() takes the text from the
        // window later.
        if (w->widget)
            buttonOf(*w)->setText(fromCp437(w->text));
        return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE:
        // A dialog finds the button that Enter stands for by DLGC_DEFAULT, so the answer follows
        // BS_DEFAULT, as setDefault does in realised().
        return MRFROMLONG(DLGC_WANTENTER | DLGC_WANTESCAPE | DLGC_PUSHBUTTON |
                          ((w->style & BS_DEFAULT) ? DLGC_DEFAULT : 0));
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void registerButtonClass() {
    registerClass(WC_BUTTON, buttonProc, 0, createButtonWidget);
}

} // namespace pm
