// The smaller controls: push buttons and the default button, the
// multi-line entry field, static text alignment and a frame's title.
#include "internal.h"
#include "support.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The frame comes first and its controls follow. Button 302 carries BS_DEFAULT and 303 does not,
// which the Enter and dialog-code tests rely on. The field 304 starts with the text "one".
const DLGITEM kItems[] = {
    {WC_FRAME, 300, 10, 10, 150, 80, FS_DLGBORDER, 0, "Buttons", nullptr, 0},
    {WC_ENTRYFIELD, 301, 10, 50, 100, 8, ES_LEFT | WS_VISIBLE, 0, "", nullptr, 0},
    {WC_BUTTON, 302, 10, 10, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_VISIBLE, 0, "~OK", nullptr, 0},
    {WC_BUTTON, 303, 60, 10, 40, 14, BS_PUSHBUTTON | WS_VISIBLE, 0, "Help", nullptr, 0},
    {WC_MLE, 304, 10, 30, 100, 16, MLS_WORDWRAP | WS_VISIBLE, 0, "one", nullptr, 0},
};
// The last value is the number of entries in kItems, the frame included: one frame and four
// controls make 5. It must change together with the table.
const DLGTEMPLATE kTemplate{437, 0, kItems, 5};
const RESOURCE kResources[] = {{RT_DIALOG, 9300, &kTemplate, sizeof kTemplate}};
// Its constructor runs during static initialisation, so the dialog is registered before a test
// loads it by the id 9300. It stands below the tables because objects in one source file are
// initialised in the order of their definition.
struct Registered {
    Registered() { PmAddResources(kResources, 1); }
} registered;

// Dialog procedure that logs each message before acting on it. It answers WM_COMMAND itself, since
// the default dialog procedure would end the dialog on it; the dialog thus stays up and its
// controls can still be queried after a button press.
MRESULT keepOpen(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    messageLog.push_back({hwnd, msg, mp1, mp2});
    if (msg == WM_COMMAND)
        return nullptr;
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Controls : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log is shared between tests, so it is emptied before the dialog loads; what loading
        // and showing send is still logged.
        messageLog.clear();
        dlg = WinLoadDlg(HWND_DESKTOP, HWND_OBJECT, keepOpen, NULLHANDLE, 9300, nullptr);
        WinShowWindow(dlg, TRUE);
    }
    void TearDown() override { WinDestroyWindow(dlg); }
    QWidget* item(ULONG id) { return pm::realisedWidget(WinWindowFromID(dlg, id)); }
    // Picks the WM_COMMAND messages sent to the dialog itself out of the log, in order of arrival,
    // as pairs of control id (low half of mp1) and source (low half of mp2). A click on Help gives
    // {303, CMDSRC_PUSHBUTTON}.
    std::vector<std::pair<USHORT, USHORT>> commands() {
        std::vector<std::pair<USHORT, USHORT>> out;
        for (const auto& m : messageLog) {
            if (m.hwnd == dlg && m.msg == WM_COMMAND)
                out.emplace_back(SHORT1FROMMP(m.mp1), SHORT1FROMMP(m.mp2));
        }
        return out;
    }
    HWND dlg = NULLHANDLE;
};

TEST_F(Controls, ClickedButtonTellsItsOwner) {
    QTest::mouseClick(item(303), Qt::LeftButton);
    EXPECT_EQ(commands(), (std::vector<std::pair<USHORT, USHORT>>{{303, CMDSRC_PUSHBUTTON}}));
}

TEST_F(Controls, EnterPressesTheDefaultButton) {
    // The key goes to the entry field, not to a button. The field does not claim Enter in its
    // dialog code, so the dialog gets the key and presses 302, and the command names the button as
    // its source.
    QTest::keyClick(item(301), Qt::Key_Return);
    EXPECT_EQ(commands(), (std::vector<std::pair<USHORT, USHORT>>{{302, CMDSRC_PUSHBUTTON}}));
    EXPECT_TRUE(static_cast<QPushButton*>(item(302))->isDefault());
}

TEST_F(Controls, MultiLineFieldKeepsEnterAndWrapsWhenAsked) {
    auto* edit = static_cast<QPlainTextEdit*>(item(304));
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Typing starts where the cursor stands, so it is moved behind "one" first; otherwise the new
    // line and "two" could land in front of it.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "two");
    // An empty list shows that the field kept Enter as a line break and the default button was not
    // pressed.
    EXPECT_TRUE(commands().empty());
    char text[32];
    WinQueryDlgItemText(dlg, 304, sizeof text, text);
    EXPECT_STREQ(text, "one\ntwo");
    // The other direction: text set through the window must show up in the widget that already
    // exists.
    WinSetDlgItemText(dlg, 304, "three");
    EXPECT_EQ(edit->toPlainText(), "three");
}

// Each control says what it is to the dialog manager and which of the keys
// that end a dialog, move the focus or move within a group it uses itself;
// the keys it leaves reach the dialog (the tests above press them).
TEST_F(Controls, EachControlSaysWhichKeysItUsesItself) {
    constexpr ULONG kBoth = DLGC_WANTENTER | DLGC_WANTESCAPE;
    constexpr ULONG kAll = kBoth | DLGC_WANTARROWS;
    const std::pair<ULONG, ULONG> table[] = {
        {301, DLGC_ENTRYFIELD},
        {302, kBoth | DLGC_PUSHBUTTON | DLGC_DEFAULT},
        {303, kBoth | DLGC_PUSHBUTTON},
        {304, kAll | DLGC_WANTTAB | DLGC_MLE},
    };
    for (const auto& [id, keys] : table)
        EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dlg, id, WM_QUERYDLGCODE, nullptr, nullptr)), keys)
            << id;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(dlg, WM_QUERYDLGCODE, nullptr, nullptr)), 0u) << "the frame";
    // The template has no static text, so one is added here as a child of the dialog; it goes when
    // TearDown destroys the dialog.
    HWND text = WinCreateWindow(dlg, WC_STATIC, "label", SS_TEXT, 0, 0, 50, 10, dlg, HWND_TOP, 305,
                                nullptr, nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(text, WM_QUERYDLGCODE, nullptr, nullptr)), DLGC_STATIC);
    // The notebook is created under HWND_OBJECT, outside the dialog's tree, so the test has to
    // destroy it itself.
    HWND book = WinCreateWindow(HWND_OBJECT, WC_NOTEBOOK, "", 0, 0, 0, 100, 100, NULLHANDLE,
                                HWND_TOP, 1, nullptr, nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, WM_QUERYDLGCODE, nullptr, nullptr)), kAll | DLGC_WANTTAB);
    WinDestroyWindow(book);
}

// The answer comes from the control's record: the same before its widget
// is made (its parent not yet shown) as after.
TEST(DialogCodes, EachControlAnswersBeforeAndAfterItsWidgetIsMade) {
    constexpr ULONG kBoth = DLGC_WANTENTER | DLGC_WANTESCAPE;
    constexpr ULONG kAll = kBoth | DLGC_WANTARROWS;
    const struct {
        PCSZ cls;
        ULONG style, keys;
    } table[] = {
        {WC_ENTRYFIELD, ES_LEFT, DLGC_ENTRYFIELD},
        {WC_BUTTON, BS_PUSHBUTTON | BS_DEFAULT, kBoth | DLGC_PUSHBUTTON | DLGC_DEFAULT},
        {WC_BUTTON, BS_PUSHBUTTON, kBoth | DLGC_PUSHBUTTON},
        {WC_MLE, MLS_WORDWRAP, kAll | DLGC_WANTTAB | DLGC_MLE},
        {WC_STATIC, SS_TEXT, DLGC_STATIC},
        {WC_NOTEBOOK, 0, kAll | DLGC_WANTTAB},
    };
    // The parent is created without WS_VISIBLE. Its children have that style, yet get no widget
    // until the parent is shown, and the first round of answers depends on this.
    const HWND parent = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 300, 200, NULLHANDLE,
                                        HWND_TOP, 1, nullptr, nullptr);
    std::vector<HWND> controls;
    // Handles are stored in the order of the table, so one index serves both. The ids follow the
    // count so far: 10 for the first row, 15 for the sixth.
    for (const auto& row : table)
        controls.push_back(WinCreateWindow(parent, row.cls, "", row.style | WS_VISIBLE, 0, 0, 100,
                                           50, parent, HWND_TOP, ULONG(controls.size() + 10),
                                           nullptr, nullptr));
    auto answers = [&](bool realised) {
        for (size_t i = 0; i < controls.size(); ++i) {
            // Checks the state before the answer; without it, both rounds could run with widgets
            // present and the comparison would prove nothing.
            EXPECT_EQ(pm::findWindow(controls[i])->widget != nullptr, realised) << i;
            EXPECT_EQ(LONGFROMMR(WinSendMsg(controls[i], WM_QUERYDLGCODE, nullptr, nullptr)),
                      table[i].keys)
                << table[i].cls << (realised ? " with its widget" : " without a widget");
        }
    };
    answers(false);
    WinShowWindow(parent, TRUE);
    answers(true);
    WinDestroyWindow(parent);
}

TEST(StaticText, DrawingFlagsGiveTheAlignment) {
    HWND parent = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 100, 100, NULLHANDLE,
                                  HWND_TOP, 1, nullptr, nullptr);
    // The drawing flags share the style word with SS_TEXT. Each row pairs one horizontal and one
    // vertical setting; DT_LEFT alone expects the top as its vertical place.
    const std::pair<ULONG, Qt::Alignment> table[] = {
        {DT_LEFT, Qt::AlignLeft | Qt::AlignTop},
        {DT_CENTER | DT_VCENTER, Qt::AlignHCenter | Qt::AlignVCenter},
        {DT_RIGHT | DT_BOTTOM, Qt::AlignRight | Qt::AlignBottom},
        {DT_LEFT | DT_VCENTER, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const auto& [flags, alignment] : table) {
        HWND s = WinCreateWindow(parent, WC_STATIC, "text", SS_TEXT | flags | WS_VISIBLE, 0, 0, 50,
                                 10, parent, HWND_TOP, 1, nullptr, nullptr);
        // The downcast to QLabel is unchecked, so it holds just as long as a static text is
        // realised as a QLabel.
        auto* label = static_cast<QLabel*>(static_cast<QWidget*>(pm::realisedWidget(s)));
        EXPECT_EQ(label->alignment(), alignment) << flags;
        EXPECT_FALSE(label->wordWrap());
    }
    HWND wrapped = WinCreateWindow(parent, WC_STATIC, "a b c", SS_TEXT | DT_WORDBREAK, 0, 0, 5, 30,
                                   parent, HWND_TOP, 1, nullptr, nullptr);
    EXPECT_TRUE(
        static_cast<QLabel*>(static_cast<QWidget*>(pm::realisedWidget(wrapped)))->wordWrap());
    WinDestroyWindow(parent);
}

TEST(StaticText, IsDarkBlueUnlessAColourIsGivenOrInherited) {
    HWND parent = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 100, 100, NULLHANDLE,
                                  HWND_TOP, 1, nullptr, nullptr);
    HWND s = WinCreateWindow(parent, WC_STATIC, "text", SS_TEXT | WS_VISIBLE, 0, 0, 50, 10, parent,
                             HWND_TOP, 1, nullptr, nullptr);
    // The same label pointer is read before and after the colour change, so the parent's new
    // colour must reach the existing widget; a replaced widget would leave this pointer dangling.
    QWidget* label = pm::realisedWidget(s);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    LONG black = CLR_BLACK;
    WinSetPresParam(parent, PP_FOREGROUNDCOLORINDEX, sizeof black, &black);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    WinDestroyWindow(parent);
}

// A headline whose glyphs the item's height would cut ("24.Tms Rmn" in an
// item 28 pixels high) stands whole within it: the first and last rows of
// the item hold no ink, and the headline is still of headline size. A text
// that fits keeps the toolkit's line placement.
TEST(StaticText, HeadlineGlyphsStandWholeInTheirItem) {
    const struct {
        const char* text;
        int height;
    } cases[] = {{"Birchgate", 28}, {"Quindle", 34}, {"Software", 34}, {"Birchgate", 48}};
    HWND parent = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 300, 100, NULLHANDLE,
                                  HWND_TOP, 1, nullptr, nullptr);
    // A writable array, so that sizeof gives the whole string with its terminator (11 bytes here)
    // as the length of the parameter.
    char font[] = "24.Tms Rmn";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.height));
        HWND h = WinCreateWindow(parent, WC_STATIC, c.text,
                                 SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE, 0, 0, 258, c.height,
                                 parent, HWND_TOP, 2, nullptr, nullptr);
        WinSetPresParam(h, PP_FONTNAMESIZE, sizeof font, font);
        // A white ground makes ink easy to tell by grey value: white is 255, while the default
        // dark blue (0, 0, 128) gives 20, well below the limit of 160. Faint edge pixels above the
        // limit do not count.
        LONG white = CLR_WHITE;
        WinSetPresParam(h, PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
        const QImage image = pm::realisedWidget(h)->grab().toImage();
        // Rows are scanned from the top, so first keeps the first row with ink and last ends on
        // the lowest one. If nothing is drawn, first stays -1 and the check below fails.
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    first = first < 0 ? y : first;
                    last = y;
                }
        EXPECT_GT(first, 0) << "nothing cut at the top";
        EXPECT_LT(last, c.height - 1) << "nothing cut at the bottom";
        // For the item 28 high, ink may lie in rows 1 to 26, a difference of at most 25; at least
        // 21 is asked for, so shrinking the text too far fails as well.
        EXPECT_GE(last - first, 21) << "still a headline";
        // Texts of one font under one parent share the smallest size needed, so a headline left
        // over from one case could shrink the next.
        WinDestroyWindow(h);
    }
    WinDestroyWindow(parent);
}

// The ink of a text item on white: its width and height.
QSize inkOf(HWND h) {
    const QImage image = pm::realisedWidget(h)->grab().toImage();
    // The rectangle starts null and uniting it with a pixel gives that pixel, so it grows to the
    // bounds of the ink. Without any ink the size is 0 by 0.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ink |= QRect(x, y, 1, 1);
    return ink.size();
}

// Makes a headline with the font and width of the test above, on the white ground that inkOf
// needs. It belongs to the parent given, which takes it along when destroyed.
HWND headline(HWND parent, const char* text, int height) {
    HWND h = WinCreateWindow(parent, WC_STATIC, text, SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE,
                             0, 0, 258, height, parent, HWND_TOP, 2, nullptr, nullptr);
    char font[] = "24.Tms Rmn";
    WinSetPresParam(h, PP_FONTNAMESIZE, sizeof font, font);
    LONG white = CLR_WHITE;
    WinSetPresParam(h, PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
    return h;
}

// The texts of one dialog in one font draw at one size, the smallest that
// any of them needs: a headline that fits its item draws as small as its
// other half, which its item cuts; under another parent it keeps its size.
TEST(StaticText, OneFontDrawsAtOneSizeWithinADialog) {
    HWND page = WinCreateWindow(HWND_DESKTOP, kLogClass, "", WS_VISIBLE, 0, 0, 300, 100, NULLHANDLE,
                                HWND_TOP, 1, nullptr, nullptr);
    HWND other = WinCreateWindow(HWND_DESKTOP, kLogClass, "", WS_VISIBLE, 0, 0, 300, 100,
                                 NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    // The same word in the same font and width three times, so that a difference in ink can come
    // just from the item's height or from its parent.
    HWND cut = headline(page, "Birchgate", 28);
    HWND roomy = headline(page, "Birchgate", 48);
    HWND alone = headline(other, "Birchgate", 48);
    // Both texts of the page are realised before either is measured, because the size of one
    // depends on what the other needs.
    pm::realiseTree(*pm::findWindow(page));
    const QSize small = inkOf(cut), shared = inkOf(roomy), own = inkOf(alone);
    EXPECT_EQ(shared, small) << "one size within the dialog";
    EXPECT_GT(own.height(), small.height()) << "another dialog keeps the font's size";
    EXPECT_GT(own.width(), small.width());
    WinDestroyWindow(page);
    WinDestroyWindow(other);
}

TEST(FrameTitle, FollowsTheWindowText) {
    ULONG flags = FCF_TITLEBAR;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "Quindle", 0, NULLHANDLE, 0, nullptr);
    // The window text is in the platform's code page, where byte 0x81 is a u with diaeresis; the
    // widget's title must hold it as U+00FC. This covers the conversion as well as the update
    // after creation.
    WinSetWindowText(frame, "Quindle \x81");
    EXPECT_EQ(pm::realisedWidget(frame)->windowTitle(), QString::fromUtf8("Quindle \u00FC"));
    WinDestroyWindow(frame);
}

} // namespace
