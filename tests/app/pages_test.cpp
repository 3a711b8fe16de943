// The page insertions on a notebook of the test's own.
#include "about_pages.h"
#include "component_page.h"
#include "notebook_query.h"
#include "report.h"
#include "shell.h"
#include "watch.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives the insertion functions the globals they work on: they take no arguments, so the notebook
// and the page texts must be in place before a call. The notebook's parent is HWND_OBJECT, which
// keeps it off the screen.
class Pages : public ::testing::Test {
  protected:
    void SetUp() override {
        anchorBlock = WinInitialize(0);
        queue = WinCreateMsgQueue(anchorBlock, 0);
        notebook = WinCreateWindow(HWND_OBJECT, WC_NOTEBOOK, "", 0, 0, 0, 428, 352, NULLHANDLE,
                                   HWND_TOP, 100, nullptr, nullptr);
    }
    void TearDown() override {
        // The window goes before the queue it was created under, and the queue before the anchor
        // block; the global is cleared so that no later test meets a dead handle.
        WinDestroyWindow(notebook);
        notebook = NULLHANDLE;
        WinDestroyMsgQueue(queue);
        WinTerminate(anchorBlock);
    }

    // Fills the shared text buffers that the next insertion reads. strcpy checks no sizes, so the
    // texts given must fit their buffers.
    static void setPageTexts(const char* name, const char* tab, const char* filename) {
        std::strcpy(nameText, name);
        std::strcpy(tabText, tab);
        std::strcpy(filenameText, filename);
        std::strcpy(componentIdText, " ID1");
        std::strcpy(versionText, " 1.0");
        std::strcpy(typeText, "N/A");
        std::strcpy(currentCsdText, " CSD1");
        std::strcpy(priorCsdText, " CSD0");
    }

    HMQ queue = NULLHANDLE;
};

TEST_F(Pages, EveryComponentPageSetsTheTabSizeOnceAndNoAboutPageDoes) {
    watchNotebook(notebook);
    // 125 by 25, for major tabs, with exactly one component page given since the previous size
    // message.
    const std::vector<TabSizeMessage> once{{125, 25, BKA_MAJORTAB, 1}};
    const struct {
        const char* page;
        ULONG (*insert)();
        std::vector<TabSizeMessage> sent;
    } steps[] = {
        {"about the maker", insertAboutMakerPage, {}},
        {"first component", insertComponentPage, once},
        {"about the program", insertAboutProgramPage, {}},
        {"second component", insertComponentPage, once},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page);
        setPageTexts(step.page, "Tab", "f");
        // Forgetting the earlier messages leaves just this step's own to compare; an about page
        // must leave the list empty.
        watch.tabSizes.clear();
        step.insert();
        EXPECT_EQ(watch.tabSizes, step.sent);
    }
    EXPECT_EQ(tabSize(notebook), std::make_pair(USHORT(125), USHORT(25)));
}

// The order grows from One, Two to maker, One, Two and then program, maker, One, Two, so the page
// inserted last is at one end and also on top.
TEST_F(Pages, ComponentPagesGoLastAndAboutPagesFirstEachTurnedTo) {
    setPageTexts("One", "1", "f1");
    insertComponentPage();
    setPageTexts("Two", "2", "f2");
    insertComponentPage();
    std::vector<ULONG> pages = pageIds(notebook);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(queryTabText(notebook, pages[1]), "2");
    EXPECT_EQ(topPage(notebook), pages[1]);

    insertAboutMakerPage();
    pages = pageIds(notebook);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(queryTabText(notebook, pages[0]), "About Birchgate");
    EXPECT_EQ(topPage(notebook), pages[0]);
    insertAboutProgramPage();
    pages = pageIds(notebook);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(queryTabText(notebook, pages[0]), "About Quindle");
    EXPECT_EQ(topPage(notebook), pages[0]);
    EXPECT_EQ(queryTabText(notebook, pages[3]), "2");
}

// The page must hold its own copy of the texts, since the second setPageTexts overwrites the very
// buffers it was built from.
TEST_F(Pages, PageTextsMayBeRefilledOnceThePageIsIn) {
    setPageTexts("Kernel", "Kernel", "/boot/vmlinuz");
    insertComponentPage();
    setPageTexts("Overwritten", "Other", "/elsewhere");
    ULONG page = pageIds(notebook).at(0);
    EXPECT_EQ(queryStatusText(notebook, page), "Kernel");
    EXPECT_EQ(queryTabText(notebook, page), "Kernel");
    EXPECT_EQ(itemText(pageWindow(notebook, page), kFilenameField), "/boot/vmlinuz");
}

TEST_F(Pages, ComponentPageIsDarkBlueOnPaleGray) {
    setPageTexts("Kernel", "Kernel", "/boot/vmlinuz");
    insertComponentPage();
    HWND dlg = pageWindow(notebook, pageIds(notebook).at(0));
    LONG colour = 0;
    WinQueryPresParam(dlg, PP_FOREGROUNDCOLORINDEX, 0, nullptr, sizeof colour, &colour,
                      QPF_NOINHERIT);
    EXPECT_EQ(colour, CLR_DARKBLUE);
    // colour still holds the dark blue here, so a query that wrote nothing would fail the check
    // below.
    WinQueryPresParam(dlg, PP_BACKGROUNDCOLORINDEX, 0, nullptr, sizeof colour, &colour,
                      QPF_NOINHERIT);
    EXPECT_EQ(colour, CLR_PALEGRAY);
}

// The default dialog procedure dismisses a dialog on WM_COMMAND, so a zero result and a dialog
// still visible show that plainDlgProc keeps the commands from it.
TEST(PlainDialog, CommandsGiveZeroAndDismissNothing) {
    HAB hab = WinInitialize(0);
    HMQ queue = WinCreateMsgQueue(hab, 0);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_OBJECT, plainDlgProc, NULLHANDLE, 101, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    WinShowWindow(dlg, TRUE);
    for (USHORT command : {DID_OK, DID_CANCEL})
        EXPECT_EQ(LONGFROMMR(WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(command),
                                        MPFROM2SHORT(CMDSRC_OTHER, FALSE))),
                  0u);
    EXPECT_TRUE(WinIsWindowVisible(dlg));
    WinDestroyWindow(dlg);
    WinDestroyMsgQueue(queue);
    WinTerminate(hab);
}

} // namespace
