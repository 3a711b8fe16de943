// The notebook control's window procedure: page order for every insertion
// order, page windows shown only on top and sized to the page area, copied
// texts, tab size, colours, font and the queries.
#include "internal.h"
#include "notebook/notebook_view.h"
#include "support.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstring>

#include <gtest/gtest.h>

namespace {

constexpr ULONG kStyle =
    BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | BKS_SPIRALBIND | BKS_STATUSTEXTCENTER;

// An array and not a pointer, so that sizeof gives the bytes of the text with its terminator: 10
// characters and 1 make 11.
constexpr char kTmsRmn10[] = "10.Tms Rmn";
constexpr LONG kPaleGray = CLR_PALEGRAY;
// An item names a start in this list and a count. The page frame takes both entries, while the
// entry field starts at the second with a count of 1 and so gets the colour without the font.
const DLGPRESPARAM kPageParams[] = {{PP_FONTNAMESIZE, sizeof kTmsRmn10, kTmsRmn10},
                                    {PP_BACKGROUNDCOLORINDEX, sizeof kPaleGray, &kPaleGray}};
// Positions are in dialog units from the lower left. Tests rely on the layout: label 1003 stands
// just before field 1002 and becomes its buddy, and label 1004 at height 4 shows whether items
// keep their distance from the bottom.
const DLGITEM kPageItems[] = {
    {WC_FRAME, 1001, 0, 0, 175, 138, WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS, 0, "", kPageParams,
     2},
    {WC_STATIC, 1003, 9, 110, 47, 9, SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE, 0,
     "Filename:", nullptr, 0},
    {WC_ENTRYFIELD, 1002, 11, 96, 104, 8,
     ES_LEFT | ES_AUTOSCROLL | ES_MARGIN | ES_READONLY | WS_VISIBLE, 0, "", kPageParams + 1, 1},
    {WC_STATIC, 1004, 9, 4, 61, 9, SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE, 0,
     "Prior CSD:", nullptr, 0},
};
// The last number counts the entries of the item list, the frame included, and must change with
// it.
const DLGTEMPLATE kPage{437, 0, kPageItems, 4};
// A page whose second field is its one tab stop.
const DLGITEM kStopItems[] = {
    {WC_FRAME, 1101, 0, 0, 175, 138, WS_VISIBLE, 0, "", nullptr, 0},
    {WC_STATIC, 1102, 9, 110, 47, 9, SS_TEXT | WS_VISIBLE, 0, "Label:", nullptr, 0},
    {WC_ENTRYFIELD, 1103, 11, 90, 104, 8, ES_READONLY | WS_VISIBLE, 0, "plain", nullptr, 0},
    {WC_ENTRYFIELD, 1104, 11, 70, 104, 8, ES_READONLY | WS_TABSTOP | WS_VISIBLE, 0, "stop", nullptr,
     0},
};
// Field 1103 comes first and can take the focus but has no WS_TABSTOP, so a search that ignored
// tab stops would end there and not on 1104.
const DLGTEMPLATE kStopPage{437, 0, kStopItems, 4};
// A page of texts only: no item takes the focus.
const DLGITEM kTextItems[] = {
    {WC_FRAME, 1201, 0, 0, 175, 138, WS_VISIBLE, 0, "", nullptr, 0},
    {WC_STATIC, 1202, 9, 110, 100, 9, SS_TEXT | WS_VISIBLE, 0, "About", nullptr, 0},
};
const DLGTEMPLATE kTextPage{437, 0, kTextItems, 2};
const RESOURCE kResources[] = {{RT_DIALOG, 9201, &kPage, sizeof kPage},
                               {RT_DIALOG, 9202, &kStopPage, sizeof kStopPage},
                               {RT_DIALOG, 9203, &kTextPage, sizeof kTextPage}};
struct Registered {
    // Runs while the program's static objects are set up, so the dialogs can be loaded by the time
    // a test starts. The count must match kResources, whose templates are static and stay valid
    // throughout.
    Registered() { PmAddResources(kResources, 3); }
} registered;

// Page turns the owner was told of: the page on top before and after.
std::vector<std::pair<ULONG, ULONG>> selections;

MRESULT ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The low half of mp1 is the id of the control, 100 as given to the notebook in SetUp, and the
    // high half is the kind of notice.
    if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == 100 && SHORT2FROMMP(mp1) == BKN_PAGESELECTED) {
        const auto* n = static_cast<const PAGESELECTNOTIFY*>(mp2);
        selections.emplace_back(n->ulPageIdCur, n->ulPageIdNew);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT pageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The default dialog procedure dismisses a dialog on WM_COMMAND, so without this Enter or
    // Escape in a field would take the page away.
    if (msg == WM_COMMAND)
        return nullptr;
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Notebook : public ::testing::Test {
  protected:
    void SetUp() override {
        messageLog.clear();
        selections.clear();
        WinRegisterClass(hab, "NotebookOwner", ownerProc, 0, 0);
        // Neither window is created visible. Tests that need one on the screen show the client and
        // then the book; the others work on a book that was never shown.
        client = WinCreateWindow(HWND_DESKTOP, "NotebookOwner", "", 0, 0, 0, 428, 352, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
        // The client is also the owner, which is where the page-turn notices go; ownerProc knows
        // the book by the id 100.
        book = WinCreateWindow(client, WC_NOTEBOOK, "Quindle", kStyle, 0, 0, 428, 352, client,
                               HWND_TOP, 100, nullptr, nullptr);
    }
    void TearDown() override {
        WinDestroyWindow(client);
        drainQueue();
    }
    // Answers the new page's id, or 0 when nothing was inserted. The reference page matters for
    // BKA_NEXT and BKA_PREV; the other orders leave it at 0.
    ULONG insert(USHORT order, ULONG relative = 0) {
        return LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPFROMLONG(relative),
                                     MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, order)));
    }
    ULONG query(ULONG page, USHORT what) {
        return LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROMSHORT(what)));
    }
    // Follows the links from the first page until a query answers 0, so the result shows the order
    // as the control itself walks it.
    std::vector<ULONG> forward() {
        std::vector<ULONG> out;
        for (ULONG p = query(0, BKA_FIRST); p; p = query(p, BKA_NEXT))
            out.push_back(p);
        return out;
    }
    std::vector<ULONG> backward() {
        std::vector<ULONG> out;
        // Walks from the last page but puts each id in front, so a sound book gives the same list
        // as forward() and both can be compared with one expectation.
        for (ULONG p = query(0, BKA_LAST); p; p = query(p, BKA_PREV))
            out.insert(out.begin(), p);
        return out;
    }
    ULONG count() { return LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, nullptr, nullptr)); }
    std::string text(ULONG msg, ULONG page, ULONG size = 64) {
        // Filled with '#' and not with zeros, so the terminator that ends the returned string has
        // to come from the control.
        std::vector<char> buffer(size, '#');
        BOOKTEXT bt{buffer.data(), size};
        WinSendMsg(book, msg, MPFROMLONG(page), &bt);
        return buffer.data();
    }
    // The page is a child of the book from the start but belongs to no page id until
    // BKM_SETPAGEWINDOWHWND joins the two.
    HWND loadPage() { return WinLoadDlg(book, book, pageProc, NULLHANDLE, 9201, nullptr); }
    NotebookView* view() {
        // The downcast is unchecked and holds because book is a WC_NOTEBOOK window.
        return static_cast<NotebookView*>(static_cast<QWidget*>(pm::realisedWidget(book)));
    }
    HWND client = NULLHANDLE;
    HWND book = NULLHANDLE;
};

TEST_F(Notebook, EveryInsertionOrderPutsThePageWhereItSays) {
    // The order grows step by step: a; a b; c a b; c a d b; c a d e b. The last two steps put a
    // page between existing ones, next to a reference.
    const ULONG a = insert(BKA_LAST);
    const ULONG b = insert(BKA_LAST);
    const ULONG c = insert(BKA_FIRST);
    const ULONG d = insert(BKA_NEXT, a);
    const ULONG e = insert(BKA_PREV, b);
    for (ULONG id : {a, b, c, d, e})
        EXPECT_NE(id, 0u);
    const std::vector<ULONG> expected{c, a, d, e, b};
    EXPECT_EQ(forward(), expected);
    EXPECT_EQ(backward(), expected);
    EXPECT_EQ(count(), 5u);
    EXPECT_EQ(insert(BKA_NEXT, 0xBAD), 0u) << "unknown reference page";
    EXPECT_EQ(count(), 5u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGESTYLE, MPFROMLONG(d), nullptr)),
              ULONG(BKA_MAJOR | BKA_STATUSTEXTON));
    EXPECT_TRUE(WinSendMsg(book, BKM_DELETEPAGE, MPFROMLONG(d), nullptr));
    EXPECT_EQ(forward(), (std::vector<ULONG>{c, a, e, b}));
}

TEST_F(Notebook, PageCountRunsFromAPageToTheEndOrToTheNextTabOfAKind) {
    auto countFrom = [this](ULONG page, USHORT end) {
        return LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, MPFROMLONG(page), MPFROMSHORT(end)));
    };
    EXPECT_EQ(countFrom(0, BKA_END), 0u) << "an empty book";
    auto add = [this](USHORT style) {
        return LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, nullptr, MPFROM2SHORT(style, BKA_LAST)));
    };
    // The initialisers run from left to right, so the book reads major1, plain1, plain2, major2,
    // minor, plain3, major3.
    const ULONG major1 = add(BKA_MAJOR), plain1 = add(0), plain2 = add(0), major2 = add(BKA_MAJOR),
                minor = add(BKA_MINOR), plain3 = add(0), major3 = add(BKA_MAJOR);
    // The starting page counts and the tab that ends the run does not. From major1 to the next
    // major tab are major1, plain1 and plain2, so 3. Where no such tab follows, the run goes to
    // the end: from minor these are minor, plain3 and major3. Page 0 means from the first page,
    // and an unknown page gives the error value.
    const struct {
        ULONG from;
        USHORT end;
        ULONG pages;
    } cases[] = {
        {0, BKA_END, 7},        {major1, BKA_END, 7},
        {plain2, BKA_END, 5},   {major3, BKA_END, 1},
        {major1, BKA_MAJOR, 3}, {plain1, BKA_MAJOR, 2},
        {major2, BKA_MAJOR, 3}, {major3, BKA_MAJOR, 1},
        {0, BKA_MINOR, 4},      {minor, BKA_MINOR, 3},
        {plain3, BKA_MINOR, 2}, {0xBAD, BKA_END, ULONG(BOOKERR_INVALID_PARAMETERS)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countFrom(c.from, c.end), c.pages) << "from " << c.from << " to " << c.end;
    // With the one minor tab gone, a count up to the next minor tab runs through all six remaining
    // pages.
    WinSendMsg(book, BKM_DELETEPAGE, MPFROMLONG(minor), nullptr);
    EXPECT_EQ(countFrom(0, BKA_MINOR), 6u) << "a deleted minor page ends nothing";
}

TEST_F(Notebook, DirectChildrenAreOnlyThePageWindows) {
    std::vector<HWND> children;
    // Empties the list first, so it can be run again after the page is attached.
    auto enumerate = [&] {
        children.clear();
        HENUM e = WinBeginEnumWindows(book);
        for (HWND h; (h = WinGetNextWindow(e)) != NULLHANDLE;)
            children.push_back(h);
        WinEndEnumWindows(e);
    };
    enumerate();
    EXPECT_TRUE(children.empty()) << "the view's own parts are not windows";
    const HWND page = loadPage();
    WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(insert(BKA_LAST)), MPFROMHWND(page));
    enumerate();
    EXPECT_EQ(children, (std::vector<HWND>{page}));
    EXPECT_EQ(WinQueryWindow(page, QW_PARENT), book);
}

TEST_F(Notebook, AboutPagesInFrontOfComponentPagesOpenOnTheFirst) {
    // The program's own sequence: components behind, then two pages in front.
    std::vector<ULONG> components;
    // Turning to every page as it is added means that the top page has to follow its id and not
    // its place, since later insertions in front shift the places.
    for (int i = 0; i < 3; ++i) {
        components.push_back(insert(BKA_LAST));
        WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(components.back()), nullptr);
    }
    const ULONG maker = insert(BKA_FIRST);
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(maker), nullptr);
    const ULONG program = insert(BKA_FIRST);
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(program), nullptr);
    EXPECT_EQ(forward(),
              (std::vector<ULONG>{program, maker, components[0], components[1], components[2]}));
    EXPECT_EQ(query(0, BKA_TOP), program);
    // A turn to an unknown page is refused and leaves the top page as it was.
    EXPECT_FALSE(WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(0xBAD), nullptr));
    EXPECT_EQ(query(0, BKA_TOP), program);
}

TEST_F(Notebook, TextsAreCopiedAndQueriedIntoABuffer) {
    const ULONG page = insert(BKA_LAST);
    char buffer[32];
    // One buffer serves for both texts and is then overwritten. A notebook that kept the pointer
    // would answer "overwritten" to both queries.
    std::strcpy(buffer, "IBM OS/2 Base Operating System");
    WinSendMsg(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(page), buffer);
    std::strcpy(buffer, "OS/2 Base");
    WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(page), buffer);
    std::strcpy(buffer, "overwritten");
    EXPECT_EQ(text(BKM_QUERYSTATUSLINETEXT, page), "IBM OS/2 Base Operating System");
    EXPECT_EQ(text(BKM_QUERYTABTEXT, page), "OS/2 Base");
    // Five bytes hold four characters and the terminator.
    EXPECT_EQ(text(BKM_QUERYTABTEXT, page, 5), "OS/2") << "cut to the buffer";
    // Without a buffer the query still answers the length, which leaves out the terminator: "OS/2
    // Base" is 9.
    BOOKTEXT lengthOnly{nullptr, 0};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYTABTEXT, MPFROMLONG(page), &lengthOnly)), 9u);
    EXPECT_EQ(view()->book().find(page)->tab, "OS/2 Base") << "the view shows the record's book";
}

TEST_F(Notebook, MajorTabSizeHasADefaultAndCanBeSet) {
    // The answer packs the width into the low half and the height into the high half, so both are
    // checked apart.
    const ULONG before =
        LONGFROMMR(WinSendMsg(book, BKM_QUERYDIMENSIONS, nullptr, MPFROMSHORT(BKA_MAJORTAB)));
    EXPECT_GT(before & 0xFFFF, 0u);
    EXPECT_GT(before >> 16, 0u);
    EXPECT_TRUE(
        WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(125, 25), MPFROMSHORT(BKA_MAJORTAB)));
    // Width 125 and height 25 come back as 125 + 25 * 65536 = 1638525.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYDIMENSIONS, nullptr, MPFROMSHORT(BKA_MAJORTAB))),
              125u | (25u << 16));
    EXPECT_EQ(view()->geometry().tab, QSize(125, 25));
}

TEST_F(Notebook, ColoursAndFontReachTheView) {
    WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(ULONG(CLR_DARKBLUE)),
               MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
    WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(ULONG(CLR_PALEGRAY)),
               MPFROMLONG(BKA_BACKGROUNDMAJORCOLORINDEX));
    WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(ULONG(CLR_DARKRED)),
               MPFROMLONG(BKA_FOREGROUNDMAJORCOLORINDEX));
    EXPECT_EQ(view()->book().pageBackground, QColor(0, 0, 128));
    EXPECT_EQ(view()->book().tabBackground, QColor(204, 204, 204));
    EXPECT_EQ(view()->book().tabForeground, QColor(128, 0, 0));
    EXPECT_FALSE(
        WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(ULONG(CLR_DARKRED)), MPFROMLONG(0x7777)))
        << "an unknown colour kind";
    // The length of 10 is the 9 characters of the name and size with the terminator.
    WinSetPresParam(book, PP_FONTNAMESIZE, 10, const_cast<char*>("8.Tms Rmn"));
    EXPECT_TRUE(QFontInfo(view()->font()).family().startsWith("Nimbus Roman"));
    // Eight points come out as 11 pixels, which fits 8 * 96 / 72 = 10.67 rounded to a whole pixel.
    EXPECT_EQ(view()->font().pixelSize(), 11);
}

TEST_F(Notebook, PageWindowIsShownOnlyOnTopAndFillsThePageArea) {
    // Both have to be shown, because WinIsWindowVisible also asks whether the windows above are
    // visible.
    WinShowWindow(client, TRUE);
    WinShowWindow(book, TRUE);
    const ULONG first = insert(BKA_LAST);
    const ULONG second = insert(BKA_LAST);
    const HWND one = loadPage(), two = loadPage();
    ASSERT_TRUE(WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(first), MPFROMHWND(one)));
    ASSERT_TRUE(WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(second), MPFROMHWND(two)));
    EXPECT_EQ(HWNDFROMMP(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(second), nullptr)),
              two);
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(second), nullptr);
    EXPECT_TRUE(WinIsWindowVisible(two));
    EXPECT_FALSE(WinIsWindowVisible(one));

    // The area is in Qt's coordinates, from the top of the notebook, and the window's position
    // counts from the bottom. With a top of 10 and a height of 300, the expected y would be 352 -
    // 10 - 300 = 42.
    const QRect area = view()->pageRect();
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(two, &swp));
    EXPECT_EQ(swp.x, area.x());
    EXPECT_EQ(swp.y, 352 - area.y() - area.height()) << "from the notebook's bottom";
    EXPECT_EQ(swp.cx, area.width());
    EXPECT_EQ(swp.cy, area.height());
    // The page's items keep their distance from the page's bottom edge.
    QWidget* label = pm::realisedWidget(WinWindowFromID(two, 1004));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. The
    // distance left below it must be the label's 4 dialog units in pixels.
    EXPECT_EQ(label->geometry().bottom() + 1, area.height() - int(pm::dialogUnitsToPixelsY(4)));

    // Earlier turns may have been noted already; clearing them leaves the one turn from second to
    // first to compare.
    selections.clear();
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(first), nullptr);
    EXPECT_TRUE(WinIsWindowVisible(one));
    EXPECT_FALSE(WinIsWindowVisible(two));
    // The owner hears of the turn.
    EXPECT_EQ(selections, (std::vector<std::pair<ULONG, ULONG>>{{second, first}}));
}

TEST_F(Notebook, KeysTurnPagesButEnterOnAPageLeavesItInPlace) {
    WinShowWindow(client, TRUE);
    WinShowWindow(book, TRUE);
    const ULONG first = insert(BKA_LAST);
    const ULONG second = insert(BKA_LAST);
    const HWND page = loadPage();
    WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(first), MPFROMHWND(page));
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(first), nullptr);

    // The notebook uses Enter itself: it turns to the tab under its cursor.
    QTest::keyClick(view(), Qt::Key_Down);
    // Down moves the cursor alone, and it takes Enter to turn the page, so both keys are needed to
    // reach the second one.
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(query(0, BKA_TOP), second);

    // Goes back to the page that has a window, since the same Enter key is now to be pressed in
    // one of its fields.
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(first), nullptr);
    QWidget* field = pm::realisedWidget(WinWindowFromID(page, 1002));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(WinIsWindowVisible(page)) << "the page procedure swallows the commands";
    EXPECT_EQ(query(0, BKA_TOP), first);
}

// Tab from the notebook goes into the top page: to its first tab stop, or
// where it has none to its first item that takes the focus; Tab and
// Shift+Tab from there come back to the notebook, which the page's dialog
// leaves them to. Shift+Tab from the notebook goes into the page alike. A
// page where nothing takes the focus leaves it on the notebook.
TEST_F(Notebook, TabGoesIntoTheTopPageAndBackToTheNotebook) {
    // The first dialog has no tab stop, so its entry field is expected as the first item that
    // takes the focus. The second has one at 1104, behind a field that could take it too. The
    // third holds text only.
    const struct {
        ULONG resource, focus; // 0: the notebook keeps it
    } table[] = {{9201, 1002}, {9202, 1104}, {9203, 0}};
    WinShowWindow(client, TRUE);
    WinShowWindow(book, TRUE);
    // QApplication::focusWidget() names a widget in the active window, so without this the focus
    // checks would have nothing to find.
    pm::realisedWidget(client)->activateWindow();
    // A page behind the tested one gives a stray key somewhere to turn to, which the check at the
    // end of each row would notice.
    const ULONG behind = insert(BKA_LAST);
    WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(behind), MPFROMHWND(loadPage()));
    for (const auto& row : table) {
        SCOPED_TRACE(row.resource);
        const ULONG id = insert(BKA_FIRST);
        const HWND page = WinLoadDlg(book, book, pageProc, NULLHANDLE, row.resource, nullptr);
        WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
        WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(id), nullptr);
        view()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), view());
        // Where no item takes the focus, the view itself is expected, so the same two checks serve
        // every row.
        QWidget* item = row.focus ? pm::realisedWidget(WinWindowFromID(page, row.focus)) : view();
        const struct {
            Qt::Key into, back;
            const char* keys;
        } moves[] = {{Qt::Key_Tab, Qt::Key_Tab, "Tab, Tab"},
                     {Qt::Key_Backtab, Qt::Key_Backtab, "Shift+Tab, Shift+Tab"},
                     {Qt::Key_Tab, Qt::Key_Backtab, "Tab, Shift+Tab"}};
        const auto mods = [](Qt::Key k) {
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still held.
            return k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        };
        for (const auto& move : moves) {
            QTest::keyClick(view(), move.into, mods(move.into));
            EXPECT_EQ(QApplication::focusWidget(), item) << "into the page: " << move.keys;
            // Sent to whatever has the focus now, an item of the page or, for the page of texts,
            // the view again.
            QTest::keyClick(QApplication::focusWidget(), move.back, mods(move.back));
            EXPECT_EQ(QApplication::focusWidget(), view()) << "back: " << move.keys;
        }
        EXPECT_EQ(query(0, BKA_TOP), id) << "no key turned the page";
    }
}

// What a page's record answers, through the platform's queries only.
struct PageAnswers {
    std::string filename;
    ULONG limit, readOnly, style;
    SWP field;
    LONG background;
    bool visible;
    // Compares the position and size out of the SWP and leaves its other members aside.
    bool operator==(const PageAnswers& o) const {
        return filename == o.filename && limit == o.limit && readOnly == o.readOnly &&
               style == o.style && field.x == o.field.x && field.y == o.field.y &&
               field.cx == o.field.cx && field.cy == o.field.cy && background == o.background &&
               visible == o.visible;
    }
};

PageAnswers answersOf(HWND page) {
    PageAnswers a{};
    char text[200] = {};
    WinQueryDlgItemText(page, 1002, sizeof text, text);
    a.filename = text;
    a.limit = LONGFROMMR(WinSendDlgItemMsg(page, 1002, EM_QUERYTEXTLIMIT, nullptr, nullptr));
    a.readOnly = LONGFROMMR(WinSendDlgItemMsg(page, 1002, EM_QUERYREADONLY, nullptr, nullptr));
    // Handles are looked up by id on each call, and no widget is touched directly, so this works
    // for a page with or without one.
    a.style = WinQueryWindowULong(WinWindowFromID(page, 1002), QWL_STYLE);
    WinQueryWindowPos(WinWindowFromID(page, 1002), &a.field);
    // Label 1003 has no colours of its own, so the answer has to come from the page by
    // inheritance.
    WinQueryPresParam(WinWindowFromID(page, 1003), PP_BACKGROUNDCOLORINDEX, 0, nullptr,
                      sizeof a.background, &a.background, 0);
    // Reads the page's own style bit. WinIsWindowVisible would answer FALSE for every page of a
    // book that is itself hidden and could not tell the top one.
    a.visible = (WinQueryWindowULong(page, QWL_STYLE) & WS_VISIBLE) != 0;
    return a;
}

void PrintTo(const PageAnswers& a, std::ostream* os) {
    *os << "{" << a.filename << ", limit " << a.limit << ", read-only " << a.readOnly << ", style "
        << a.style << ", field " << a.field.x << "," << a.field.y << " " << a.field.cx << "x"
        << a.field.cy << ", background " << a.background << ", visible " << a.visible << "}";
}

bool hasWidget(HWND hwnd) {
    // Looks at the record as it stands, so that asking does not itself call for a widget. The
    // handle must be that of an existing window, as the record is used unchecked.
    return pm::findWindow(hwnd)->widget != nullptr;
}

TEST_F(Notebook, PagesGetTheirWidgetsWhenFirstOnTopOfTheShownBookAndAnswerAlike) {
    std::vector<std::pair<ULONG, HWND>> pages;
    for (const char* file : {"ONE.SYS", "A-FILE-NAME-LONGER-THAN-THE-LIMIT-OF-FORTY.SYS", "C"}) {
        const HWND dlg = loadPage();
        // The limit is set before the text, so the second name, which is longer than 40
        // characters, is cut when it is set.
        WinSendDlgItemMsg(dlg, 1002, EM_SETTEXTLIMIT, MPFROMSHORT(40), nullptr);
        WinSetDlgItemText(dlg, 1002, file);
        const ULONG page = insert(BKA_LAST);
        WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(page), MPFROMHWND(dlg));
        WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(page), nullptr);
        pages.emplace_back(page, dlg);
    }
    // The loop left the last page on top; this goes back to the first, so that every page has been
    // on top once while the book was hidden.
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(pages[0].first), nullptr);
    for (const auto& [page, dlg] : pages)
        EXPECT_FALSE(hasWidget(dlg)) << "no page of a notebook never shown has a widget";

    // Taken while no page has a widget. These answers are the measure for the same queries once
    // widgets exist.
    std::vector<PageAnswers> before;
    for (const auto& [page, dlg] : pages)
        before.push_back(answersOf(dlg));
    EXPECT_EQ(before[1].filename, "A-FILE-NAME-LONGER-THAN-THE-LIMIT-OF-FOR") << "cut to 40";
    EXPECT_EQ(before[1].limit, 40u);
    EXPECT_EQ(before[1].readOnly, ULONG(TRUE));
    EXPECT_EQ(before[1].background, CLR_PALEGRAY) << "inherited from the page";
    EXPECT_TRUE(before[0].visible && !before[1].visible && !before[2].visible);
    EXPECT_EQ(
        HWNDFROMMP(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pages[1].first), nullptr)),
        pages[1].second);

    WinShowWindow(client, TRUE);
    // Showing the book is what gives the top page and its items their widgets; the pages behind it
    // must still have none.
    WinShowWindow(book, TRUE);
    EXPECT_TRUE(hasWidget(pages[0].second)) << "the top page of the shown book";
    EXPECT_TRUE(hasWidget(WinWindowFromID(pages[0].second, 1002)));
    EXPECT_FALSE(hasWidget(pages[1].second));
    EXPECT_FALSE(hasWidget(WinWindowFromID(pages[1].second, 1002)));
    EXPECT_EQ(answersOf(pages[0].second), before[0]);

    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(pages[1].first), nullptr);
    ASSERT_TRUE(hasWidget(pages[1].second));
    EXPECT_FALSE(hasWidget(pages[2].second));
    auto* field = qobject_cast<QLineEdit*>(
        static_cast<QWidget*>(pm::findWindow(WinWindowFromID(pages[1].second, 1002))->widget));
    // The cast gives null if the widget is of another kind, and the lines below would then use a
    // null pointer.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "A-FILE-NAME-LONGER-THAN-THE-LIMIT-OF-FOR");
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->accessibleName(), QString()) << "named by its label, not by itself";
    auto* label = qobject_cast<QLabel*>(
        static_cast<QWidget*>(pm::findWindow(WinWindowFromID(pages[1].second, 1003))->widget));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), field);
    // Being on top now is the one answer that may differ from before; everything else must be the
    // same.
    before[1].visible = true;
    EXPECT_EQ(answersOf(pages[1].second), before[1]) << "the record answers the same with a widget";
}

TEST_F(Notebook, SelectingInAFieldOfAHiddenPageMakesOnlyWhatItNeeds) {
    const HWND one = loadPage(), two = loadPage();
    const ULONG first = insert(BKA_LAST), second = insert(BKA_LAST);
    WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(first), MPFROMHWND(one));
    WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(second), MPFROMHWND(two));
    WinShowWindow(client, TRUE);
    WinShowWindow(book, TRUE);
    WinSetDlgItemText(two, 1002, "SELECTED");
    // The book is shown but was not turned to the second page, and setting a text there must not
    // have made a widget either.
    ASSERT_FALSE(hasWidget(two));
    WinSendDlgItemMsg(two, 1002, EM_SETSEL, MPFROM2SHORT(2, 5), nullptr);
    // The low half is the start and the high half the end: 2 + 5 * 65536 = 327682.
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(two, 1002, EM_QUERYSEL, nullptr, nullptr)),
              2u | (5u << 16));
    EXPECT_TRUE(hasWidget(WinWindowFromID(two, 1002)));
    EXPECT_FALSE(hasWidget(WinWindowFromID(two, 1003))) << "the label is not needed";
    EXPECT_FALSE(WinIsWindowVisible(two));
    // The page itself got a widget along with its field, but it must stay hidden while another
    // page is on top.
    EXPECT_FALSE(pm::findWindow(two)->widget->isVisible());
    // Being turned to completes the page: the label gets its widget and the page appears.
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(second), nullptr);
    EXPECT_TRUE(hasWidget(WinWindowFromID(two, 1003)));
    EXPECT_TRUE(pm::findWindow(two)->widget->isVisible());
}

TEST_F(Notebook, ManyPagesLookRight) {
    WinSetPresParam(book, PP_FONTNAMESIZE, 10, const_cast<char*>("8.Tms Rmn"));
    for (ULONG kind : {BKA_BACKGROUNDPAGECOLORINDEX, BKA_BACKGROUNDMAJORCOLORINDEX})
        WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(ULONG(CLR_PALEGRAY)), MPFROMLONG(kind));
    // Twenty tabs of height 25 need 500 pixels and the book is 352 high, so they cannot all stand
    // below one another.
    for (int i = 0; i < 20; ++i) {
        const HWND dlg = loadPage();
        LONG blue = CLR_DARKBLUE;
        WinSetPresParam(dlg, PP_FOREGROUNDCOLORINDEX, 4, &blue);
        const std::string name = "Component number " + std::to_string(i + 1);
        WinSetDlgItemText(dlg, 1002, ("FILE" + std::to_string(i) + ".SYS").c_str());
        const ULONG page = insert(BKA_LAST);
        WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(page), MPFROMHWND(dlg));
        // The strings are gone after the statement or the turn of the loop, which works because
        // the notebook copies its texts.
        WinSendMsg(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(page), MPFROMP(name.c_str()));
        WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(125, 25), MPFROMSHORT(BKA_MAJORTAB));
        WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(page),
                   MPFROMP(("Tab " + std::to_string(i + 1)).c_str()));
        WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(page), nullptr);
    }
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(query(0, BKA_FIRST)), nullptr);
    WinShowWindow(client, TRUE);
    WinShowWindow(book, TRUE);
    EXPECT_EQ(count(), 20u);
    const std::string path = outputPath("notebook.png");
    ASSERT_TRUE(PmCaptureWindow(client, path.c_str()));
    const QImage image(QString::fromStdString(path));
    EXPECT_EQ(image.size(), QSize(428, 352));
    // The top page's window is drawn inside the page area.
    const QRect area = view()->pageRect();
    // Counts dark pixels. Pale gray, 204 in each channel, is above the limit of 100, while dark
    // blue text at 0, 0, 128 has a qGray of 20. More than 50 of them mean that the page's content
    // was drawn.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(ink, 50);
}

// A client that builds its notebook in WM_CREATE, as the program does.
HWND builtBook = NULLHANDLE;
// Filled during WM_CREATE, because WinCreateStdWindow hands back the frame and the client but
// nothing the client made inside.
std::vector<HWND> builtPages;

MRESULT buildingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    builtBook = WinCreateWindow(hwnd, WC_NOTEBOOK, "Quindle", kStyle, 0, 0, 428, 352, hwnd,
                                HWND_TOP, 100, nullptr, nullptr);
    WinSetPresParam(builtBook, PP_FONTNAMESIZE, 10, const_cast<char*>("8.Tms Rmn"));
    builtPages.clear();
    for (const char* tab : {"About Quindle", "Archive Tools", "Base System"}) {
        const ULONG page =
            LONGFROMMR(WinSendMsg(builtBook, BKM_INSERTPAGE, nullptr,
                                  MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, BKA_LAST)));
        const HWND dlg = WinLoadDlg(builtBook, builtBook, pageProc, NULLHANDLE, 9201, nullptr);
        WinSendMsg(builtBook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(page), MPFROMHWND(dlg));
        WinSendMsg(builtBook, BKM_SETTABTEXT, MPFROMLONG(page), MPFROMP(tab));
        WinSendMsg(builtBook, BKM_SETSTATUSLINETEXT, MPFROMLONG(page), MPFROMP(tab));
        WinSendMsg(builtBook, BKM_SETDIMENSIONS, MPFROM2SHORT(125, 25), MPFROMSHORT(BKA_MAJORTAB));
        builtPages.push_back(dlg);
    }
    // The answer of the inner query, the first page's id, goes straight in as the page to turn to.
    WinSendMsg(builtBook, BKM_TURNTOPAGE,
               WinSendMsg(builtBook, BKM_QUERYPAGEID, nullptr, MPFROMSHORT(BKA_FIRST)), nullptr);
    // The book is marked as shown while the frame above it is still hidden, which alone must not
    // lead to any widget.
    WinShowWindow(builtBook, TRUE);
    return nullptr;
}

// What the notebook's messages answer, page by page.
struct BookAnswers {
    // The lists run in parallel: the same index in each belongs to the same page, in the order of
    // the book.
    std::vector<std::string> tabs, statuses;
    std::vector<HWND> windows;
    ULONG top, dimensions;
    std::vector<SWP> pageRects;
};

BookAnswers answersOfBook(HWND book) {
    BookAnswers a{};
    for (ULONG p = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, nullptr, MPFROMSHORT(BKA_FIRST)));
         p;
         p = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(p), MPFROMSHORT(BKA_NEXT)))) {
        char text[64] = {};
        // One structure serves both queries, so the tab text is copied out before the status text
        // overwrites it.
        BOOKTEXT bt{text, sizeof text};
        WinSendMsg(book, BKM_QUERYTABTEXT, MPFROMLONG(p), &bt);
        a.tabs.push_back(text);
        WinSendMsg(book, BKM_QUERYSTATUSLINETEXT, MPFROMLONG(p), &bt);
        a.statuses.push_back(text);
        const HWND window =
            HWNDFROMMP(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(p), nullptr));
        a.windows.push_back(window);
        // Zeroed first, so a position that could not be read shows as an empty rectangle.
        SWP swp{};
        WinQueryWindowPos(window, &swp);
        a.pageRects.push_back(swp);
    }
    a.top = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, nullptr, MPFROMSHORT(BKA_TOP)));
    a.dimensions =
        LONGFROMMR(WinSendMsg(book, BKM_QUERYDIMENSIONS, nullptr, MPFROMSHORT(BKA_MAJORTAB)));
    return a;
}

TEST(LazyNotebook, FrameClientAndNotebookGetWidgetsWhenTheFrameIsFirstShown) {
    WinRegisterClass(hab, "BuildingClient", buildingClientProc, 0, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_BORDER;
    HWND client = NULLHANDLE;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "BuildingClient", "Quindle", 0,
                                          NULLHANDLE, 0, &client);
    // The test stops here if the client did not build its book, since every step below works on
    // that handle.
    ASSERT_NE(builtBook, NULLHANDLE);
    for (HWND h : {frame, client, builtBook, builtPages[0]})
        EXPECT_FALSE(hasWidget(h)) << "no widget before the frame is shown: " << h;
    const BookAnswers before = answersOfBook(builtBook);
    EXPECT_EQ(before.tabs,
              (std::vector<std::string>{"About Quindle", "Archive Tools", "Base System"}));
    EXPECT_EQ(before.windows, builtPages);
    EXPECT_EQ(before.dimensions, 125u | (25u << 16));
    EXPECT_GT(before.pageRects[0].cx, 0) << "the top page stands in the page area already";

    // Showing the frame is the one step between the two sets of answers, so a difference between
    // them comes from making the widgets.
    WinSetWindowPos(frame, HWND_TOP, 68, 40, 428, 370, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    for (HWND h : {frame, client, builtBook, builtPages[0]})
        EXPECT_TRUE(hasWidget(h)) << "shown: " << h;
    EXPECT_FALSE(hasWidget(builtPages[1])) << "a page never on top";
    const BookAnswers after = answersOfBook(builtBook);
    EXPECT_EQ(after.tabs, before.tabs);
    EXPECT_EQ(after.statuses, before.statuses);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.dimensions, before.dimensions);
    // The indexes are good for both lists, because the window lists were found equal above and
    // each page adds one entry to either.
    for (size_t i = 0; i < after.pageRects.size(); ++i) {
        EXPECT_EQ(after.pageRects[i].x, before.pageRects[i].x) << i;
        EXPECT_EQ(after.pageRects[i].y, before.pageRects[i].y) << i;
        EXPECT_EQ(after.pageRects[i].cx, before.pageRects[i].cx) << i;
        EXPECT_EQ(after.pageRects[i].cy, before.pageRects[i].cy) << i;
    }
    // The view draws the record's book, and lays out the page area where the
    // record put the page.
    auto* view =
        static_cast<NotebookView*>(static_cast<QWidget*>(pm::findWindow(builtBook)->widget));
    EXPECT_EQ(view->book().tabPageIds().size(), 3u);
    EXPECT_EQ(view->book().find(view->topPage())->tab, "About Quindle");
    const QRect area = view->pageRect();
    // The vertical position is left out, as the record counts it from the bottom of the book and
    // the view from the top.
    EXPECT_EQ(before.pageRects[0].x, area.x());
    EXPECT_EQ(before.pageRects[0].cx, area.width());
    EXPECT_EQ(before.pageRects[0].cy, area.height());
    // This test has no fixture to clean up after it, so it removes its frame and the messages left
    // in the queue itself.
    WinDestroyWindow(frame);
    drainQueue();
}

} // namespace
