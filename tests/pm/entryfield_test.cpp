// Entry fields: the text limit cuts, a read-only field keeps its text under
// any key but lets the user select and copy it.
#include "internal.h"
#include "support.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives entry fields from two sides: through window calls and messages on the handle, and through
// the QLineEdit that pm::realisedWidget gives for that handle. Each test starts with a new parent
// window, makes its fields in it with field(), and then compares what textOf() reads from the
// window with what editOf() shows in the widget. The fields are children of that parent, so
// TearDown takes them down with it.
class EntryField : public ::testing::Test {
  protected:
    void SetUp() override {
        parent = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 300, 100, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
    }
    void TearDown() override { WinDestroyWindow(parent); }
    HWND field(ULONG style, PCSZ text = "") {
        return WinCreateWindow(parent, WC_ENTRYFIELD, text, style | WS_VISIBLE, 10, 10, 200, 20,
                               parent, HWND_TOP, 1002, nullptr, nullptr);
    }
    static std::string textOf(HWND h) {
        char buffer[256];
        WinQueryWindowText(h, sizeof buffer, buffer);
        return buffer;
    }
    // The casts are unchecked, so h must be a window of class WC_ENTRYFIELD; for a handle of
    // another class the returned pointer would be wrong.
    static QLineEdit* editOf(HWND h) {
        return static_cast<QLineEdit*>(static_cast<QWidget*>(pm::realisedWidget(h)));
    }
    HWND parent = NULLHANDLE;
};

TEST_F(EntryField, TextStandsAsTheStyleAligns) {
    const std::pair<ULONG, Qt::Alignment> table[] = {
        {ES_LEFT, Qt::AlignLeft}, {ES_CENTER, Qt::AlignHCenter}, {ES_RIGHT, Qt::AlignRight}};
    // The mask drops the vertical alignment bits, so only the horizontal part has to match the
    // table.
    for (const auto& [style, alignment] : table)
        EXPECT_EQ(editOf(field(style, "6.1"))->alignment() & Qt::AlignHorizontal_Mask, alignment)
            << style;
}

TEST_F(EntryField, TextBeyondTheLimitIsCut) {
    HWND f = field(ES_LEFT);
    const std::string forty(40, 'x');
    WinSetWindowText(f, forty.c_str());
    EXPECT_EQ(textOf(f), std::string(32, 'x')) << "32 characters until told otherwise";
    EXPECT_EQ(LONGFROMMR(WinSendMsg(f, EM_QUERYTEXTLIMIT, nullptr, nullptr)), 32u);

    // The limit has to go up first: at 32, the hundred characters set below would be cut as the
    // forty were.
    WinSendMsg(f, EM_SETTEXTLIMIT, MPFROMSHORT(125), nullptr);
    const std::string hundred(100, 'y');
    WinSetWindowText(f, hundred.c_str());
    EXPECT_EQ(textOf(f), hundred);

    // A smaller limit cuts the text already there.
    WinSendMsg(f, EM_SETTEXTLIMIT, MPFROMSHORT(8), nullptr);
    EXPECT_EQ(textOf(f), std::string(8, 'y'));
    // Both copies of the text must shrink, the widget's as well as the window's, from 100
    // characters to 8.
    EXPECT_EQ(editOf(f)->text(), QString(8, 'y'));
    EXPECT_EQ(WinQueryWindowTextLength(f), 8);
}

TEST_F(EntryField, TypingIsKeptInTheWindowTextUpToTheLimit) {
    HWND f = field(ES_LEFT);
    WinSendMsg(f, EM_SETTEXTLIMIT, MPFROMSHORT(4), nullptr);
    // These keys go to the widget, while the next line reads the window text, so the test needs
    // the edit to pass its changes back. Of six characters the first four stay.
    QTest::keyClicks(editOf(f), "abcdef");
    EXPECT_EQ(textOf(f), "abcd");
}

TEST_F(EntryField, ReadOnlyFieldIgnoresEditingKeys) {
    HWND f = field(ES_READONLY | ES_RIGHT, "6.1.0");
    QLineEdit* edit = editOf(f);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(f, EM_QUERYREADONLY, nullptr, nullptr)));
    // Gives Ctrl+V something to insert; with an empty clipboard the paste below would prove
    // nothing.
    QGuiApplication::clipboard()->setText("pasted");
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Puts the cursor before the first character, so that Delete has one to its right to remove.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "6.1.0");
    EXPECT_EQ(textOf(f), "6.1.0");
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
}

TEST_F(EntryField, ReadOnlyTextCanBeSelectedAndCopied) {
    HWND f = field(ES_READONLY | ES_MARGIN, "SYSLEVEL.OS2");
    // Text left by an earlier test must not pass for the result of the copy.
    QGuiApplication::clipboard()->clear();
    WinSendMsg(f, EM_SETSEL, MPFROM2SHORT(0, 8), nullptr);
    // The start of the selection is in the low word and its end in the high word: 0 and 8 give 8
    // << 16, or 524288.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(f, EM_QUERYSEL, nullptr, nullptr)), ULONG(8) << 16);
    WinSendMsg(f, EM_COPY, nullptr, nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "SYSLEVEL");

    // And with the keyboard, as a user does it.
    QLineEdit* edit = editOf(f);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "SYSLEVEL.OS2");
}

TEST_F(EntryField, MarginGrowsTheWindowAroundTheTextArea) {
    HWND plain = field(ES_LEFT);
    HWND bordered = field(ES_MARGIN);
    SWP a, b;
    WinQueryWindowPos(plain, &a);
    WinQueryWindowPos(bordered, &b);
    const QFontMetrics m(pm::defaultDialogFont());
    // Integer division, so both margins round down. With a character width of 7 and a height of 16
    // they are 3 and 4, and the bordered window is at 7, 6 with size 206 by 28, which leaves the
    // text area at 10, 10 with 200 by 20.
    const LONG across = m.averageCharWidth() / 2, up = m.height() / 4;
    EXPECT_EQ((std::vector<LONG>{a.x, a.y, a.cx, a.cy}), (std::vector<LONG>{10, 10, 200, 20}));
    EXPECT_EQ((std::vector<LONG>{b.x, b.y, b.cx, b.cy}),
              (std::vector<LONG>{10 - across, 10 - up, 200 + 2 * across, 20 + 2 * up}));
}

} // namespace
