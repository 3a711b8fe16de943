// A notebook window of the layer for the notebook's tests, 428 × 352 on a
// top-level window of its own. It is driven as a program drives it, with
// the notebook's messages, and its widget is the view the program shows.
#pragma once

#include "internal.h"
#include "notebook_view.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <string>
#include <utility>
#include <vector>

using Order = notebook::Order;

class TestBook {
  public:
    TestBook();
    ~TestBook();
    TestBook(const TestBook&) = delete;
    TestBook& operator=(const TestBook&) = delete;

    HWND hwnd() const { return book_; }
    HWND client() const { return client_; }
    // The notebook's widget, made when asked for.
    NotebookView* widget() const;
    NotebookView& view() const { return *widget(); }

    // The notebook's messages.
    quint32 insertPage(Order order, quint32 relativeTo, bool major, bool statusTextOn);
    bool deletePage(quint32 id);
    bool turnToPage(quint32 id);
    void setTabText(quint32 id, const QString& text);
    void setStatusText(quint32 id, const QString& text);
    QString tabText(quint32 id) const;
    QString statusText(quint32 id) const;
    void setMajorTabSize(QSize size);
    QSize majorTabSize() const;
    void setPageBackground(const QColor& colour);
    void setMajorTabBackground(const QColor& colour);
    void setMajorTabForeground(const QColor& colour);
    void setFont(const char* name); // "10.Helv"
    quint32 topPage() const;
    QList<quint32> pageIds() const;
    int pageCount() const { return static_cast<int>(pageIds().size()); }
    // A static text window as the page's window; gives its handle.
    HWND setPageWindow(quint32 id, const char* text);
    HWND pageWindow(quint32 id) const;
    QWidget* pageWidget(quint32 id) const; // null while the page window has none

    // Shows the top-level window and the notebook, as the program does.
    void show();
    void resize(int cx, int cy) { view().resize(cx, cy); }
    void resize(QSize size) { view().resize(size); }
    QImage image() const { return view().grab().toImage(); }

    // The view's layout.
    QRect pageRect() const { return view().pageRect(); }
    QRect tabRect(quint32 id) const { return view().tabRect(id); }
    QRect statusRect() const { return view().statusRect(); }
    QRect backButtonRect() const { return view().backButtonRect(); }
    QRect forwardButtonRect() const { return view().forwardButtonRect(); }
    QRect tabScrollRect(Qt::ArrowType arrow) const { return view().tabScrollRect(arrow); }
    quint32 cursorTab() const { return view().cursorTab(); }

    // The page turns the owner heard of: the page on top before and after.
    std::vector<std::pair<quint32, quint32>> selections;

  private:
    HWND client_ = NULLHANDLE;
    HWND book_ = NULLHANDLE;
};

// The tab texts of the book's pages in book order, joined: "ABC".
QString tabOrder(const TestBook& book);
// Appends count major pages with status lines, tabs "Tab 1", "Tab 2", ...
QList<quint32> appendPages(TestBook& book, int count);
