// Creation and destruction of windows, their texts and procedures.
#include "window.h"

#include "geometry.h"
#include "queue.h"
#include "realise.h"

#include <cstring>

namespace pm {
namespace {

// The block is a ULONG byte count followed by entries of id, length and value. With a four-byte
// ULONG, a count of 12 puts end at 16: the entry's header is read at 4 and its four value bytes at
// 12. A null block gives an empty list.
std::vector<PresParamValue> parsePresParams(const void* data) {
    std::vector<PresParamValue> out;
    if (!data)
        return out;
    const auto* bytes = static_cast<const uint8_t*>(data);
    ULONG total = 0;
    std::memcpy(&total, bytes, sizeof total);
    size_t at = sizeof(ULONG);
    const size_t end = sizeof(ULONG) + total;
    while (at + 2 * sizeof(ULONG) <= end) {
        ULONG id = 0, cb = 0;
        // Values may have odd lengths, so a later header can lie unaligned; memcpy reads it at any
        // offset.
        std::memcpy(&id, bytes + at, sizeof id);
        std::memcpy(&cb, bytes + at + sizeof(ULONG), sizeof cb);
        at += 2 * sizeof(ULONG);
        // The loop condition keeps at no greater than end, so the subtraction cannot wrap. An
        // entry longer than what remains ends the parse, and the entries before it are kept.
        if (cb > end - at)
            break;
        out.push_back({id, std::vector<uint8_t>(bytes + at, bytes + at + cb)});
        at += cb;
    }
    return out;
}

// Tells the window first, while its children still exist, then destroys them depth first and
// erases the record last. The handle is looked up again after each step that runs window
// procedures, since these may have destroyed the window already.
void destroyTree(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w)
        return;
    sendMsg(hwnd, WM_DESTROY);
    w = findWindow(hwnd);
    if (!w)
        return;
    // A copy, because each child takes itself out of its parent's list as it goes.
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        destroyTree(child);
    w = findWindow(hwnd);
    if (!w)
        return;
    if (Window* parent = findWindow(w->parent))
        removeChild(*parent, hwnd);
    dropWidget(*w);
    eraseWindow(hwnd);
}

} // namespace

// Gathers the handles under both roots before destroying any, as destruction changes the child
// lists. A handle that has gone meanwhile is passed over by destroyTree.
void destroyAllWindows() {
    std::vector<HWND> top;
    for (HWND root : {HWND_DESKTOP, HWND_OBJECT}) {
        if (Window* w = findWindow(root))
            top.insert(top.end(), w->children.begin(), w->children.end());
    }
    for (HWND hwnd : top)
        destroyTree(hwnd);
}

HWND createWindow(HWND parentHwnd, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                  LONG cy, HWND owner, HWND insertBehind, ULONG id, PVOID ctlData,
                  const std::vector<PresParamValue>& presParams) {
    if (!className)
        return NULLHANDLE;
    const WindowClass* cls = findClass(className);
    Window* parent = findWindow(parentHwnd);
    if (!cls || !parent)
        return NULLHANDLE;

    Window& w = addWindow();
    w.className = className;
    w.proc = cls->proc;
    w.parent = parentHwnd;
    w.owner = findWindow(owner) ? owner : NULLHANDLE;
    w.id = id;
    // The record starts hidden; WS_VISIBLE is acted on only after WM_CREATE and WM_SIZE, though
    // the procedure sees the full style in CREATESTRUCT.
    w.style = style & ~WS_VISIBLE;
    w.text = text ? text : "";
    w.x = x;
    w.y = y;
    w.cx = cx;
    w.cy = cy;
    for (const auto& pp : presParams)
        w.presParams[pp.id] = pp.value;
    insertChild(*parent, w.hwnd, insertBehind);

    // From here on the handle is used instead of w, as the messages below may destroy the window.
    const HWND hwnd = w.hwnd;
    CREATESTRUCT create{nullptr, ctlData, id,    insertBehind, owner,     cy,        cx,
                        y,       x,       style, text,         className, parentHwnd};
    // A nonzero answer refuses creation, and the window, already linked to its parent, is taken
    // down with any children it made.
    if (LONGFROMMR(sendMsg(hwnd, WM_CREATE, ctlData, &create)) != 0) {
        destroyTree(hwnd);
        return NULLHANDLE;
    }
    Window* created = findWindow(hwnd);
    if (!created)
        return NULLHANDLE;
    if (created->cx || created->cy)
        sendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0),
                MPFROM2SHORT(static_cast<USHORT>(created->cx), static_cast<USHORT>(created->cy)));
    created = findWindow(hwnd);
    if (created && (style & WS_VISIBLE))
        showWindow(*created, true);
    return hwnd;
}

} // namespace pm

using namespace pm;

// Names of the form "#n" belong to the predefined classes.
BOOL WinRegisterClass(HAB, PCSZ className, PFNWP proc, ULONG classStyle, ULONG) {
    if (!className || !*className || className[0] == '#' || !proc)
        return FALSE;
    registerClass(className, proc, classStyle, nullptr);
    return TRUE;
}

HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, ULONG id, PVOID ctlData,
                     PVOID presParams) {
    return createWindow(parent, className, text, style, x, y, cx, cy, owner, insertBehind, id,
                        ctlData, parsePresParams(presParams));
}

BOOL WinDestroyWindow(HWND hwnd) {
    if (isPseudoWindow(hwnd) || !findWindow(hwnd))
        return FALSE;
    destroyTree(hwnd);
    return TRUE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc) {
    Window* w = findWindow(hwnd);
    if (!w || !proc || isPseudoWindow(hwnd))
        return nullptr;
    const PFNWP previous = w->proc;
    w->proc = proc;
    return previous;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ text) {
    Window* w = findWindow(hwnd);
    if (!w || isPseudoWindow(hwnd))
        return FALSE;
    // Stored before the message goes out, so the procedure finds the new text in the record; null
    // counts as empty.
    w->text = text ? text : "";
    sendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(w->text.c_str()));
    return TRUE;
}
