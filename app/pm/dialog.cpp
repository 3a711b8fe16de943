// Dialogs built from the executable's templates. The dialog is a frame
// window whose window procedure is the dialog procedure; its items are
// created in template order, each below the one before. Positions and sizes
// in the template are dialog units: a quarter of the default dialog font's
// average character width across, an eighth of its height up.
#include "controls.h"
#include "geometry.h"
#include "presparam.h"
#include "queue.h"
#include "realise.h"
#include "toplevel.h"
#include "window.h"

#include <QLabel>

#include <cstring>

namespace pm {
namespace {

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

HWND defaultButton(const Window& dialog) {
    for (HWND child : dialog.children) {
        Window* c = findWindow(child);
        if (c && c->className == WC_BUTTON && (c->style & BS_DEFAULT))
            return child;
    }
    return NULLHANDLE;
}

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY))
        return MRFROMLONG(FALSE);
    const USHORT vkey = SHORT2FROMMP(mp2);
    if (vkey == VK_NEWLINE || vkey == VK_ENTER) {
        Window* w = findWindow(hwnd);
        const HWND button = w ? defaultButton(*w) : NULLHANDLE;
        if (button) {
            sendMsg(hwnd, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(findWindow(button)->id)),
                    MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        } else {
            sendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        }
        return MRFROMLONG(TRUE);
    }
    if (vkey == VK_ESC) {
        sendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return MRFROMLONG(TRUE);
    }
    return MRFROMLONG(FALSE);
}

bool isTextStatic(const Window& w) {
    return w.className == WC_STATIC && (w.style & 0x7F) == SS_TEXT &&
           w.text.find('&') == std::string::npos;
}

// The static text that labels a field: on the same line to its left, or
// else the nearest one above it.
Window* labelOf(const Window& dialog, const Window& field) {
    Window* best = nullptr;
    LONG bestDistance = 0;
    for (HWND child : dialog.children) {
        Window* s = findWindow(child);
        if (!s || !isTextStatic(*s))
            continue;
        const bool sameLine = s->y < field.y + field.cy && field.y < s->y + s->cy &&
                              s->x + s->cx <= field.x + field.cx / 2;
        const bool above =
            s->y >= field.y + field.cy && s->x < field.x + field.cx && field.x < s->x + s->cx;
        if (!sameLine && !above)
            continue;
        const LONG distance = sameLine ? field.x - s->x : 100000 + s->y - field.y;
        if (!best || distance < bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    return best;
}

// A screen reader names each entry field after its label; both need their
// widgets for that.
void labelFields(const Window& dialog) {
    for (HWND child : dialog.children) {
        Window* field = findWindow(child);
        if (!field || field->className != WC_ENTRYFIELD || !field->widget)
            continue;
        Window* label = labelOf(dialog, *field);
        if (auto* qlabel = label ? qobject_cast<QLabel*>(label->widget) : nullptr)
            qlabel->setBuddy(field->widget);
    }
}

// The frame's state, with what makes it a dialog.
void becomeDialog(Window& w) {
    auto dialog = std::make_unique<DialogState>();
    if (const FrameState* frame = stateOf<FrameState>(w))
        static_cast<FrameState&>(*dialog) = *frame;
    w.state = std::move(dialog);
}

} // namespace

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
    const RESOURCE* res = PmFindResource(resources, RT_DIALOG, dlgId);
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
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    default:
        return frameProc(hwnd, msg, mp1, mp2);
    }
}

// Nothing reads a dialog's result: a modeless dialog is only hidden.
BOOL WinDismissDlg(HWND hwnd, ULONG) {
    Window* w = findWindow(hwnd);
    if (!w || !stateOf<DialogState>(*w))
        return FALSE;
    showWindow(*w, false);
    return TRUE;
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
