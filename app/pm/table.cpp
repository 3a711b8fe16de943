// The window table: records and classes, relations, z-order, texts, the
// style word and the enumeration of children.
#include "table.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace pm {
namespace {

// Built on first use, so a call made while other static objects are still being set up finds the
// table ready.
std::map<std::string, WindowClass>& classes() {
    static std::map<std::string, WindowClass> table;
    return table;
}

// Looked up on nearly every call, among the several hundred records of a
// program's windows: hashed, not ordered; nothing walks it in order.
std::unordered_map<HWND, std::unique_ptr<Window>>& windows() {
    // Each record sits behind its own pointer: a rehash moves the pointers, not the windows, so
    // what findWindow returned holds until that handle is erased.
    static std::unordered_map<HWND, std::unique_ptr<Window>> table;
    return table;
}

constexpr HWND kFirstHandle = 0x100;
// Only counts up; an erased handle is not handed out again, so a stale one finds no record rather
// than a newer window.
HWND nextHandle = kFirstHandle;

struct Enumeration {
    std::vector<HWND> children;
    size_t next = 0;
};
std::map<HENUM, Enumeration> enumerations;
HENUM nextEnum = 1;

void addPseudoWindow(HWND hwnd) {
    auto w = std::make_unique<Window>();
    w->hwnd = hwnd;
    w->style = hwnd == HWND_DESKTOP ? WS_VISIBLE : 0;
    windows().emplace(hwnd, std::move(w));
}

// Cuts the text to fit and always terminates it; the count leaves out the terminator. "Close" into
// 4 bytes gives "Clo" and 3. Callers must rule out a bufferSize below 1, since 0 - 1 turns into a
// huge size_t and the limit is gone.
size_t copyOut(const std::string& text, LONG bufferSize, PSZ buffer) {
    const size_t n = std::min(text.size(), size_t(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

} // namespace

// Registering a name again overwrites its entry in place, so a pointer from findClass then shows
// the new values.
void registerClass(PCSZ name, PFNWP proc, ULONG style, WidgetFactory factory) {
    classes()[name] = WindowClass{proc, style, factory};
}

const WindowClass* findClass(const std::string& name) {
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : &it->second;
}

Window* findWindow(HWND hwnd) {
    auto& table = windows();
    auto it = table.find(hwnd);
    return it == table.end() ? nullptr : it->second.get();
}

Window& addWindow() {
    auto w = std::make_unique<Window>();
    w->hwnd = nextHandle++;
    // The key refers to the field inside the Window, which stays where it is while its owning
    // pointer moves into the table.
    return *windows().emplace(w->hwnd, std::move(w)).first->second;
}

// Drops the record and the control state it owns, but no handle from the parent's list; that is
// removeChild's work.
void eraseWindow(HWND hwnd) {
    windows().erase(hwnd);
}

// Adds only the rows that are missing, so calling it again changes nothing.
void resetTable() {
    if (!findWindow(HWND_DESKTOP))
        addPseudoWindow(HWND_DESKTOP);
    if (!findWindow(HWND_OBJECT))
        addPseudoWindow(HWND_OBJECT);
}

bool isTopLevel(const Window& w) {
    return w.parent == HWND_DESKTOP || w.parent == HWND_OBJECT;
}

bool isPseudoWindow(HWND hwnd) {
    return hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT;
}

// The child must not be in the list yet, or it would stand there twice. With children A, B,
// placing C behind A gives A, C, B.
void insertChild(Window& parent, HWND child, HWND insertBehind) {
    auto& list = parent.children;
    if (insertBehind == HWND_BOTTOM) {
        list.push_back(child);
        return;
    }
    auto behind = std::find(list.begin(), list.end(), insertBehind);
    // HWND_TOP is no sibling's handle, so it ends here, as does an unknown or erased sibling: the
    // child goes on top.
    if (behind == list.end() || !findWindow(insertBehind))
        list.insert(list.begin(), child);
    else
        list.insert(behind + 1, child);
}

void removeChild(Window& parent, HWND child) {
    auto& list = parent.children;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
}

} // namespace pm

using namespace pm;

BOOL WinIsWindow(HAB, HWND hwnd) {
    return !isPseudoWindow(hwnd) && findWindow(hwnd) ? TRUE : FALSE;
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
        // Signed, so a step of -1 from the topmost child gives -1 and fails the range test instead
        // of wrapping.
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
        // Starts at the window itself, so a frame answers with its own handle.
        for (Window* f = w; f; f = findWindow(f->parent)) {
            if (f->state && f->state->topLevel()) // a frame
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
    // Direct children only, topmost first: of two with the same id the upper one is found.
    for (HWND child : w->children) {
        Window* c = findWindow(child);
        if (c && c->id == id)
            return child;
    }
    return NULLHANDLE;
}

LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer) {
    Window* w = findWindow(hwnd);
    if (!w || !buffer || bufferSize <= 0)
        return 0;
    return static_cast<LONG>(copyOut(w->text, bufferSize, buffer));
}

LONG WinQueryWindowTextLength(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? static_cast<LONG>(w->text.size()) : 0;
}

LONG WinQueryClassName(HWND hwnd, LONG bufferSize, PSZ buffer) {
    Window* w = findWindow(hwnd);
    if (!w || !buffer || bufferSize <= 0 || w->className.empty())
        return 0;
    return static_cast<LONG>(copyOut(w->className, bufferSize, buffer));
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* w = findWindow(hwnd);
    return w && index == QWL_STYLE ? w->style : 0;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* w = findWindow(hwnd);
    if (!w || index != QWS_ID)
        return 0;
    // Keeps the low 16 bits: an id of 0x12345 comes back as 0x2345.
    return static_cast<USHORT>(w->id);
}

HENUM WinBeginEnumWindows(HWND parent) {
    Window* w = findWindow(parent);
    if (!w)
        return NULLHANDLE;
    const HENUM henum = nextEnum++;
    // A copy of the list, so changes to the z-order during the walk neither skip nor repeat a
    // child. It stays until WinEndEnumWindows.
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
        // A child destroyed since the copy was taken is passed over.
        if (findWindow(hwnd))
            return hwnd;
    }
    return NULLHANDLE;
}

BOOL WinEndEnumWindows(HENUM henum) {
    return enumerations.erase(henum) ? TRUE : FALSE;
}
