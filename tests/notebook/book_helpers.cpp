/*
 * Drives a notebook window with its messages and turns the replies into Qt types for the tests.
 * The constructor makes a client window that owns the notebook; the client's window procedure
 * finds its TestBook in a map keyed by handle and logs page selections there. Page ids come from
 * the notebook, with 0 for no page. The destructor destroys the windows, removes the map entry and
 * then empties the message queue, in that order.
 */
#include "book_helpers.h"

#include <cstring>
#include <map>

namespace {

constexpr ULONG kStyle =
    BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | BKS_SPIRALBIND | BKS_STATUSTEXTCENTER;
constexpr PCSZ kOwnerClass = "NotebookTestOwner";

std::map<HWND, TestBook*> books; // by client

// Logs a selection as the pair of old and new top page, and passes every message on to the default
// procedure. A client without an entry yet, as during its own creation, is skipped.
MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == BKN_PAGESELECTED) {
        auto it = books.find(hwnd);
        const auto* n = static_cast<const PAGESELECTNOTIFY*>(mp2);
        if (it != books.end())
            it->second->selections.emplace_back(n->ulPageIdCur, n->ulPageIdNew);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// QColor::rgb() has alpha in its top byte and the mask clears it: QColor(230, 225, 180) is
// 0xFFE6E1B4 and goes out as 0x00E6E1B4.
ULONG rgbOf(const QColor& colour) {
    return static_cast<ULONG>(colour.rgb() & 0xFFFFFF);
}

std::string bytes(const QString& text) {
    return pm::toCp437(text);
}

} // namespace

TestBook::TestBook() {
    WinRegisterClass(NULLHANDLE, kOwnerClass, ownerProc, 0, 0);
    client_ = WinCreateWindow(HWND_DESKTOP, kOwnerClass, "", 0, 0, 0, 428, 352, NULLHANDLE,
                              HWND_TOP, 1, nullptr, nullptr);
    // Entered before the notebook exists, so a selection it reports finds its book.
    books[client_] = this;
    book_ = WinCreateWindow(client_, WC_NOTEBOOK, "", kStyle | WS_VISIBLE, 0, 0, 428, 352, client_,
                            HWND_TOP, 100, nullptr, nullptr);
}

TestBook::~TestBook() {
    WinDestroyWindow(client_);
    books.erase(client_);
    // Messages still queued are dispatched here so that they do not turn up in the next test.
    QMSG msg;
    while (WinPeekMsg(NULLHANDLE, &msg, NULLHANDLE, 0, 0, PM_REMOVE))
        WinDispatchMsg(NULLHANDLE, &msg);
}

NotebookView* TestBook::widget() const {
    return static_cast<NotebookView*>(pm::realisedWidget(book_));
}

quint32 TestBook::insertPage(Order order, quint32 relativeTo, bool major, bool statusTextOn) {
    // Indexed by the value of Order, so the table has to follow the order of its enumerators.
    const USHORT orders[] = {BKA_FIRST, BKA_LAST, BKA_NEXT, BKA_PREV};
    USHORT style = 0;
    if (major)
        style |= BKA_MAJOR;
    if (statusTextOn)
        style |= BKA_STATUSTEXTON;
    return LONGFROMMR(WinSendMsg(book_, BKM_INSERTPAGE, MPFROMLONG(relativeTo),
                                 MPFROM2SHORT(style, orders[static_cast<int>(order)])));
}

bool TestBook::deletePage(quint32 id) {
    return WinSendMsg(book_, BKM_DELETEPAGE, MPFROMLONG(id), nullptr) != nullptr;
}

bool TestBook::turnToPage(quint32 id) {
    return WinSendMsg(book_, BKM_TURNTOPAGE, MPFROMLONG(id), nullptr) != nullptr;
}

void TestBook::setTabText(quint32 id, const QString& text) {
    // Kept in a variable because the message carries a bare pointer, which must stay valid until
    // WinSendMsg returns.
    const std::string b = bytes(text);
    WinSendMsg(book_, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(b.c_str()));
}

void TestBook::setStatusText(quint32 id, const QString& text) {
    const std::string b = bytes(text);
    WinSendMsg(book_, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(b.c_str()));
}

namespace {

QString queryText(HWND book, ULONG msg, quint32 id) {
    // Zeroed, so a message that writes nothing gives an empty text.
    char buffer[256] = {};
    BOOKTEXT text{buffer, sizeof buffer};
    WinSendMsg(book, msg, MPFROMLONG(id), MPFROMP(&text));
    return pm::fromCp437(buffer);
}

} // namespace

QString TestBook::tabText(quint32 id) const {
    return queryText(book_, BKM_QUERYTABTEXT, id);
}

QString TestBook::statusText(quint32 id) const {
    return queryText(book_, BKM_QUERYSTATUSLINETEXT, id);
}

void TestBook::setMajorTabSize(QSize size) {
    WinSendMsg(book_, BKM_SETDIMENSIONS,
               MPFROM2SHORT(static_cast<USHORT>(size.width()), static_cast<USHORT>(size.height())),
               MPFROMSHORT(BKA_MAJORTAB));
}

QSize TestBook::majorTabSize() const {
    // Width is in the low word and height in the high one: 125 by 25 is 25 * 65536 + 125 =
    // 1638525.
    const MRESULT size = WinSendMsg(book_, BKM_QUERYDIMENSIONS, nullptr, MPFROMSHORT(BKA_MAJORTAB));
    return {SHORT1FROMMR(size), SHORT2FROMMR(size)};
}

void TestBook::setPageBackground(const QColor& colour) {
    WinSendMsg(book_, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(rgbOf(colour)),
               MPFROMLONG(BKA_BACKGROUNDPAGECOLOR));
}

void TestBook::setMajorTabBackground(const QColor& colour) {
    WinSendMsg(book_, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(rgbOf(colour)),
               MPFROMLONG(BKA_BACKGROUNDMAJORCOLOR));
}

void TestBook::setMajorTabForeground(const QColor& colour) {
    WinSendMsg(book_, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(rgbOf(colour)),
               MPFROMLONG(BKA_FOREGROUNDMAJORCOLOR));
}

void TestBook::setFont(const char* name) {
    // The length counts the terminating zero: "8.Helv" is passed as 7.
    WinSetPresParam(book_, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(name) + 1),
                    const_cast<char*>(name));
}

quint32 TestBook::topPage() const {
    return LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEID, nullptr, MPFROMSHORT(BKA_TOP)));
}

QList<quint32> TestBook::pageIds() const {
    QList<quint32> ids;
    // Follows the pages from the first until the notebook answers 0. The limit of 1000 ends the
    // walk even if the links form a ring, so a broken book fails a test and does not hang it.
    for (ULONG p = LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEID, nullptr, MPFROMSHORT(BKA_FIRST)));
         p != 0 && ids.size() < 1000;
         p = LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEID, MPFROMLONG(p), MPFROMSHORT(BKA_NEXT))))
        ids.append(p);
    return ids;
}

HWND TestBook::setPageWindow(quint32 id, const char* text) {
    // Made without WS_VISIBLE: showing and sizing it is left to the notebook.
    const HWND page = WinCreateWindow(book_, WC_STATIC, text, SS_TEXT | DT_LEFT, 0, 0, 10, 10,
                                      book_, HWND_TOP, 0, nullptr, nullptr);
    WinSendMsg(book_, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
    return page;
}

HWND TestBook::pageWindow(quint32 id) const {
    return static_cast<HWND>(
        LONGFROMMR(WinSendMsg(book_, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), nullptr)));
}

QWidget* TestBook::pageWidget(quint32 id) const {
    pm::Window* w = pm::findWindow(pageWindow(id));
    return w ? static_cast<QWidget*>(w->widget) : nullptr;
}

void TestBook::show() {
    WinShowWindow(client_, TRUE);
    WinShowWindow(book_, TRUE);
}

QString tabOrder(const TestBook& book) {
    QString order;
    for (quint32 id : book.pageIds())
        order += book.tabText(id);
    return order;
}

QList<quint32> appendPages(TestBook& book, int count) {
    QList<quint32> ids;
    // Labels start at 1 in each call while the list starts at 0, so ids[0] is "Tab 1" and a second
    // call repeats the labels.
    for (int i = 1; i <= count; ++i) {
        quint32 id = book.insertPage(Order::Last, 0, true, true);
        book.setTabText(id, QString("Tab %1").arg(i));
        book.setStatusText(id, QString("Status %1").arg(i));
        ids.append(id);
    }
    return ids;
}
