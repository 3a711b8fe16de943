// Dialogs built from the executable's templates. The dialog is a frame
// window whose window procedure is the dialog procedure; its items are
// created in template order, each below the one before. Positions and sizes
// in the template are dialog units: a quarter of the default dialog font's
// average character width across, an eighth of its height up.
#include "controls.h"
#include "frame.h"
#include "geometry.h"
#include "presparam.h"
#include "queue.h"
#include "realise.h"
#include "resources.h"
#include "window.h"

#include <QApplication>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace pm {
namespace {

// A frame made from a template: its items get their labels and tab stops
// once they have widgets.
struct DialogState : FrameState {
    void childrenRealised(Window& w) override;
};

std::vector<PresParamValue> presParamsOf(const DLGITEM& item) {
    std::vector<PresParamValue> out;
    for (ULONG i = 0; i < item.presParamCount && item.presParams; ++i) {
        const DLGPRESPARAM& pp = item.presParams[i];
        const auto* bytes = static_cast<const uint8_t*>(pp.value);
        out.push_back(
            {pp.id, bytes ? std::vector<uint8_t>(bytes, bytes + pp.cb) : std::vector<uint8_t>()});
    }
    return out;
}

HWND createItem(HWND dialog, const DLGITEM& item) {
    return createWindow(dialog, item.className, item.text, item.style, dialogUnitsToPixelsX(item.x),
                        dialogUnitsToPixelsY(item.y), dialogUnitsToPixelsX(item.cx),
                        dialogUnitsToPixelsY(item.cy), dialog, HWND_BOTTOM, item.id, nullptr,
                        presParamsOf(item));
}

ULONG dialogCode(HWND item) {
    return LONGFROMMR(sendMsg(item, WM_QUERYDLGCODE));
}

HWND defaultButton(const Window& dialog) {
    for (HWND child : dialog.children) {
        if (dialogCode(child) & DLGC_DEFAULT)
            return child;
    }
    return NULLHANDLE;
}

bool takesFocus(const Window& w) {
    const QWidget* widget = w.widget;
    return widget && widget->isVisible() && widget->isEnabled() &&
           widget->focusPolicy() != Qt::NoFocus;
}

using Items = std::vector<HWND>::const_iterator;

// The dialog's item that has the focus, or that holds the widget with it.
Items focusItem(const Window& dialog) {
    for (const QWidget* widget = QApplication::focusWidget(); widget;
         widget = widget->parentWidget()) {
        const Window* w = windowOfWidget(widget);
        if (w && w->parent == dialog.hwnd)
            return std::find(dialog.children.begin(), dialog.children.end(), w->hwnd);
    }
    return dialog.children.end();
}

// From the item at `at`, the focus goes to the next (or previous) item of
// [first, end) that can take it and, for Tab, has WS_TABSTOP; round from the
// last to the first. False when there is none but the item itself.
bool moveFocus(Items first, Items end, Items at, bool forward, bool tabStopsOnly) {
    const auto size = end - first;
    const auto step = forward ? 1 : size - 1;
    for (auto i = ((at - first) + step) % size; first + i != at; i = (i + step) % size) {
        Window* next = findWindow(first[i]);
        if (next && takesFocus(*next) && (!tabStopsOnly || (next->style & WS_TABSTOP))) {
            next->widget->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

// Tab and Shift+Tab go to the next and previous item with WS_TABSTOP.
bool onTab(const Window& dialog, bool forward) {
    const Items at = focusItem(dialog);
    return at != dialog.children.end() &&
           moveFocus(dialog.children.begin(), dialog.children.end(), at, forward, true);
}

// The arrows go to the next or previous item of the focus item's group,
// from an item with WS_GROUP up to the next such item, round within it.
bool onArrow(const Window& dialog, bool forward) {
    const std::vector<HWND>& items = dialog.children; // in template order
    const Items at = focusItem(dialog);
    if (at == items.end())
        return false;
    Items first = at;
    while (first != items.begin() && !(findWindow(*first)->style & WS_GROUP))
        --first;
    Items end = at + 1;
    while (end != items.end() && !(findWindow(*end)->style & WS_GROUP))
        ++end;
    return moveFocus(first, end, at, forward, false);
}

void onEnter(HWND hwnd) {
    Window* w = findWindow(hwnd);
    const HWND button = w ? defaultButton(*w) : NULLHANDLE;
    if (button) {
        sendMsg(hwnd, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(findWindow(button)->id)),
                MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    } else {
        sendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    }
}

// The keys its items leave: Enter and Escape end the dialog, Tab and the
// arrows move the focus. A key that moves nothing goes back to the toolkit.
MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    Window* w = findWindow(hwnd);
    if (!w || (flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY))
        return MRFROMLONG(FALSE);
    switch (SHORT2FROMMP(mp2)) {
    case VK_NEWLINE:
    case VK_ENTER:
        onEnter(hwnd);
        return MRFROMLONG(TRUE);
    case VK_ESC:
        sendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return MRFROMLONG(TRUE);
    case VK_TAB:
        return MRFROMLONG(onTab(*w, true));
    case VK_BACKTAB:
        return MRFROMLONG(onTab(*w, false));
    case VK_DOWN:
    case VK_RIGHT:
        return MRFROMLONG(onArrow(*w, true));
    case VK_UP:
    case VK_LEFT:
        return MRFROMLONG(onArrow(*w, false));
    default:
        return MRFROMLONG(FALSE);
    }
}

// The nearest static to the field that takes it as the field it labels: on
// the same line to its left, or else above it.
void labelField(const Window& dialog, const Window& field) {
    std::vector<std::pair<LONG, HWND>> statics;
    for (HWND child : dialog.children) {
        Window* s = findWindow(child);
        if (!s || !(dialogCode(child) & DLGC_STATIC))
            continue;
        const bool sameLine = s->y < field.y + field.cy && field.y < s->y + s->cy &&
                              s->x + s->cx <= field.x + field.cx / 2;
        const bool above =
            s->y >= field.y + field.cy && s->x < field.x + field.cx && field.x < s->x + s->cx;
        if (sameLine || above)
            statics.emplace_back(sameLine ? field.x - s->x : 100000 + s->y - field.y, child);
    }
    std::stable_sort(statics.begin(), statics.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, hwnd] : statics) {
        Window* s = findWindow(hwnd);
        if (s && s->state && s->state->labels(*s, field.widget))
            return;
    }
}

// A screen reader names each entry field after its label; both need their
// widgets for that.
void labelFields(const Window& dialog) {
    for (HWND child : dialog.children) {
        Window* field = findWindow(child);
        if (field && field->widget && (dialogCode(child) & DLGC_ENTRYFIELD))
            labelField(dialog, *field);
    }
}

// The frame's state, with what makes it a dialog.
void becomeDialog(Window& w) {
    auto dialog = std::make_unique<DialogState>();
    if (const TopLevelState* top = topLevelOf(w))
        dialog->top = *top;
    w.state = std::move(dialog);
}

// Tab and Shift+Tab visit only the items with WS_TABSTOP; the others that
// take the focus take it from the mouse.
void keepTabToTabStops(const Window& dialog) {
    for (HWND child : dialog.children) {
        Window* item = findWindow(child);
        QWidget* widget = item ? static_cast<QWidget*>(item->widget) : nullptr;
        if (!widget || widget->focusPolicy() == Qt::NoFocus)
            continue;
        widget->setFocusPolicy((item->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void DialogState::childrenRealised(Window& w) {
    labelFields(w);
    keepTabToTabStops(w);
}

// A command ends a dialog. Nothing reads its result: a modeless dialog is
// only hidden.
void dismiss(HWND hwnd) {
    if (Window* w = findWindow(hwnd); w && stateOf<DialogState>(*w))
        showWindow(*w, false);
}

} // namespace

// Truncating toward zero, as integer arithmetic does.
LONG dialogUnitsToPixelsX(LONG units) {
    return units * dialogFontMeasures().averageWidth / 4;
}

LONG dialogUnitsToPixelsY(LONG units) {
    return units * dialogFontMeasures().height / 8;
}

} // namespace pm

using namespace pm;

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP dlgProc, HMODULE resources, ULONG dlgId,
                PVOID createParams) {
    const RESOURCE* res = findResource(resources, RT_DIALOG, dlgId);
    if (!res || !res->data || !dlgProc)
        return NULLHANDLE;
    const auto& tpl = *static_cast<const DLGTEMPLATE*>(res->data);
    if (!tpl.items || tpl.itemCount == 0)
        return NULLHANDLE;
    const DLGITEM& frameItem = tpl.items[0];
    FRAMECDATA data{sizeof(FRAMECDATA), frameItem.frameFlags, static_cast<USHORT>(resources),
                    static_cast<USHORT>(dlgId)};
    const HWND dialog =
        createWindow(parent, frameItem.className ? frameItem.className : WC_FRAME, frameItem.text,
                     frameItem.style & ~WS_VISIBLE, dialogUnitsToPixelsX(frameItem.x),
                     dialogUnitsToPixelsY(frameItem.y), dialogUnitsToPixelsX(frameItem.cx),
                     dialogUnitsToPixelsY(frameItem.cy), owner, HWND_TOP, frameItem.id, &data,
                     presParamsOf(frameItem));
    Window* w = findWindow(dialog);
    if (!w)
        return NULLHANDLE;
    becomeDialog(*w);
    for (ULONG i = 1; i < tpl.itemCount; ++i)
        createItem(dialog, tpl.items[i]);
    if (!(w = findWindow(dialog)))
        return NULLHANDLE;
    w->proc = dlgProc;
    HWND focus = NULLHANDLE;
    if (tpl.focusItem > 0 && tpl.focusItem < tpl.itemCount)
        focus = WinWindowFromID(dialog, tpl.items[tpl.focusItem].id);
    const bool focusTaken =
        LONGFROMMR(sendMsg(dialog, WM_INITDLG, MPFROMHWND(focus), createParams)) != 0;
    if (!(w = findWindow(dialog)))
        return NULLHANDLE;
    if (frameItem.style & WS_VISIBLE)
        showWindow(*w, true);
    if (!focusTaken && focus) {
        if (QWidget* widget = realisedWidget(focus))
            widget->setFocus();
    }
    return findWindow(dialog) ? dialog : NULLHANDLE;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!findWindow(hwnd))
        return nullptr;
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_CHAR:
        return onChar(hwnd, mp1, mp2);
    case WM_COMMAND:
        dismiss(hwnd);
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    default:
        return frameProc(hwnd, msg, mp1, mp2);
    }
}

BOOL WinSetDlgItemText(HWND dlg, ULONG id, PCSZ text) {
    return WinSetWindowText(WinWindowFromID(dlg, id), text);
}

ULONG WinQueryDlgItemText(HWND dlg, ULONG id, LONG bufferSize, PSZ buffer) {
    return static_cast<ULONG>(WinQueryWindowText(WinWindowFromID(dlg, id), bufferSize, buffer));
}

MRESULT WinSendDlgItemMsg(HWND dlg, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return sendMsg(WinWindowFromID(dlg, id), msg, mp1, mp2);
}
