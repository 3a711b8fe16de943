// The whole start-up in process: the notebook it builds from a report, the
// state it leaves behind, and the loop that ends on Close.
#include "client.h"
#include "component_page.h"
#include "notebook_query.h"
#include "program_env.h"
#include "report.h"
#include "shell.h"
#include "startup.h"
#include "watch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <map>

#include <fstream>
#include <sstream>

namespace {

// Marks the end of one pump; it lies above WM_USER, out of the range of the system's own messages.
constexpr ULONG kPumpDone = WM_USER + 77;

// The members stand in the column order of the expectation file, which readExpectations relies on
// when it fills them by position.
struct PageExpectation {
    std::string tab, status, filename, componentId, version, type, currentCsd, priorCsd;
};

// Reads one page from each line, with tabs between the columns.
std::vector<PageExpectation> readExpectations(const std::string& path) {
    std::vector<PageExpectation> pages;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cols;
        std::stringstream row(line);
        for (std::string col; std::getline(row, col, '\t');)
            cols.push_back(col);
        // getline yields no column after a trailing tab, so a line whose last fields are empty
        // comes out short; the resize fills them with empty strings and keeps the eight indexes
        // below valid.
        cols.resize(8);
        pages.push_back({cols[0], cols[1], cols[2], cols[3], cols[4], cols[5], cols[6], cols[7]});
    }
    return pages;
}

// Runs startUp on a chosen report and keeps the queue, frame and client it yields. The report
// variable must be set before startWithReportSet, and TearDown closes whatever window the test has
// left open.
class Startup : public ProgramEnv {
  protected:
    void start(const std::string& report) {
        useReport(report);
        startWithReportSet();
    }

    // A report written here for the one test, from its lines.
    void startWithReport(const std::vector<std::string>& lines) {
        const std::string path = workDir + "/report.txt";
        std::ofstream out(path);
        for (const std::string& line : lines)
            out << line << "\n";
        // Closing writes the buffered lines out before start-up runs the command that reads them.
        out.close();
        // The variable is set directly because useReport would put the fixture directory in front
        // of the path.
        setenv("QUINDLE_TEST_REPORT", path.c_str(), 1);
        startWithReportSet();
    }

    void startWithReportSet() {
        // startUp registers the client class through this pointer, so the watching version has to
        // be in place first; otherwise nothing would be recorded in watch.
        registerClass = registerWatchedClient;
        ASSERT_TRUE(startUp(&queue, &frame));
        client = WinWindowFromID(frame, FID_CLIENT);
    }

    // Dispatches what is queued now, then comes back.
    void pump() {
        // The marker joins the queue behind the messages already posted, so these are dispatched
        // before the loop sees it.
        WinPostMsg(client, kPumpDone, nullptr, nullptr);
        QMSG msg;
        // The loop also ends when WinGetMsg returns FALSE, which it does on WM_QUIT; the marker
        // itself is not dispatched.
        while (WinGetMsg(anchorBlock, &msg, NULLHANDLE, 0, 0) && msg.msg != kPumpDone)
            WinDispatchMsg(anchorBlock, &msg);
    }

    void TearDown() override {
        // A test that has run the loop to its end itself sets frame to NULLHANDLE, and then there
        // is nothing left to close.
        if (frame != NULLHANDLE) {
            // Posted rather than sent, so that the message waits in the queue for the loop started
            // on the next line.
            WinPostMsg(client, WM_CLOSE, nullptr, nullptr);
            EXPECT_EQ(runUntilClosed(queue, frame), 0);
        }
        // The pointer is global and would otherwise carry the watching version into tests that use
        // another fixture.
        registerClass = WinRegisterClass;
        ProgramEnv::TearDown();
    }

    // The program page was inserted in front of the maker page, so it comes first. The size check
    // guards the two indexes below.
    void expectAboutPages(const std::vector<ULONG>& pages) {
        ASSERT_GE(pages.size(), 2u);
        EXPECT_EQ(queryTabText(notebook, pages[0]), "About Quindle");
        EXPECT_EQ(queryStatusText(notebook, pages[0]), "About Quindle");
        EXPECT_EQ(queryTabText(notebook, pages[1]), "About Birchgate");
        EXPECT_EQ(queryStatusText(notebook, pages[1]), "About Birchgate Software");
        EXPECT_EQ(topPage(notebook), pages[0]) << "the notebook opens on the about-program page";
    }

    void expectComponentPage(ULONG page, const PageExpectation& want) {
        SCOPED_TRACE(want.status);
        EXPECT_EQ(queryTabText(notebook, page), want.tab);
        EXPECT_EQ(queryStatusText(notebook, page), want.status);
        HWND dlg = pageWindow(notebook, page);
        // Without a dialog the field queries below would have nothing to read, so the check stops
        // here.
        ASSERT_NE(dlg, NULLHANDLE);
        EXPECT_EQ(itemText(dlg, kFilenameField), want.filename);
        EXPECT_EQ(itemText(dlg, kComponentIdField), want.componentId);
        EXPECT_EQ(itemText(dlg, kVersionField), want.version);
        EXPECT_EQ(itemText(dlg, kTypeField), want.type);
        EXPECT_EQ(itemText(dlg, kCurrentCsdField), want.currentCsd);
        EXPECT_EQ(itemText(dlg, kPriorCsdField), want.priorCsd);
    }

    // Measures a new notebook that was never given a tab size, so that the tests need no fixed
    // number for the layer's default.
    std::pair<USHORT, USHORT> defaultTabSize() {
        HWND fresh = WinCreateWindow(HWND_OBJECT, WC_NOTEBOOK, "", 0, 0, 0, 100, 100, NULLHANDLE,
                                     HWND_TOP, 1, nullptr, nullptr);
        auto size = tabSize(fresh);
        WinDestroyWindow(fresh);
        return size;
    }

    HMQ queue = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
};

TEST_F(Startup, EmptyReportLeavesOnlyTheAboutPagesWithDefaultTabs) {
    start("empty.txt");
    std::vector<ULONG> pages = pageIds(notebook);
    EXPECT_EQ(pages.size(), 2u);
    expectAboutPages(pages);
    auto fresh = defaultTabSize();
    // If the default were already the component pages' size, the comparison on the next line could
    // not tell whether a size had been set.
    ASSERT_NE(fresh, std::make_pair(kTabWidthPixels, kTabHeightPixels));
    EXPECT_EQ(tabSize(notebook), fresh);
    EXPECT_EQ(watch.tabSizes, std::vector<TabSizeMessage>{}) << "no tab size without a component";
}

TEST_F(Startup, CommandWithoutOutputLeavesOnlyTheAboutPages) {
    // The empty name unsets the report variable, whereas empty.txt above names a report file for
    // the command.
    start("");
    EXPECT_EQ(pageIds(notebook).size(), 2u);
    EXPECT_FALSE(reportFileExists());
    EXPECT_EQ(watch.tabSizes, std::vector<TabSizeMessage>{});
}

TEST_F(Startup, OneComponentStandsBehindTheAboutPages) {
    start("one.txt");
    std::vector<ULONG> pages = pageIds(notebook);
    ASSERT_EQ(pages.size(), 3u);
    expectAboutPages(pages);
    // Index 2 is the first page behind the two about pages. The comparison is exact, so the blanks
    // that lead the values count as part of the texts.
    expectComponentPage(pages[2],
                        {"Support Files", "Widget Runtime Support Files", "D:\\TOOLS\\WIDGET.LVL",
                         " QX7KB55R", " 7.2", " 2", " WR_725A", " WR_720A"});
    EXPECT_EQ(watch.tabSizes, (std::vector<TabSizeMessage>{{125, 25, BKA_MAJORTAB, 1}}));
}

TEST_F(Startup, ThirtyThreeComponentsStandInTabLabelOrder) {
    start("many.txt");
    std::vector<PageExpectation> want = readExpectations(fixture("many.expected"));
    ASSERT_EQ(want.size(), 33u);
    std::vector<ULONG> pages = pageIds(notebook);
    // 33 components and the two about pages make 35, which is why component i is looked up at
    // index i + 2.
    ASSERT_EQ(pages.size(), 35u);
    expectAboutPages(pages);
    for (size_t i = 0; i < want.size(); ++i)
        expectComponentPage(pages[i + 2], want[i]);
    // Each entry must count 1. A size sent ahead of its page would make the first entry count 0,
    // and a single size sent after all the pages would give one entry that counts 33.
    EXPECT_EQ(watch.tabSizes, std::vector<TabSizeMessage>(33, {125, 25, BKA_MAJORTAB, 1}))
        << "once for each component page, each after its page";
    EXPECT_EQ(tabSize(notebook), std::make_pair(USHORT(125), USHORT(25)));
}

TEST_F(Startup, LeavesTheFinishedWindowAndNoWaitFeedback) {
    start("one.txt");
    // The watching procedures write these lines as the messages pass, so the list checks the order
    // of events, which the finished window could not show.
    EXPECT_EQ(watch.moments, (std::vector<std::string>{
                                 "wait dialog destroyed, pointer wait, notebook not shown",
                                 "notebook shown, pointer arrow, wait dialog gone",
                             }))
        << "the wait feedback ends, dialog first, before the notebook is shown";
    EXPECT_FALSE(WinIsWindow(anchorBlock, waitDialog)) << "the wait dialog is destroyed";
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    EXPECT_FALSE(reportFileExists());

    SWP pos{};
    WinQueryWindowPos(frame, &pos);
    EXPECT_EQ(pos.x, 68);
    EXPECT_EQ(pos.y, 40);
    EXPECT_EQ(pos.cx, 428);
    EXPECT_EQ(pos.cy, 370);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    char title[32] = {};
    WinQueryWindowText(frame, sizeof title, title);
    EXPECT_STREQ(title, "Quindle");

    char className[32] = {};
    WinQueryClassName(client, sizeof className, className);
    EXPECT_STREQ(className, "MyClass");
    EXPECT_EQ(WinQueryWindow(notebook, QW_PARENT), client);
    EXPECT_EQ(WinQueryWindowUShort(notebook, QWS_ID), kNotebookId);
    EXPECT_TRUE(WinIsWindowVisible(notebook));
    // The position is relative to the client, so 0, 0 puts the notebook in the client's corner. It
    // has the frame's full width of 428, while its height is 18 less than the frame's 370.
    WinQueryWindowPos(notebook, &pos);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
    EXPECT_EQ(pos.cx, 428);
    EXPECT_EQ(pos.cy, 352);
    WinQueryWindowText(notebook, sizeof title, title);
    EXPECT_STREQ(title, "Quindle");
    // The low 16 bits of a window style belong to the window's class and the high 16 to the
    // general WS_ styles, so the mask leaves just the notebook's own.
    EXPECT_EQ(WinQueryWindowULong(notebook, QWL_STYLE) & 0xFFFF,
              BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | BKS_SPIRALBIND | BKS_STATUSTEXTCENTER);

    char font[32] = {};
    // QPF_NOINHERIT restricts the query to what is set on the notebook itself; a font inherited
    // from an owner would not count.
    WinQueryPresParam(notebook, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, QPF_NOINHERIT);
    EXPECT_STREQ(font, "8.Tms Rmn");
    LONG colour = 0;
    WinQueryPresParam(notebook, PP_FOREGROUNDCOLORINDEX, 0, nullptr, sizeof colour, &colour,
                      QPF_NOINHERIT);
    EXPECT_EQ(colour, CLR_BLACK);
}

// Every page, about pages and component pages alike, has a major tab and a
// status line.
TEST_F(Startup, EveryPageHasAMajorTabAndAStatusLine) {
    start("one.txt");
    const std::vector<ULONG> pages = pageIds(notebook);
    ASSERT_EQ(pages.size(), 3u);
    // The two about pages come first, then the component page. Minor tabs are part of the mask
    // below but not of these values, so a page that had one would fail.
    const USHORT expected[] = {BKA_MAJOR | BKA_STATUSTEXTON, BKA_MAJOR | BKA_STATUSTEXTON,
                               BKA_MAJOR | BKA_STATUSTEXTON};
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(
            SHORT1FROMMR(WinSendMsg(notebook, BKM_QUERYPAGESTYLE, MPFROMLONG(pages[i]), nullptr)) &
                (BKA_MAJOR | BKA_MINOR | BKA_STATUSTEXTON),
            expected[i])
            << queryTabText(notebook, pages[i]);
}

// The main frame: title bar, system menu, minimise button, thin border,
// task-list entry and icon; no maximise button and no sizing border.
TEST(FrameFlags, MainWindowAsksForMinimiseAndTaskListOnly) {
    EXPECT_EQ(kFrameFlags, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_BORDER |
                               FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON);
    // The flags add up as 0x1 + 0x2 + 0x10 for title bar, system menu and minimise button, 0x200 +
    // 0x400 + 0x800 for border, shell position and task list, and 0x4000 for the icon.
    EXPECT_EQ(kFrameFlags, 0x4E13u);
    EXPECT_FALSE(kFrameFlags & (FCF_MAXBUTTON | FCF_SIZEBORDER));
}

// The tabs stand on pale grey, as the page does; their texts in black.
TEST_F(Startup, MajorTabsArePaleGray) {
    start("one.txt");
    const std::string path = workDir + "/notebook.png";
    ASSERT_TRUE(PmCaptureWindow(notebook, path.c_str()));
    const QImage image(QString::fromStdString(path));
    // QImage has read the whole file by now, so the picture can go before the checks that might
    // end the test.
    std::remove(path.c_str());
    ASSERT_EQ(image.size(), QSize(428, 352));
    // The right-hand end of the first tab, past its text.
    std::map<QRgb, int> colours;
    // Samples 12 rows of 20 pixels, 240 in all, and counts each colour with its alpha bits masked
    // off. The coordinates depend on the window size checked above and on the tabs' place at the
    // right.
    for (int y = 42; y < 54; ++y)
        for (int x = 395; x < 415; ++x)
            ++colours[image.pixel(x, y) & 0xFFFFFF];
    // The most frequent colour decides, so a few pixels of an edge or a stray mark do not change
    // the result.
    auto most = std::max_element(colours.begin(), colours.end(),
                                 [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(most->first, 0xCCCCCCu) << std::hex << most->first;
}

// Dialogs normally answer Enter and Escape with DID_OK and DID_CANCEL, whose default handling
// dismisses them; a page dismissed in that way would leave its tab with nothing to show.
TEST_F(Startup, EnterAndEscapeLeaveEveryKindOfPageInPlace) {
    start("one.txt");
    std::vector<ULONG> pages = pageIds(notebook);
    ASSERT_EQ(pages.size(), 3u);
    for (ULONG page : pages) {
        SCOPED_TRACE(queryTabText(notebook, page));
        WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(page), nullptr);
        // Lets the messages that turning the page has posted run, so that the dialog is visible
        // before it gets keys.
        pump();
        HWND dlg = pageWindow(notebook, page);
        ASSERT_TRUE(WinIsWindowVisible(dlg));
        // VK_NEWLINE is the main Enter key and VK_ENTER the one on the number pad, so both are
        // tried.
        for (USHORT key : {VK_NEWLINE, VK_ENTER, VK_ESC}) {
            WinSendMsg(dlg, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, key));
            WinSendMsg(dlg, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | KC_KEYUP), MPFROM2SHORT(0, key));
        }
        // The commands are also sent directly, because that gives their result, which a key press
        // does not.
        for (USHORT command : {DID_OK, DID_CANCEL})
            EXPECT_EQ(LONGFROMMR(WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(command),
                                            MPFROM2SHORT(CMDSRC_OTHER, FALSE))),
                      0u);
        // A key may post its command instead of sending it, so the queue is emptied before the
        // page is checked.
        pump();
        EXPECT_TRUE(WinIsWindow(anchorBlock, dlg));
        EXPECT_TRUE(WinIsWindowVisible(dlg));
        EXPECT_EQ(topPage(notebook), page);
        EXPECT_EQ(pageIds(notebook).size(), 3u);
    }
}

TEST_F(Startup, ComponentFieldsAreReadOnlyButSelectable) {
    start("one.txt");
    HWND dlg = pageWindow(notebook, pageIds(notebook).at(2));
    for (ULONG id : {kFilenameField, kTypeField, kCurrentCsdField, kPriorCsdField,
                     kComponentIdField, kVersionField}) {
        SCOPED_TRACE(id);
        HWND field = WinWindowFromID(dlg, id);
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(field, EM_QUERYREADONLY, nullptr, nullptr)));
        auto length = USHORT(WinQueryWindowTextLength(field));
        // The selection runs from 1 to the length, so a text of one character would leave it
        // empty. The shortest text here is the type, a blank and a 2, where 1 to 2 selects one
        // character.
        ASSERT_GT(length, 1);
        WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(1, length), nullptr);
        MRESULT sel = WinSendMsg(field, EM_QUERYSEL, nullptr, nullptr);
        EXPECT_EQ(SHORT1FROMMR(sel), 1);
        EXPECT_EQ(SHORT2FROMMR(sel), length);
    }
}

// The layer has no clipboard query of its own, so this one reads the
// toolkit's clipboard.
TEST_F(Startup, ComponentFieldTextCanBeCopied) {
    start("one.txt");
    HWND dlg = pageWindow(notebook, pageIds(notebook).at(2));
    HWND field = WinWindowFromID(dlg, kFilenameField);
    // Emptied first, so that text left by something else cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, USHORT(WinQueryWindowTextLength(field))), nullptr);
    WinSendMsg(field, EM_COPY, nullptr, nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "D:\\TOOLS\\WIDGET.LVL");
    EXPECT_EQ(itemText(dlg, kFilenameField), "D:\\TOOLS\\WIDGET.LVL") << "copying leaves the text";
}

// The fixture's texts reach some limits exactly: the version, a blank and 7.2, fills its 4
// characters, and each CSD level, a blank and seven more, fills its 8.
TEST_F(Startup, ComponentFieldsTakeTheirTextLimits) {
    start("one.txt");
    HWND dlg = pageWindow(notebook, pageIds(notebook).at(2));
    struct {
        ULONG id;
        ULONG limit;
    } limits[] = {{kFilenameField, 125}, {kTypeField, 3},         {kCurrentCsdField, 8},
                  {kPriorCsdField, 8},   {kComponentIdField, 10}, {kVersionField, 4}};
    for (auto [id, limit] : limits)
        EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, id, EM_QUERYTEXTLIMIT, nullptr, nullptr)),
                  limit)
            << id;
}

// Each field takes its limit before its text, so that a text longer than
// the entry field's first limit of 32 characters stands whole.
TEST_F(Startup, LongTextsStandWholeInTheirFields) {
    // 54 characters, which is over the first limit of 32 and under the 125 the filename field is
    // given.
    const std::string name = "D:\\APPLICATIONS\\WIDGET RUNTIME SUPPORT\\SYSLEVEL.WIDGET";
    ASSERT_GT(name.size(), 32u);
    startWithReport({name, "Widget Runtime Support Files", "Level 7.25 ID QX7KB55R2", "Type 2",
                     "Current CSD: WR_725A", "Prior CSD: WR_720A", ""});
    const std::vector<ULONG> pages = pageIds(notebook);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(itemText(pageWindow(notebook, pages[2]), kFilenameField), name);
}

// A window procedure is a plain function with no room for test state, so the procedure it replaces
// and the messages it notes are kept in these two globals.
PFNWP clientsOwnProc = nullptr;
std::vector<ULONG> clientHeard;

// Notes what the client gets on the way to the end of the loop.
MRESULT noteClose(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Only these two messages are noted, but every message goes on to the replaced procedure,
    // without which the close would post no quit and the loop would not end.
    if (msg == WM_CLOSE || msg == WM_DESTROY)
        clientHeard.push_back(msg);
    return clientsOwnProc(hwnd, msg, mp1, mp2);
}

// Close from the system menu reaches the client as WM_CLOSE; the loop ends
// on the quit it posts, and the frame and client go with the status 0.
TEST_F(Startup, CloseFromTheSystemMenuEndsTheLoopWithZero) {
    start("empty.txt");
    // The list is global, so what an earlier run of the test noted must go first.
    clientHeard.clear();
    // Subclassing after start-up puts noteClose in front of the procedure the class was registered
    // with, so it hears each message first.
    clientsOwnProc = WinSubclassWindow(client, noteClose);
    // Goes to the frame, as a choice in its system menu does, so the frame's step of passing the
    // close on to the client is tested too.
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(runUntilClosed(queue, frame), 0);
    // The window is gone by now; this keeps TearDown from closing it and running the loop a second
    // time.
    frame = NULLHANDLE;
    EXPECT_EQ(clientHeard, (std::vector<ULONG>{WM_CLOSE, WM_DESTROY}));
}

// Stands in for WinRegisterClass and fails at once, registering nothing.
BOOL refuseClass(HAB, PCSZ, PFNWP, ULONG, ULONG) {
    return FALSE;
}

// Derives from ProgramEnv instead of Startup because no window comes into being, so there is
// nothing to close; just the class pointer needs putting back.
class RefusedClass : public ProgramEnv {
  protected:
    void TearDown() override {
        registerClass = WinRegisterClass;
        ProgramEnv::TearDown();
    }
};

TEST_F(RefusedClass, EndsWithOneBeforeAnythingIsShownOrRun) {
    useReport("one.txt");
    registerClass = refuseClass;
    // Runs the program's whole main function, so the exit status is checked along with what
    // start-up left undone.
    EXPECT_EQ(quindleMain(), 1);
    EXPECT_EQ(waitDialog, NULLHANDLE);
    EXPECT_NE(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    EXPECT_FALSE(reportFileExists()) << "the report command must not have run";
    EXPECT_EQ(componentCount, 0);
}

} // namespace
