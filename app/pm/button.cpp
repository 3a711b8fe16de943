// The push button (WC_BUTTON): a click reaches the owner as WM_COMMAND.
#include "internal.h"

#include <QPushButton>

namespace pm {
namespace {

struct ButtonState : ControlState {
    QPushButton* button = nullptr;
};

QPushButton* buttonOf(Window& w) {
    auto* s = static_cast<ButtonState*>(w.state.get());
    return s ? s->button : nullptr;
}

void onClicked(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (w && w->owner)
        sendMsg(w->owner, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(w->id)),
                MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
}

MRESULT onCreate(Window& w) {
    auto state = std::make_unique<ButtonState>();
    state->button = static_cast<QPushButton*>(static_cast<QWidget*>(w.widget));
    w.state = std::move(state);
    QPushButton* button = buttonOf(w);
    button->setText(fromCp437(w.text));
    button->setDefault((w.style & BS_DEFAULT) != 0);
    const HWND hwnd = w.hwnd;
    QObject::connect(button, &QPushButton::clicked, button, [hwnd] { onClicked(hwnd); });
    applyPresParams(w);
    return nullptr;
}

} // namespace

QWidget* createButtonWidget(Window&, QWidget* parent) {
    return new QPushButton(parent);
}

MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (msg != WM_CREATE && !w->state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE:
        return onCreate(*w);
    case WM_SETWINDOWPARAMS:
        buttonOf(*w)->setText(fromCp437(w->text));
        return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED:
        applyPresParams(*w);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
