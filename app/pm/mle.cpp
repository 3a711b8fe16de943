// The multi-line entry field (WC_MLE), kept small: its text and word
// wrapping. It uses Enter and Escape itself.
#include "controls.h"
#include "cp437.h"
#include "queue.h"
#include "realise.h"

#include <QPlainTextEdit>

namespace pm {
namespace {

QPlainTextEdit* editOf(Window& w) {
    return static_cast<QPlainTextEdit*>(static_cast<QWidget*>(w.widget));
}

void takeTextFromField(Window& w) {
    w.text = toCp437(editOf(w)->toPlainText());
}

struct MleState : ControlState {
    void realised(Window& w) override {
        QPlainTextEdit* edit = editOf(w);
        edit->setLineWrapMode((w.style & MLS_WORDWRAP) ? QPlainTextEdit::WidgetWidth
                                                       : QPlainTextEdit::NoWrap);
        edit->setFrameShape(QFrame::NoFrame);
        // The text goes in before textChanged is connected, so this first fill is not written back
        // into the record.
        edit->setPlainText(fromCp437(w.text));
        // The lambda keeps the handle, not the Window reference, and looks the record up at each
        // signal, so a record that is gone is skipped. With edit as the context object, the
        // connection ends with the widget.
        const HWND hwnd = w.hwnd;
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [hwnd] {
            if (Window* self = findWindow(hwnd); self && self->widget)
                takeTextFromField(*self);
        });
    }
};

QWidget* createMleWidget(Window&, QWidget* parent) {
    return new QPlainTextEdit(parent);
}

MRESULT mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CREATE:
        w->state = std::make_unique<MleState>();
        return nullptr;
    case WM_SETWINDOWPARAMS:
        // Once realised() has run, setPlainText also fires textChanged, which writes the field's
        // text back through takeTextFromField. Without a widget the text stays in the record, from
        // which realised() fills the field.
        if (w->widget)
            editOf(*w)->setPlainText(fromCp437(w->text));
        return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_WANTENTER | DLGC_WANTESCAPE | DLGC_WANTARROWS | DLGC_WANTTAB |
                          DLGC_MLE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void registerMleClass() {
    registerClass(WC_MLE, mleProc, 0, createMleWidget);
}

} // namespace pm
