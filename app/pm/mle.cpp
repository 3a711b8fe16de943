// The multi-line entry field (WC_MLE), kept small: its text, word wrapping,
// a border and read-only mode.
#include "internal.h"

#include <QPlainTextEdit>

namespace pm {
namespace {

struct MleState : ControlState {
    QPlainTextEdit* edit = nullptr;
};

QPlainTextEdit* editOf(Window& w) {
    auto* s = static_cast<MleState*>(w.state.get());
    return s ? s->edit : nullptr;
}

void takeTextFromField(Window& w) {
    w.text = toCp437(editOf(w)->toPlainText());
}

MRESULT onCreate(Window& w) {
    auto state = std::make_unique<MleState>();
    state->edit = static_cast<QPlainTextEdit*>(static_cast<QWidget*>(w.widget));
    w.state = std::move(state);
    QPlainTextEdit* edit = editOf(w);
    edit->setLineWrapMode((w.style & MLS_WORDWRAP) ? QPlainTextEdit::WidgetWidth
                                                   : QPlainTextEdit::NoWrap);
    edit->setFrameShape((w.style & MLS_BORDER) ? QFrame::Box : QFrame::NoFrame);
    edit->setReadOnly((w.style & MLS_READONLY) != 0);
    edit->setPlainText(fromCp437(w.text));
    const HWND hwnd = w.hwnd;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [hwnd] {
        if (Window* self = findWindow(hwnd); self && self->state)
            takeTextFromField(*self);
    });
    applyPresParams(w);
    return nullptr;
}

} // namespace

QWidget* createMleWidget(Window&, QWidget* parent) {
    return new QPlainTextEdit(parent);
}

MRESULT mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (msg != WM_CREATE && !w->state)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE:
        return onCreate(*w);
    case WM_SETWINDOWPARAMS:
        editOf(*w)->setPlainText(fromCp437(w->text));
        return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED:
        applyPresParams(*w);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
