// The window table: creation and destruction, relations, z-order, text,
// window words and the enumeration of children.
#include "internal.h"

#include <QApplication>
#include <QScreen>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace pm {
namespace {

struct WindowClass {
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG words = 0;
    WidgetFactory factory = nullptr;
};

std::map<std::string, WindowClass>& classes() {
    static std::map<std::string, WindowClass> table;
    return table;
}

std::map<HWND, std::unique_ptr<Window>>& windows() {
    static std::map<HWND, std::unique_ptr<Window>> table;
    return table;
}

HWND nextHandle = 0x100;

struct Enumeration {
    std::vector<HWND> children;
    size_t next = 0;
};
std::map<HENUM, Enumeration> enumerations;
HENUM nextEnum = 1;

const char* kHwndProperty = "pmHwnd";

// The desktop and the object window are rows of their own, so that every
// window has a parent row.
Window& pseudoWindow(HWND hwnd) {
    auto& table = windows();
    auto it = table.find(hwnd);
    if (it == table.end()) {
        auto w = std::make_unique<Window>();
        w->hwnd = hwnd;
        w->style = hwnd == HWND_DESKTOP ? WS_VISIBLE : 0;
        it = table.emplace(hwnd, std::move(w)).first;
    }
    return *it->second;
}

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
        std::memcpy(&id, bytes + at, sizeof id);
        std::memcpy(&cb, bytes + at + sizeof(ULONG), sizeof cb);
        at += 2 * sizeof(ULONG);
        if (cb > end - at)
            break;
        out.push_back({id, std::vector<uint8_t>(bytes + at, bytes + at + cb)});
        at += cb;
    }
    return out;
}

void destroyTree(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w)
        return;
    sendMsg(hwnd, WM_DESTROY);
    w = findWindow(hwnd);
    if (!w)
        return;
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        destroyTree(child);
    w = findWindow(hwnd);
    if (!w)
        return;
    if (Window* parent = findWindow(w->parent))
        removeChild(*parent, hwnd);
    if (QWidget* widget = w->widget) {
        // The widget may be inside one of its own event handlers; it goes
        // once control is back in the loop.
        widget->setProperty(kHwndProperty, QVariant());
        widget->hide();
        widget->deleteLater();
    }
    windows().erase(hwnd);
}

} // namespace

Window* findWindow(HWND hwnd) {
    auto& table = windows();
    auto it = table.find(hwnd);
    return it == table.end() ? nullptr : it->second.get();
}

HWND hwndOfWidget(const QWidget* widget) {
    if (!widget)
        return NULLHANDLE;
    const QVariant v = widget->property(kHwndProperty);
    return v.isValid() ? v.value<HWND>() : NULLHANDLE;
}

Window* windowOfWidget(const QWidget* widget) {
    return findWindow(hwndOfWidget(widget));
}

bool isTopLevel(const Window& w) {
    return w.parent == HWND_DESKTOP || w.parent == HWND_OBJECT;
}

void insertChild(Window& parent, Window& child, HWND insertBehind) {
    auto& list = parent.children;
    if (insertBehind == HWND_BOTTOM) {
        list.push_back(child.hwnd);
        if (child.widget)
            child.widget->lower();
        return;
    }
    auto behind = std::find(list.begin(), list.end(), insertBehind);
    Window* sibling = behind == list.end() ? nullptr : findWindow(insertBehind);
    if (!sibling) {
        list.insert(list.begin(), child.hwnd);
        if (child.widget)
            child.widget->raise();
        return;
    }
    list.insert(behind + 1, child.hwnd);
    if (child.widget && sibling->widget)
        child.widget->stackUnder(sibling->widget);
}

void removeChild(Window& parent, HWND child) {
    auto& list = parent.children;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
}

void registerClass(PCSZ name, PFNWP proc, ULONG style, ULONG words, WidgetFactory factory) {
    classes()[name] = WindowClass{proc, style, words, factory};
}

void registerPredefinedClasses() {
    pseudoWindow(HWND_DESKTOP);
    pseudoWindow(HWND_OBJECT);
    registerClass(WC_FRAME, frameProc, 0, 0, createFrameWidget);
    registerClass(WC_STATIC, staticProc, 0, 0, createStaticWidget);
    registerClass(WC_ENTRYFIELD, entryFieldProc, 0, 0, createEntryFieldWidget);
    registerClass(WC_BUTTON, buttonProc, 0, 0, createButtonWidget);
    registerClass(WC_MLE, mleProc, 0, 0, createMleWidget);
    registerClass(WC_NOTEBOOK, notebookProc, 0, 0, createNotebookWidget);
}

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
    ensureApplication();
    if (!className)
        return NULLHANDLE;
    auto cls = classes().find(className);
    Window* parent = findWindow(parentHwnd);
    if (cls == classes().end() || !parent)
        return NULLHANDLE;

    auto owned = std::make_unique<Window>();
    Window& w = *owned;
    w.hwnd = nextHandle++;
    w.className = className;
    w.proc = cls->second.proc;
    w.parent = parentHwnd;
    w.owner = findWindow(owner) ? owner : NULLHANDLE;
    w.id = id;
    w.style = style & ~WS_VISIBLE;
    w.text = text ? text : "";
    w.x = x;
    w.y = y;
    w.cx = cx;
    w.cy = cy;
    w.words.assign((cls->second.words + 3) / 4, 0);
    for (const auto& pp : presParams)
        w.presParams[pp.id] = pp.value;
    windows().emplace(w.hwnd, std::move(owned));

    QWidget* parentWidget = parentHwnd == HWND_DESKTOP || parentHwnd == HWND_OBJECT
                                ? nullptr
                                : static_cast<QWidget*>(parent->widget);
    WidgetFactory factory = cls->second.factory ? cls->second.factory : createPlainWidget;
    w.widget = factory(w, parentWidget);
    w.widget->setProperty(kHwndProperty, QVariant::fromValue(w.hwnd));
    w.widget->hide();
    insertChild(*parent, w, insertBehind);
    placeWidget(w);
    applyPresParams(w);

    const HWND hwnd = w.hwnd;
    CREATESTRUCT create{nullptr, ctlData, id,    insertBehind, owner,     cy,        cx,
                        y,       x,       style, text,         className, parentHwnd};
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
BOOL WinRegisterClass(HAB, PCSZ className, PFNWP proc, ULONG classStyle, ULONG windowWords) {
    if (!className || !*className || className[0] == '#' || !proc)
        return FALSE;
    registerClass(className, proc, classStyle, windowWords, nullptr);
    return TRUE;
}

HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND insertBehind, ULONG id, PVOID ctlData,
                     PVOID presParams) {
    return createWindow(parent, className, text, style, x, y, cx, cy, owner, insertBehind, id,
                        ctlData, parsePresParams(presParams));
}

BOOL WinDestroyWindow(HWND hwnd) {
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT || !findWindow(hwnd))
        return FALSE;
    destroyTree(hwnd);
    return TRUE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP proc) {
    Window* w = findWindow(hwnd);
    if (!w || !proc || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return nullptr;
    const PFNWP previous = w->proc;
    w->proc = proc;
    return previous;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
    return hwnd != HWND_DESKTOP && hwnd != HWND_OBJECT && findWindow(hwnd) ? TRUE : FALSE;
}

HWND WinQueryWindow(HWND hwnd, LONG relation) {
    Window* w = findWindow(hwnd);
    if (!w)
        return NULLHANDLE;
    auto sibling = [&](int step) -> HWND {
        Window* parent = findWindow(w->parent);
        if (!parent)
            return NULLHANDLE;
        auto& list = parent->children;
        auto it = std::find(list.begin(), list.end(), hwnd);
        if (it == list.end())
            return NULLHANDLE;
        const auto index = (it - list.begin()) + step;
        return index >= 0 && index < static_cast<long>(list.size()) ? list[size_t(index)]
                                                                    : NULLHANDLE;
    };
    switch (relation) {
    case QW_NEXT:
        return sibling(1);
    case QW_PREV:
        return sibling(-1);
    case QW_TOP:
        return w->children.empty() ? NULLHANDLE : w->children.front();
    case QW_BOTTOM:
        return w->children.empty() ? NULLHANDLE : w->children.back();
    case QW_OWNER:
        return w->owner;
    case QW_PARENT:
        return w->parent;
    case QW_FRAMEHWND:
        for (Window* f = w; f; f = findWindow(f->parent)) {
            if (f->className == WC_FRAME)
                return f->hwnd;
        }
        return NULLHANDLE;
    default:
        return NULLHANDLE;
    }
}

HWND WinWindowFromID(HWND parent, ULONG id) {
    Window* w = findWindow(parent);
    if (!w)
        return NULLHANDLE;
    for (HWND child : w->children) {
        Window* c = findWindow(child);
        if (c && c->id == id)
            return child;
    }
    return NULLHANDLE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ text) {
    Window* w = findWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return FALSE;
    w->text = text ? text : "";
    sendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(w->text.c_str()));
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer) {
    Window* w = findWindow(hwnd);
    if (!w || !buffer || bufferSize <= 0)
        return 0;
    const size_t n = std::min(w->text.size(), size_t(bufferSize - 1));
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = '\0';
    return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? static_cast<LONG>(w->text.size()) : 0;
}

LONG WinQueryClassName(HWND hwnd, LONG bufferSize, PSZ buffer) {
    Window* w = findWindow(hwnd);
    if (!w || !buffer || bufferSize <= 0 || w->className.empty())
        return 0;
    const size_t n = std::min(w->className.size(), size_t(bufferSize - 1));
    std::memcpy(buffer, w->className.data(), n);
    buffer[n] = '\0';
    return static_cast<LONG>(n);
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    if (index == QWL_STYLE)
        return w->style;
    if (index >= 0 && size_t(index / 4) < w->words.size() && index % 4 == 0)
        return w->words[size_t(index / 4)];
    return 0;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG value) {
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    if (index == QWL_STYLE) {
        w->style = value;
        return TRUE;
    }
    if (index >= 0 && size_t(index / 4) < w->words.size() && index % 4 == 0) {
        w->words[size_t(index / 4)] = value;
        return TRUE;
    }
    return FALSE;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = findWindow(hwnd);
    if (!w || index != QWS_ID)
        return 0;
    return static_cast<USHORT>(w->id);
}

HENUM WinBeginEnumWindows(HWND parent) {
    Window* w = findWindow(parent);
    if (!w)
        return NULLHANDLE;
    const HENUM henum = nextEnum++;
    enumerations[henum] = Enumeration{w->children, 0};
    return henum;
}

HWND WinGetNextWindow(HENUM henum) {
    auto it = enumerations.find(henum);
    if (it == enumerations.end())
        return NULLHANDLE;
    Enumeration& e = it->second;
    while (e.next < e.children.size()) {
        const HWND hwnd = e.children[e.next++];
        if (findWindow(hwnd))
            return hwnd;
    }
    return NULLHANDLE;
}

BOOL WinEndEnumWindows(HENUM henum) {
    return enumerations.erase(henum) ? TRUE : FALSE;
}
