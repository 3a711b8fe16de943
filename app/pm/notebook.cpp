// The notebook control (WC_NOTEBOOK). Its record keeps the book (pages,
// tabs, status lines, page windows, tab size, colours, the top page), and
// this window procedure answers every BKM_ message from it, whether or not
// the notebook has a widget. The widget, the NotebookView, is made when the
// notebook first comes on the screen; it paints the book and turns the
// user's input into BKM_TURNTOPAGE. Page windows are windows of ours: the
// page on top stands in the page area and is visible, the others are
// hidden; a page's widget, with its items, is made when the page first
// comes on top of the shown notebook.
#include "controls.h"
#include "cp437.h"
#include "geometry.h"
#include "notebook/notebook_accessible.h"
#include "notebook/notebook_view.h"
#include "presparam.h"
#include "queue.h"
#include "realise.h"

#include <QAccessible>

#include <algorithm>
#include <cstring>

namespace pm {
namespace {

void placePages(Window& w);
bool focusFirstItem(HWND page);

// The book and what the view asks of the window, shared with the view.
class BookWindow : public NotebookWindow {
  public:
    explicit BookWindow(HWND hwnd) : hwnd_(hwnd) {}
    void turnTo(quint32 page) override {
        sendMsg(hwnd_, BKM_TURNTOPAGE, MPFROMLONG(page), nullptr);
    }
    void layOutPages() override {
        if (Window* w = findWindow(hwnd_))
            placePages(*w);
    }
    bool focusTopPage() override {
        const notebook::Page* page = book.find(book.top);
        return page && focusFirstItem(page->window);
    }

  private:
    HWND hwnd_;
};

struct NotebookState : ControlState {
    explicit NotebookState(HWND hwnd) : window(std::make_shared<BookWindow>(hwnd)) {}
    std::shared_ptr<BookWindow> window;
    notebook::Book& book() { return window->book; }
    bool realisesChildren() const override { return true; }
};

NotebookState& stateOfBook(Window& w) {
    return *static_cast<NotebookState*>(w.state.get());
}

notebook::Book& bookOf(Window& w) {
    return stateOfBook(w).book();
}

NotebookView* viewOf(Window& w) {
    return static_cast<NotebookView*>(static_cast<QWidget*>(w.widget));
}

// Where the parts stand: as the view draws them, or, before it is made, for
// the record's size and font.
notebook::Geometry geometryOf(Window& w) {
    if (NotebookView* view = viewOf(w))
        return view->geometry();
    return notebook::layOut(bookOf(w), QSize(int(w.cx), int(w.cy)), windowFont(w.hwnd));
}

notebook::Order orderOf(USHORT order) {
    switch (order) {
    case BKA_FIRST:
        return notebook::Order::First;
    case BKA_NEXT:
        return notebook::Order::Next;
    case BKA_PREV:
        return notebook::Order::Prev;
    default:
        return notebook::Order::Last;
    }
}

void notifyPageSelected(HWND hwnd, quint32 previous, quint32 current) {
    Window* w = findWindow(hwnd);
    if (!w || !w->owner)
        return;
    PAGESELECTNOTIFY notify{hwnd, previous, current};
    sendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(static_cast<USHORT>(w->id), BKN_PAGESELECTED),
            &notify);
}

void hidePageWindow(Window& page) {
    page.style &= ~WS_VISIBLE;
    if (page.widget)
        page.widget->hide();
}

// The page on top of a shown notebook gets its widget, with its visible
// items, under the view; a widget made under another parent keeps its font
// and colours there.
void showPageWidget(NotebookView* view, Window& page, const QRect& area) {
    const HWND hwnd = page.hwnd;
    QWidget* widget = realiseTree(page);
    Window* p = findWindow(hwnd);
    if (!widget || !p)
        return;
    if (widget->parentWidget() != view) {
        holdLook(widget);
        widget->setParent(view);
        widget->setGeometry(area);
        syncFromWidget(*p);
    }
    widget->show();
}

// A page window on top stands in the page area and is visible; the others
// are hidden.
void placePages(Window& w) {
    const HWND hwnd = w.hwnd;
    const notebook::Geometry g = geometryOf(w);
    const QRect area = g.pageArea;
    const std::vector<notebook::Page> pages = bookOf(w).pages;
    const quint32 top = bookOf(w).top;
    for (const notebook::Page& page : pages) {
        Window* p = findWindow(page.window);
        if (!p)
            continue;
        if (page.id != top) {
            hidePageWindow(*p);
            continue;
        }
        p->style |= WS_VISIBLE;
        if (p->parent == hwnd && !setWindowRect(*p, area.x(), LONG(w.cy) - area.y() - area.height(),
                                                area.width(), area.height(), SWP_MOVE | SWP_SIZE))
            continue;
        Window* book = findWindow(hwnd);
        if (!book || !(p = findWindow(page.window)))
            return;
        NotebookView* view = viewOf(*book);
        if (view && view->isVisible())
            showPageWidget(view, *p, area);
        else if (p->widget && p->widget->parentWidget() != view)
            p->widget->hide();
    }
}

// The page's first item with WS_TABSTOP that takes the focus, or else its
// first item that takes it from the mouse, takes the focus.
bool focusFirstItem(HWND page) {
    const Window* p = findWindow(page);
    if (!p)
        return false;
    QWidget* first = nullptr;
    for (HWND child : p->children) {
        const Window* item = findWindow(child);
        QWidget* widget = item ? static_cast<QWidget*>(item->widget) : nullptr;
        if (!widget || !widget->isVisible() || !widget->isEnabled() ||
            widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (item->style & WS_TABSTOP) {
            first = widget;
            break;
        }
        if (!first)
            first = widget;
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
    return first != nullptr;
}

// After the top page changed: the tab column shows its tab, the page
// windows take their places, the view paints, the owner hears of it.
void afterTurn(Window& w, quint32 previous) {
    const HWND hwnd = w.hwnd;
    const quint32 top = bookOf(w).top;
    notebook::scrollTabsToTop(bookOf(w), geometryOf(w));
    placePages(w);
    Window* book = findWindow(hwnd);
    if (!book)
        return;
    if (NotebookView* view = viewOf(*book))
        view->topChanged();
    notifyPageSelected(hwnd, previous, top);
}

// The book changed without another top page.
void afterChange(Window& w) {
    notebook::scrollTabsToTop(bookOf(w), geometryOf(w));
    if (NotebookView* view = viewOf(w))
        view->update();
}

QWidget* createNotebookWidget(Window& w, QWidget* parent) {
    return new NotebookView(stateOfBook(w).window, parent);
}

MRESULT onInsertPage(Window& w, MPARAM mp1, MPARAM mp2) {
    const USHORT style = SHORT1FROMMP(mp2);
    const USHORT order = SHORT2FROMMP(mp2);
    notebook::Book& book = bookOf(w);
    const quint32 previous = book.top;
    const quint32 id =
        book.insert(orderOf(order), LONGFROMMP(mp1), (style & BKA_MAJOR) != 0,
                    (style & BKA_MINOR) && !(style & BKA_MAJOR), (style & BKA_STATUSTEXTON) != 0);
    if (id && book.top != previous)
        afterTurn(w, previous);
    else if (id)
        afterChange(w);
    return MRFROMLONG(id);
}

MRESULT onDeletePage(Window& w, MPARAM mp1) {
    notebook::Book& book = bookOf(w);
    const quint32 page = LONGFROMMP(mp1);
    const notebook::Page* doomed = book.find(page);
    if (!doomed)
        return MRFROMLONG(FALSE);
    const HWND pageWindow = doomed->window;
    const quint32 previous = book.top;
    book.remove(page);
    if (Window* p = findWindow(pageWindow))
        hidePageWindow(*p);
    if (book.top != previous)
        afterTurn(w, previous);
    else
        afterChange(w);
    return MRFROMLONG(TRUE);
}

// From the page in mp1, or the first, to the end, or up to (not counting)
// the next page with the tab that mp2 names.
MRESULT onQueryPageCount(Window& w, MPARAM mp1, MPARAM mp2) {
    const notebook::Book& book = bookOf(w);
    const quint32 start = LONGFROMMP(mp1);
    const int from = start == 0 ? 0 : book.indexOf(start);
    if (from < 0)
        return MRFROMLONG(static_cast<ULONG>(BOOKERR_INVALID_PARAMETERS));
    const USHORT end = SHORT1FROMMP(mp2);
    auto endsCount = [&](const notebook::Page& page) {
        return (end == BKA_MAJOR && page.major) || (end == BKA_MINOR && page.minor);
    };
    int to = from + 1;
    while (to < book.count() && !endsCount(book.pages[to]))
        ++to;
    return MRFROMLONG(static_cast<ULONG>(std::min(to, book.count()) - from));
}

// One window belongs to one page; a window it replaces is hidden.
MRESULT onSetPageWindow(Window& w, MPARAM mp1, MPARAM mp2) {
    notebook::Book& book = bookOf(w);
    notebook::Page* page = book.find(LONGFROMMP(mp1));
    if (!page)
        return MRFROMLONG(FALSE);
    Window* pageWindow = findWindow(HWNDFROMMP(mp2));
    const HWND window = pageWindow ? pageWindow->hwnd : NULLHANDLE;
    const HWND previous = page->window;
    for (notebook::Page& other : book.pages)
        if (window && other.window == window)
            other.window = 0;
    page->window = window;
    if (Window* p = previous != window ? findWindow(previous) : nullptr)
        hidePageWindow(*p);
    placePages(w);
    return MRFROMLONG(TRUE);
}

MRESULT onQueryPageWindow(Window& w, MPARAM mp1) {
    const notebook::Page* page = bookOf(w).find(LONGFROMMP(mp1));
    return MRFROMLONG(page && findWindow(page->window) ? page->window : NULLHANDLE);
}

MRESULT copyText(const QString& text, MPARAM mp2) {
    const std::string bytes = toCp437(text);
    auto* buffer = static_cast<BOOKTEXT*>(PVOIDFROMMP(mp2));
    if (buffer && buffer->pString && buffer->textLen > 0) {
        const size_t n = std::min<size_t>(bytes.size(), buffer->textLen - 1);
        std::memcpy(buffer->pString, bytes.data(), n);
        buffer->pString[n] = '\0';
    }
    return MRFROMLONG(static_cast<ULONG>(bytes.size()));
}

MRESULT onSetText(Window& w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    notebook::Page* page = bookOf(w).find(LONGFROMMP(mp1));
    if (!page)
        return MRFROMLONG(FALSE);
    const QString text = mp2 ? fromCp437(static_cast<const char*>(mp2)) : QString();
    (msg == BKM_SETTABTEXT ? page->tab : page->status) = text;
    if (NotebookView* view = viewOf(w))
        view->pageChanged(page->id);
    return MRFROMLONG(TRUE);
}

MRESULT onQueryText(Window& w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const notebook::Page* page = bookOf(w).find(LONGFROMMP(mp1));
    const QString text = !page ? QString() : msg == BKM_QUERYTABTEXT ? page->tab : page->status;
    return copyText(text, mp2);
}

MRESULT onQueryPageId(Window& w, MPARAM mp1, MPARAM mp2) {
    const notebook::Book& book = bookOf(w);
    if (book.count() == 0)
        return MRFROMLONG(0);
    const int at = book.indexOf(LONGFROMMP(mp1));
    switch (SHORT1FROMMP(mp2)) {
    case BKA_FIRST:
        return MRFROMLONG(book.pages.front().id);
    case BKA_LAST:
        return MRFROMLONG(book.pages.back().id);
    case BKA_TOP:
        return MRFROMLONG(book.top);
    case BKA_NEXT:
        return MRFROMLONG(at >= 0 && at + 1 < book.count() ? book.pages[at + 1].id : 0);
    case BKA_PREV:
        return MRFROMLONG(at > 0 ? book.pages[at - 1].id : 0);
    default:
        return MRFROMLONG(0);
    }
}

MRESULT onQueryPageStyle(Window& w, MPARAM mp1) {
    const notebook::Page* page = bookOf(w).find(LONGFROMMP(mp1));
    if (!page)
        return MRFROMLONG(0);
    USHORT style = page->major ? BKA_MAJOR : 0;
    if (page->minor)
        style |= BKA_MINOR;
    if (page->statusTextOn)
        style |= BKA_STATUSTEXTON;
    return MRFROMSHORT(style);
}

MRESULT onTurnToPage(Window& w, MPARAM mp1) {
    notebook::Book& book = bookOf(w);
    const quint32 previous = book.top;
    if (!book.turnTo(LONGFROMMP(mp1)))
        return MRFROMLONG(FALSE);
    if (book.top != previous)
        afterTurn(w, previous);
    return MRFROMLONG(TRUE);
}

// The colour a BKM_SETNOTEBOOKCOLORS kind names, or null for another kind.
QColor* colourOf(notebook::Book& book, ULONG kind) {
    switch (kind) {
    case BKA_BACKGROUNDPAGECOLORINDEX:
    case BKA_BACKGROUNDPAGECOLOR:
        return &book.pageBackground;
    case BKA_BACKGROUNDMAJORCOLORINDEX:
    case BKA_BACKGROUNDMAJORCOLOR:
        return &book.tabBackground;
    case BKA_FOREGROUNDMAJORCOLORINDEX:
    case BKA_FOREGROUNDMAJORCOLOR:
        return &book.tabForeground;
    default:
        return nullptr;
    }
}

MRESULT onSetColours(Window& w, MPARAM mp1, MPARAM mp2) {
    const ULONG kind = LONGFROMMP(mp2);
    const bool isIndex = kind == BKA_BACKGROUNDPAGECOLORINDEX ||
                         kind == BKA_BACKGROUNDMAJORCOLORINDEX ||
                         kind == BKA_FOREGROUNDMAJORCOLORINDEX;
    const QColor colour = isIndex ? colourFromIndex(static_cast<LONG>(LONGFROMMP(mp1)))
                                  : colourFromRgb(LONGFROMMP(mp1));
    QColor* target = colourOf(bookOf(w), kind);
    if (!target || !colour.isValid())
        return MRFROMLONG(FALSE);
    *target = colour;
    if (NotebookView* view = viewOf(w))
        view->update();
    return MRFROMLONG(TRUE);
}

MRESULT onSetDimensions(Window& w, MPARAM mp1, MPARAM mp2) {
    if (SHORT1FROMMP(mp2) != BKA_MAJORTAB)
        return MRFROMLONG(FALSE);
    bookOf(w).tabSize = QSize(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)).expandedTo(QSize(1, 1));
    afterChange(w);
    placePages(w);
    return MRFROMLONG(TRUE);
}

MRESULT onQueryDimensions(Window& w, MPARAM mp2) {
    if (SHORT1FROMMP(mp2) != BKA_MAJORTAB)
        return MRFROMLONG(0);
    const QSize size = geometryOf(w).tab;
    return MRFROM2SHORT(static_cast<USHORT>(size.width()), static_cast<USHORT>(size.height()));
}

MRESULT notebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (msg == WM_CREATE) {
        w->state = std::make_unique<NotebookState>(hwnd);
        return nullptr;
    }
    if (!stateOf<NotebookState>(*w))
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
        afterChange(*w);
        placePages(*w);
        break;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_WANTENTER | DLGC_WANTESCAPE | DLGC_WANTARROWS | DLGC_WANTTAB);
    case BKM_INSERTPAGE:
        return onInsertPage(*w, mp1, mp2);
    case BKM_DELETEPAGE:
        return onDeletePage(*w, mp1);
    case BKM_SETPAGEWINDOWHWND:
        return onSetPageWindow(*w, mp1, mp2);
    case BKM_QUERYPAGEWINDOWHWND:
        return onQueryPageWindow(*w, mp1);
    case BKM_SETSTATUSLINETEXT:
    case BKM_SETTABTEXT:
        return onSetText(*w, msg, mp1, mp2);
    case BKM_QUERYSTATUSLINETEXT:
    case BKM_QUERYTABTEXT:
        return onQueryText(*w, msg, mp1, mp2);
    case BKM_SETDIMENSIONS:
        return onSetDimensions(*w, mp1, mp2);
    case BKM_QUERYDIMENSIONS:
        return onQueryDimensions(*w, mp2);
    case BKM_TURNTOPAGE:
        return onTurnToPage(*w, mp1);
    case BKM_QUERYPAGECOUNT:
        return onQueryPageCount(*w, mp1, mp2);
    case BKM_QUERYPAGEID:
        return onQueryPageId(*w, mp1, mp2);
    case BKM_QUERYPAGESTYLE:
        return onQueryPageStyle(*w, mp1);
    case BKM_SETNOTEBOOKCOLORS:
        return onSetColours(*w, mp1, mp2);
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

void registerNotebookClass() {
    registerClass(WC_NOTEBOOK, notebookProc, 0, createNotebookWidget);
    static const bool accessible = [] {
        QAccessible::installFactory(&NotebookAccessible::factory);
        return true;
    }();
    Q_UNUSED(accessible);
}

} // namespace pm
