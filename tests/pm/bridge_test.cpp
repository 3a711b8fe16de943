// The event bridge: what the toolkit reports on a window's widget reaches
// the window as the platform's messages and its record. Closing a frame
// (a close request, Alt+F4) is in frame_test.cpp; what the dialog manager
// does with the keys, in dialog_test.cpp.
#include "internal.h"
#include "support.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A top-level window and a child it owns, both of the logging class.
class Bridge : public ::testing::Test {
  protected:
    void SetUp() override {
        top = WinCreateWindow(HWND_DESKTOP, kLogClass, "", WS_VISIBLE, 0, 0, 200, 100, NULLHANDLE,
                              HWND_TOP, 1, nullptr, nullptr);
        child = WinCreateWindow(top, kLogClass, "", WS_VISIBLE, 10, 20, 50, 30, top, HWND_TOP, 2,
                                nullptr, nullptr);
        pm::realiseTree(*pm::findWindow(top));
        pm::realisedWidget(top)->show();
        pm::realisedWidget(top)->activateWindow();
        drainQueue();
        messageLog.clear();
    }
    void TearDown() override { WinDestroyWindow(top); }

    // Each WM_CHAR a window got: flags, repeat count, character, virtual key.
    std::vector<std::tuple<USHORT, USHORT, USHORT, USHORT>> charsTo(HWND hwnd) const {
        std::vector<std::tuple<USHORT, USHORT, USHORT, USHORT>> out;
        for (const auto& m : messageLog) {
            if (m.hwnd == hwnd && m.msg == WM_CHAR)
                out.emplace_back(SHORT1FROMMP(m.mp1), SHORT2FROMMP(m.mp1), SHORT1FROMMP(m.mp2),
                                 SHORT2FROMMP(m.mp2));
        }
        return out;
    }
    HWND top = NULLHANDLE, child = NULLHANDLE;
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool message; // the key becomes WM_CHAR
    USHORT flags, character, vkey;
};

constexpr USHORT kVirtual = KC_VIRTUALKEY;
constexpr USHORT kVirtualChar = KC_VIRTUALKEY | KC_CHAR;

const KeyCase kKeys[] = {
    {"Return", Qt::Key_Return, Qt::NoModifier, true, kVirtualChar, 0x0D, VK_NEWLINE},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true, kVirtualChar, 0x0D, VK_ENTER},
    {"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, true, kVirtualChar | KC_SHIFT, 0x0D,
     VK_NEWLINE},
    {"CtrlEscape", Qt::Key_Escape, Qt::ControlModifier, true, kVirtualChar | KC_CTRL, 0x1B, VK_ESC},
    {"AltReturn", Qt::Key_Return, Qt::AltModifier, true, kVirtualChar | KC_ALT, 0x0D, VK_NEWLINE},
    {"Tab", Qt::Key_Tab, Qt::NoModifier, true, kVirtualChar, 0x09, VK_TAB},
    {"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, true, kVirtualChar | KC_SHIFT, 0x09,
     VK_BACKTAB},
    {"Left", Qt::Key_Left, Qt::NoModifier, true, kVirtual, 0, VK_LEFT},
    {"Up", Qt::Key_Up, Qt::NoModifier, true, kVirtual, 0, VK_UP},
    {"KeypadRight", Qt::Key_Right, Qt::KeypadModifier, true, kVirtual, 0, VK_RIGHT},
    {"Down", Qt::Key_Down, Qt::NoModifier, true, kVirtual, 0, VK_DOWN},
    {"CtrlTab", Qt::Key_Tab, Qt::ControlModifier, false, 0, 0, 0},
    {"ShiftLeft", Qt::Key_Left, Qt::ShiftModifier, false, 0, 0, 0},
    {"Letter", Qt::Key_A, Qt::NoModifier, false, 0, 0, 0},
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class BridgeKeys : public Bridge, public ::testing::WithParamInterface<KeyCase> {};

// The key goes to the window whose widget has it; what the window leaves
// its default procedure hands to the owner. Other keys stay the toolkit's.
TEST_P(BridgeKeys, BecomeWmCharToTheWindowAndItsOwner) {
    const KeyCase& c = GetParam();
    QWidget* widget = pm::realisedWidget(child);
    widget->setFocus();
    QTest::keyClick(widget, c.key, c.modifiers);
    using Chars = std::vector<std::tuple<USHORT, USHORT, USHORT, USHORT>>;
    const Chars expected = c.message ? Chars{{c.flags, USHORT(1), c.character, c.vkey}} : Chars{};
    EXPECT_EQ(charsTo(child), expected);
    EXPECT_EQ(charsTo(top), expected) << "once, from the child: not again as the key goes up";
}

INSTANTIATE_TEST_SUITE_P(Keys, BridgeKeys, ::testing::ValuesIn(kKeys),
                         [](const auto& test) { return std::string(test.param.name); });

// Moves and resizes that others make on a widget reach the record, in the
// platform's coordinates (from the parent's lower-left corner); so does a
// widget hidden by the toolkit.
TEST_F(Bridge, WidgetMovedOrHiddenByOthersUpdatesTheRecord) {
    QWidget* widget = pm::realisedWidget(child);
    widget->setGeometry(30, 10, 60, 40);
    SWP swp;
    WinQueryWindowPos(child, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{30, 50, 60, 40}));
    widget->hide();
    EXPECT_FALSE(WinIsWindowVisible(child));
    widget->show();
    EXPECT_TRUE(WinIsWindowVisible(child));
}

} // namespace
