// The notebook control (WC_NOTEBOOK). The drawing and the input are the
// NotebookView's; this window procedure turns the BKM_ messages into calls
// on it. The view keeps the book (pages, tabs, status lines), so the
// notebook's widget is made with the window. Page windows are windows of
// ours: the view makes the widget of a page, with its items, only when the
// page first comes on top of the shown notebook. Until then the page's
// record answers; the notebook keeps it where the page area is while the
// page is on top, and hidden while it is not.
#include "controls.h"
#include "cp437.h"
#include "geometry.h"
#include "notebook/notebook_view.h"
#include "presparam.h"
#include "queue.h"
#include "realise.h"

#include <algorithm>
#include <cstring>

namespace pm {
namespace {

struct NotebookState : ControlState {
    // The view draws major tabs only; the pages inserted with BKA_MINOR are
    // kept here for the page count.
    QList<quint32> minorPages;
    bool realisesChildren() const override { return true; }
    void realised(Window& w) override;
};

NotebookView* viewOf(Window& w) {
    return static_cast<NotebookView*>(static_cast<QWidget*>(w.widget));
}

NotebookView::Order orderOf(USHORT order) {
    switch (order) {
    case BKA_FIRST:
        return NotebookView::Order::First;
    case BKA_NEXT:
        return NotebookView::Order::Next;
    case BKA_PREV:
        return NotebookView::Order::Prev;
    default:
        return NotebookView::Order::Last;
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

// A page window on top stands in the page area and is visible; the others
// are hidden. Their widgets, where made, follow the view by themselves.
void placePages(Window& book) {
    NotebookView* view = viewOf(book);
    const QRect area = view->pageRect();
    for (quint32 page : view->pageIds()) {
        Window* p = findWindow(view->pageWindow(page));
        if (!p)
            continue;
        const bool top = page == view->topPage();
        if (!p->widget) {
            if (top)
                p->style |= WS_VISIBLE;
            else
                p->style &= ~WS_VISIBLE;
        }
        if (top && p->parent == book.hwnd && !area.isEmpty())
            setWindowRect(*p, area.x(), LONG(book.cy) - area.y() - area.height(), area.width(),
                          area.height(), SWP_MOVE | SWP_SIZE);
    }
}

void hidePageWindow(HWND hwnd) {
    Window* p = findWindow(hwnd);
    if (p && !p->widget)
        p->style &= ~WS_VISIBLE;
}

// The view asks for the widget of the page it turns to: the page window is
// realised with its visible items, under the view.
QWidget* realisePage(NotebookView* view, HWND hwnd) {
    Window* page = findWindow(hwnd);
    if (!page)
        return nullptr;
    QWidget* widget = realiseTree(*page);
    if (widget && widget->parentWidget() != view)
        holdLook(widget);
    return widget;
}

void NotebookState::realised(Window& w) {
    const HWND hwnd = w.hwnd;
    NotebookView* view = viewOf(w);
    view->setPageFactory([view](quint32 page) { return realisePage(view, page); });
    QObject::connect(view, &NotebookView::pageSelected, view,
                     [hwnd](quint32 previous, quint32 current) {
                         if (Window* book = findWindow(hwnd))
                             placePages(*book);
                         notifyPageSelected(hwnd, previous, current);
                     });
}

QWidget* createNotebookWidget(Window&, QWidget* parent) {
    return new NotebookView(parent);
}

// The view holds the book, so the widget is needed from the start.
MRESULT onCreate(Window& w) {
    w.state = std::make_unique<NotebookState>();
    realise(w);
    return nullptr;
}

NotebookState& bookOf(Window& w) {
    return *static_cast<NotebookState*>(w.state.get());
}

MRESULT onInsertPage(Window& w, MPARAM mp1, MPARAM mp2) {
    const USHORT style = SHORT1FROMMP(mp2);
    const USHORT order = SHORT2FROMMP(mp2);
    const quint32 id = viewOf(w)->insertPage(
        orderOf(order), LONGFROMMP(mp1), (style & BKA_MAJOR) != 0, (style & BKA_STATUSTEXTON) != 0);
    if (id && (style & BKA_MINOR) && !(style & BKA_MAJOR))
        bookOf(w).minorPages.append(id);
    return MRFROMLONG(id);
}

MRESULT onDeletePage(Window& w, MPARAM mp1) {
    const quint32 page = LONGFROMMP(mp1);
    const HWND pageWindow = viewOf(w)->pageWindow(page);
    if (!viewOf(w)->deletePage(page))
        return MRFROMLONG(FALSE);
    hidePageWindow(pageWindow);
    bookOf(w).minorPages.removeAll(page);
    return MRFROMLONG(TRUE);
}

// From the page in mp1, or the first, to the end, or up to (not counting)
// the next page with the tab that mp2 names.
MRESULT onQueryPageCount(Window& w, MPARAM mp1, MPARAM mp2) {
    NotebookView* view = viewOf(w);
    const QList<quint32> ids = view->pageIds();
    const quint32 start = LONGFROMMP(mp1);
    const qsizetype from = start == 0 ? 0 : ids.indexOf(start);
    if (from < 0)
        return MRFROMLONG(static_cast<ULONG>(BOOKERR_INVALID_PARAMETERS));
    const USHORT end = SHORT1FROMMP(mp2);
    auto endsCount = [&](quint32 page) {
        if (end == BKA_MAJOR)
            return view->isMajor(page);
        if (end == BKA_MINOR)
            return bookOf(w).minorPages.contains(page);
        return false;
    };
    qsizetype to = from + 1;
    while (to < ids.size() && !endsCount(ids[to]))
        ++to;
    return MRFROMLONG(static_cast<ULONG>(std::min(to, ids.size()) - from));
}

// A page window made elsewhere keeps its font and colours under the view.
MRESULT onSetPageWindow(Window& w, MPARAM mp1, MPARAM mp2) {
    NotebookView* view = viewOf(w);
    const ULONG page = LONGFROMMP(mp1);
    Window* pageWindow = findWindow(HWNDFROMMP(mp2));
    if (!view->pageIds().contains(page))
        return MRFROMLONG(FALSE);
    const HWND previous = view->pageWindow(page);
    QWidget* widget = pageWindow ? static_cast<QWidget*>(pageWindow->widget) : nullptr;
    if (widget && widget->parentWidget() != view)
        holdLook(widget);
    view->setPageWidget(page, widget);
    view->setPageWindow(page, pageWindow ? pageWindow->hwnd : NULLHANDLE);
    if (previous && previous != view->pageWindow(page))
        hidePageWindow(previous);
    if (pageWindow && pageWindow->widget)
        syncFromWidget(*pageWindow);
    if (Window* book = findWindow(w.hwnd))
        placePages(*book);
    return MRFROMLONG(TRUE);
}

MRESULT onQueryPageWindow(Window& w, MPARAM mp1) {
    const HWND page = viewOf(w)->pageWindow(LONGFROMMP(mp1));
    return MRFROMLONG(findWindow(page) ? page : NULLHANDLE);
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

MRESULT onQueryPageId(Window& w, MPARAM mp1, MPARAM mp2) {
    NotebookView* view = viewOf(w);
    const QList<quint32> ids = view->pageIds();
    if (ids.isEmpty())
        return MRFROMLONG(0);
    const qsizetype at = ids.indexOf(LONGFROMMP(mp1));
    switch (SHORT1FROMMP(mp2)) {
    case BKA_FIRST:
        return MRFROMLONG(ids.first());
    case BKA_LAST:
        return MRFROMLONG(ids.last());
    case BKA_TOP:
        return MRFROMLONG(view->topPage());
    case BKA_NEXT:
        return MRFROMLONG(at >= 0 && at + 1 < ids.size() ? ids[at + 1] : 0);
    case BKA_PREV:
        return MRFROMLONG(at > 0 ? ids[at - 1] : 0);
    default:
        return MRFROMLONG(0);
    }
}

MRESULT onQueryPageStyle(Window& w, MPARAM mp1) {
    NotebookView* view = viewOf(w);
    const quint32 page = LONGFROMMP(mp1);
    if (!view->pageIds().contains(page))
        return MRFROMLONG(0);
    USHORT style = view->isMajor(page) ? BKA_MAJOR : 0;
    if (view->statusTextOn(page))
        style |= BKA_STATUSTEXTON;
    return MRFROMSHORT(style);
}

QColor notebookColour(MPARAM mp1, bool isIndex) {
    return isIndex ? colourFromIndex(static_cast<LONG>(LONGFROMMP(mp1)))
                   : colourFromRgb(LONGFROMMP(mp1));
}

MRESULT onSetColours(Window& w, MPARAM mp1, MPARAM mp2) {
    NotebookView* view = viewOf(w);
    const ULONG kind = LONGFROMMP(mp2);
    const bool isIndex =
        kind == BKA_BACKGROUNDPAGECOLORINDEX || kind == BKA_BACKGROUNDMAJORCOLORINDEX ||
        kind == BKA_BACKGROUNDMINORCOLORINDEX || kind == BKA_FOREGROUNDMAJORCOLORINDEX ||
        kind == BKA_FOREGROUNDMINORCOLORINDEX;
    const QColor colour = notebookColour(mp1, isIndex);
    if (!colour.isValid())
        return MRFROMLONG(FALSE);
    switch (kind) {
    case BKA_BACKGROUNDPAGECOLORINDEX:
    case BKA_BACKGROUNDPAGECOLOR:
        view->setPageBackground(colour);
        return MRFROMLONG(TRUE);
    case BKA_BACKGROUNDMAJORCOLORINDEX:
    case BKA_BACKGROUNDMAJORCOLOR:
        view->setMajorTabBackground(colour);
        return MRFROMLONG(TRUE);
    case BKA_FOREGROUNDMAJORCOLORINDEX:
    case BKA_FOREGROUNDMAJORCOLOR:
        view->setMajorTabForeground(colour);
        return MRFROMLONG(TRUE);
    default:
        return MRFROMLONG(FALSE);
    }
}

MRESULT onSetDimensions(Window& w, MPARAM mp1, MPARAM mp2) {
    if (SHORT1FROMMP(mp2) != BKA_MAJORTAB)
        return MRFROMLONG(FALSE);
    viewOf(w)->setMajorTabSize(QSize(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)));
    placePages(w);
    return MRFROMLONG(TRUE);
}

MRESULT onQueryDimensions(Window& w, MPARAM mp2) {
    if (SHORT1FROMMP(mp2) != BKA_MAJORTAB)
        return MRFROMLONG(0);
    const QSize size = viewOf(w)->majorTabSize();
    return MRFROM2SHORT(static_cast<USHORT>(size.width()), static_cast<USHORT>(size.height()));
}

MRESULT notebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    if (msg == WM_CREATE)
        return onCreate(*w);
    NotebookView* view = viewOf(*w);
    if (!view)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SIZE:
        placePages(*w);
        break;
    case WM_PRESPARAMCHANGED:
        view->update();
        break;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_WANTENTER | DLGC_WANTESCAPE | DLGC_WANTARROWS);
    case BKM_INSERTPAGE:
        return onInsertPage(*w, mp1, mp2);
    case BKM_DELETEPAGE:
        return onDeletePage(*w, mp1);
    case BKM_SETPAGEWINDOWHWND:
        return onSetPageWindow(*w, mp1, mp2);
    case BKM_QUERYPAGEWINDOWHWND:
        return onQueryPageWindow(*w, mp1);
    case BKM_SETSTATUSLINETEXT:
        view->setStatusText(LONGFROMMP(mp1), fromCp437(static_cast<const char*>(mp2)));
        return MRFROMLONG(TRUE);
    case BKM_QUERYSTATUSLINETEXT:
        return copyText(view->statusText(LONGFROMMP(mp1)), mp2);
    case BKM_SETTABTEXT:
        view->setTabText(LONGFROMMP(mp1), fromCp437(static_cast<const char*>(mp2)));
        return MRFROMLONG(TRUE);
    case BKM_QUERYTABTEXT:
        return copyText(view->tabText(LONGFROMMP(mp1)), mp2);
    case BKM_SETDIMENSIONS:
        return onSetDimensions(*w, mp1, mp2);
    case BKM_QUERYDIMENSIONS:
        return onQueryDimensions(*w, mp2);
    case BKM_TURNTOPAGE:
        return MRFROMLONG(view->turnToPage(LONGFROMMP(mp1)) ? TRUE : FALSE);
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
}

} // namespace pm
