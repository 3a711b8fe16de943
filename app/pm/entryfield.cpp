// The entry field (WC_ENTRYFIELD): one line of text in a QLineEdit. Text
// beyond the limit (32 characters until EM_SETTEXTLIMIT) is cut. A read-only
// field cannot be edited, but its text can be selected and copied; the
// selection and the copy need the field's widget.
#include "controls.h"
#include "cp437.h"
#include "geometry.h"
#include "presparam.h"
#include "queue.h"
#include "realise.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace pm {
namespace {

constexpr int kDefaultLimit = 32;
constexpr int kLargestLimit = 32767;

// ES_MARGIN puts a border around the text area.
class EntryFieldWidget : public QLineEdit {
  public:
    explicit EntryFieldWidget(QWidget* parent) : QLineEdit(parent) {}
    bool margin = false;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        QPainter p(this);
        if (isReadOnly() && hasFocus())
            drawCaret(p);
        if (!margin)
            return;
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(Qt::white);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }

  private:
    // The toolkit draws no cursor in a read-only field; the platform shows
    // its caret there, so that the focus and Home, End and the arrows can
    // be seen.
    void drawCaret(QPainter& p) {
        const QRect at = cursorRect();
        const int x = at.center().x();
        p.setPen(palette().color(QPalette::Text));
        p.drawLine(x, at.top(), x, at.bottom());
    }
};

EntryFieldWidget* editOf(Window& w) {
    return static_cast<EntryFieldWidget*>(static_cast<QWidget*>(w.widget));
}

Qt::Alignment alignmentOf(ULONG style) {
    if (style & ES_RIGHT)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (style & ES_CENTER)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

struct EntryFieldState : ControlState {
    int limit = kDefaultLimit;
    int marginAcross = 0; // with ES_MARGIN: half a character
    void realised(Window& w) override;
};

EntryFieldState& fieldOf(Window& w) {
    return *static_cast<EntryFieldState*>(w.state.get());
}

// The record keeps what the field shows: one character a byte, cut to the
// limit.
void cutToLimit(Window& w) {
    const auto limit = static_cast<size_t>(fieldOf(w).limit);
    if (w.text.size() > limit)
        w.text.resize(limit);
}

void takeTextFromField(Window& w) {
    w.text = toCp437(editOf(w)->text());
}

void showText(Window& w) {
    EntryFieldWidget* edit = editOf(w);
    edit->setText(fromCp437(w.text));
    edit->setCursorPosition(0);
}

void EntryFieldState::realised(Window& w) {
    EntryFieldWidget* edit = editOf(w);
    edit->setFrame(false);
    edit->margin = (w.style & ES_MARGIN) != 0;
    if (edit->margin)
        edit->setTextMargins(marginAcross - 1, 0, marginAcross - 1, 0);
    edit->setAlignment(alignmentOf(w.style));
    edit->setReadOnly((w.style & ES_READONLY) != 0);
    edit->setMaxLength(limit);
    // Each new text is laid out again; a field created empty needs none.
    if (!w.text.empty())
        showText(w);
    const HWND hwnd = w.hwnd;
    QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd] {
        if (Window* self = findWindow(hwnd); self && self->widget)
            takeTextFromField(*self);
    });
}

QWidget* createEntryFieldWidget(Window&, QWidget* parent) {
    return new EntryFieldWidget(parent);
}

// The window grows by half a character across and a quarter up and down,
// so that the text stands where the caller placed the field.
void addMargin(Window& w) {
    const QFontMetrics m(windowFont(w.hwnd));
    const LONG across = m.averageCharWidth() / 2;
    const LONG up = m.height() / 4;
    fieldOf(w).marginAcross = int(across);
    setWindowRect(w, w.x - across, w.y - up, w.cx + 2 * across, w.cy + 2 * up, SWP_MOVE | SWP_SIZE);
}

MRESULT onCreate(Window& w) {
    w.state = std::make_unique<EntryFieldState>();
    if (w.style & ES_MARGIN)
        addMargin(w);
    cutToLimit(w);
    return nullptr;
}

MRESULT onSetText(Window& w) {
    cutToLimit(w);
    if (w.widget) {
        showText(w);
        takeTextFromField(w);
    }
    return MRFROMLONG(TRUE);
}

MRESULT onSetTextLimit(Window& w, MPARAM mp1) {
    const int limit = std::clamp(static_cast<int>(SHORT1FROMMP(mp1)), 0, kLargestLimit);
    fieldOf(w).limit = limit;
    cutToLimit(w);
    if (w.widget && editOf(w)->maxLength() != limit)
        editOf(w)->setMaxLength(limit);
    return MRFROMLONG(TRUE);
}

MRESULT onSetSelection(Window& w, MPARAM mp1) {
    EntryFieldWidget* edit = static_cast<EntryFieldWidget*>(realise(w));
    const int start = SHORT1FROMMP(mp1);
    const int end = SHORT2FROMMP(mp1);
    const int length = static_cast<int>(edit->text().size());
    const int from = std::min(std::min(start, end), length);
    const int to = std::min(std::max(start, end), length);
    edit->setSelection(from, to - from);
    return MRFROMLONG(TRUE);
}

MRESULT onQuerySelection(Window& w) {
    EntryFieldWidget* edit = static_cast<EntryFieldWidget*>(realise(w));
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
    return MRFROM2SHORT(static_cast<USHORT>(start), static_cast<USHORT>(end));
}

// Left and Right move the caret: the field's widget keeps them. Up and Down
// go on to the owner, where a dialog moves the focus within the group.
MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT vkey = SHORT2FROMMP(mp2);
    if ((SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && (vkey == VK_LEFT || vkey == VK_RIGHT))
        return MRFROMLONG(FALSE);
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT entryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (msg == WM_CREATE)
        return onCreate(*w);
    if (!stateOf<EntryFieldState>(*w))
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SETWINDOWPARAMS:
        return onSetText(*w);
    case EM_SETTEXTLIMIT:
        return onSetTextLimit(*w, mp1);
    case EM_QUERYTEXTLIMIT:
        return MRFROMLONG(static_cast<ULONG>(fieldOf(*w).limit));
    case EM_QUERYREADONLY:
        return MRFROMLONG((w->style & ES_READONLY) ? TRUE : FALSE);
    case EM_SETSEL:
        return onSetSelection(*w, mp1);
    case EM_QUERYSEL:
        return onQuerySelection(*w);
    case EM_COPY:
        static_cast<EntryFieldWidget*>(realise(*w))->copy();
        return MRFROMLONG(TRUE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_CHAR:
        return onChar(hwnd, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void registerEntryFieldClass() {
    registerClass(WC_ENTRYFIELD, entryFieldProc, 0, createEntryFieldWidget);
}

} // namespace pm
