// The book of a notebook control: its pages in order, their tabs, status
// lines and windows, the top page, the tab size and the colours. It is
// kept in the notebook window's record; the view paints from it and lays
// it out, and every query answers from it, whether or not the notebook has
// a widget.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <vector>

namespace notebook {

struct Page {
    quint32 id = 0;
    bool major = false;
    bool minor = false;
    bool statusTextOn = false;
    QString tab;
    QString status;
    quint32 window = 0; // the page window's handle, 0 for none
};

enum class Order { First, Last, Next, Prev };

struct Book {
    std::vector<Page> pages; // book order
    quint32 top = 0;
    quint32 lastId = 0;
    QSize tabSize; // empty until set: the size then follows the font
    QColor pageBackground{204, 204, 204};
    QColor tabBackground{204, 204, 204};
    QColor tabForeground{Qt::black};
    // How the tab column stands: the first major tab in view when not all
    // fit, and the tab of the keyboard cursor (0: the top page's).
    int firstTabRow = 0;
    quint32 cursor = 0;

    int count() const { return static_cast<int>(pages.size()); }
    int indexOf(quint32 id) const; // -1 for none
    Page* find(quint32 id);
    const Page* find(quint32 id) const;
    std::vector<quint32> pageIds() const;
    std::vector<quint32> tabPageIds() const; // pages with a major tab
    std::vector<int> majorIndexes() const;
    bool isMajor(quint32 id) const;

    // New page id (never 0); 0 when Next or Prev name an unknown page. The
    // first page of an empty book comes on top.
    quint32 insert(Order order, quint32 relativeTo, bool major, bool minor, bool statusTextOn);
    // The top page's successor (or predecessor) comes on top when it goes.
    bool remove(quint32 id);
    // Makes the page on top; false for an unknown page. The cursor goes
    // back to the top page's tab.
    bool turnTo(quint32 id);

    // The page step pages away from the top page, 0 past either end.
    quint32 neighbour(int step) const;
    // The major tab a page belongs to: its own, or the nearest before it.
    int sectionTab(int pageIndex) const;
    // The tab row a page stands under, -1 for none.
    int tabRowOf(quint32 id) const;
    quint32 cursorTab() const;
    int cursorRow() const { return tabRowOf(cursorTab()); }

  private:
    quint32 newId();
};

} // namespace notebook
