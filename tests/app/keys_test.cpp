// The program driven by keys alone, as a keyboard or screen-reader user
// drives it: the notebook has the focus at start, Tab goes into the top
// page and Shift+Tab back to the notebook's tab, the arrows reach every
// field of a component page, and each value can be selected and copied.
// What has the focus is read as assistive technology reads it.
#include "notebook_query.h"
#include "program_env.h"
#include "resource_ids.h"
#include "shell.h"
#include "startup.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

class KeysAlone : public ProgramEnv {
  protected:
    void start(const std::string& report) {
        useReport(report);
        ASSERT_TRUE(startUp(&queue, &frame));
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "something has the focus at start";
    }

    void TearDown() override {
        if (frame != NULLHANDLE) {
            WinPostMsg(WinWindowFromID(frame, FID_CLIENT), WM_CLOSE, nullptr, nullptr);
            EXPECT_EQ(runUntilClosed(queue, frame), 0);
        }
        ProgramEnv::TearDown();
    }

    // A key to what has the focus, through the toolkit as the window system
    // delivers it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void shiftTab() { press(Qt::Key_Backtab, Qt::ShiftModifier); }

    // The object with the focus, found from the active window down its
    // focus children, as a screen reader finds it.
    static QAccessibleInterface* focused() {
        QAccessibleInterface* at =
            QAccessible::queryAccessibleInterface(QApplication::activeWindow());
        while (at) {
            QAccessibleInterface* child = at->focusChild();
            if (!child || child == at)
                break;
            at = child;
        }
        return at;
    }

    // The file names of the report's pages, by tab and status line.
    std::map<std::string, std::string> fileNames() const {
        std::map<std::string, std::string> names;
        std::ifstream in(fixture("many.expected"));
        for (std::string line; std::getline(in, line);) {
            std::stringstream row(line);
            std::string tab, status, file;
            std::getline(row, tab, '\t');
            std::getline(row, status, '\t');
            std::getline(row, file, '\t');
            names[tab + "|" + status] = file;
        }
        return names;
    }

    HMQ queue = NULLHANDLE;
    HWND frame = NULLHANDLE;
};

bool isNotebook(QAccessibleInterface* a) {
    return a && a->role() == QAccessible::PageTabList;
}

// On every page, turned to with the keys, Tab goes from the notebook to the
// page's first field, which a screen reader sees focused with its label and
// value; Shift+Tab goes back. The about pages have no field: the focus
// stays on the notebook.
TEST_F(KeysAlone, TabReachesTheFirstFieldOfEveryPageAndShiftTabComesBack) {
    start("many.txt");
    ASSERT_TRUE(isNotebook(focused())) << "the notebook has the focus at start";
    const std::map<std::string, std::string> files = fileNames();
    const std::vector<ULONG> pages = pageIds(notebook);
    ASSERT_EQ(pages.size(), files.size() + 2);
    size_t reached = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            press(Qt::Key_PageDown);
        ASSERT_EQ(topPage(notebook), pages[i]);
        press(Qt::Key_Tab);
        QAccessibleInterface* field = focused();
        ASSERT_NE(field, nullptr);
        if (i < 2) {
            EXPECT_TRUE(isNotebook(field)) << "an about page has nothing to take the focus";
            continue;
        }
        const std::string key =
            queryTabText(notebook, pages[i]) + "|" + queryStatusText(notebook, pages[i]);
        EXPECT_EQ(field->role(), QAccessible::EditableText);
        EXPECT_EQ(field->text(QAccessible::Name).toStdString(), "Filename:");
        EXPECT_EQ(field->text(QAccessible::Value).toStdString(), files.at(key));
        EXPECT_EQ(topPage(notebook), pages[i]) << "Tab turned no page";
        shiftTab();
        EXPECT_TRUE(isNotebook(focused())) << "Shift+Tab goes back to the notebook's tab";
        reached += field->text(QAccessible::Value).toStdString() == files.at(key);
    }
    EXPECT_EQ(reached, files.size());
}

// From the first field the arrows visit the page's six fields, round. Each
// value is selected through the accessible text, as a screen reader selects
// it, or with Home and Shift+End, and Ctrl+C copies it.
TEST_F(KeysAlone, ArrowsReachEveryValueThatIsSelectedAndCopied) {
    start("one.txt");
    press(Qt::Key_End);
    const HWND page = pageWindow(notebook, topPage(notebook));
    ASSERT_NE(page, NULLHANDLE);
    press(Qt::Key_Tab);
    std::set<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* field = focused();
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->textInterface(), nullptr);
        const QString value = field->text(QAccessible::Value);
        EXPECT_FALSE(value.trimmed().isEmpty());
        seen.insert(field->text(QAccessible::Name).toStdString());

        QGuiApplication::clipboard()->clear();
        field->textInterface()->setSelection(0, 0, field->textInterface()->characterCount());
        press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), value)
            << "selected as a screen reader does";

        QGuiApplication::clipboard()->clear();
        press(Qt::Key_Home);
        press(Qt::Key_End, Qt::ShiftModifier);
        press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), value) << "selected with the keys";
        press(Qt::Key_Down);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Filename:", "Component Id:", "Version:", "Type:",
                                           "Current CSD:", "Prior CSD:"}));
    EXPECT_EQ(focused()->text(QAccessible::Name).toStdString(), "Filename:") << "round";
    shiftTab();
    EXPECT_TRUE(isNotebook(focused()));
    EXPECT_EQ(topPage(notebook), pageIds(notebook).back()) << "no key turned the page";
}

} // namespace
