// The notebook control: a spiral-bound book of pages with major tabs on the
// right, back pages at the bottom right, a status line and page buttons.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class NotebookView : public QWidget {
    Q_OBJECT
  public:
    enum class Order { First, Last, Next, Prev };

    explicit NotebookView(QWidget* parent = nullptr);

    // New page id (never 0); 0 when Next/Prev name an unknown page.
    quint32 insertPage(Order order, quint32 relativeTo, bool major, bool statusTextOn);
    bool deletePage(quint32 id);

    // The page's window: reparented into the view, shown and sized to
    // pageRect() only while its page is on top. A replaced window, or the
    // window of a deleted page, stays a hidden child of the view.
    void setPageWidget(quint32 id, QWidget* page);
    QWidget* pageWidget(quint32 id) const;

    // A page's window may also be named by a number and made only when its
    // page first comes on top of the shown view: the factory makes it (or
    // gives the one made before), and the view holds it from then on.
    using PageFactory = std::function<QWidget*(quint32 window)>;
    void setPageFactory(PageFactory factory) { pageFactory_ = std::move(factory); }
    void setPageWindow(quint32 id, quint32 window);
    quint32 pageWindow(quint32 id) const;

    void setStatusText(quint32 id, const QString& text);
    QString statusText(quint32 id) const;
    void setTabText(quint32 id, const QString& text);
    QString tabText(quint32 id) const;

    // Until set, the major tab size follows the font.
    void setMajorTabSize(QSize size);
    QSize majorTabSize() const;

    bool turnToPage(quint32 id);
    quint32 topPage() const { return top_; }

    int pageCount() const { return static_cast<int>(pages_.size()); }
    QList<quint32> pageIds() const;    // in book order
    QList<quint32> tabPageIds() const; // the pages with a major tab, in book order
    bool isMajor(quint32 id) const;
    bool statusTextOn(quint32 id) const;
    quint32 cursorTab() const; // the tab the keyboard cursor is on
    // Whether the view cuts the tab's text or the top page's status line
    // (with "…") to fit; the whole text is then its tooltip.
    bool cutsTabText(quint32 id) const;
    bool cutsStatusText() const;
    QString toolTipAt(QPoint pos) const; // empty where nothing is cut

    void setPageBackground(const QColor& color);
    void setMajorTabBackground(const QColor& color);
    void setMajorTabForeground(const QColor& color);
    QColor pageBackground() const { return pageBackground_; }
    QColor majorTabBackground() const { return tabBackground_; }
    QColor majorTabForeground() const { return tabForeground_; }

    QRect pageRect() const; // the page area, widget coordinates

    // Where things are, widget coordinates; empty when not in view.
    QRect tabRect(quint32 id) const;
    QRect backButtonRect() const;
    QRect forwardButtonRect() const;
    QRect statusRect() const;
    QRect tabScrollRect(Qt::ArrowType arrow) const; // Up or Down; empty when all tabs fit

    QSize sizeHint() const override { return {428, 352}; }

  signals:
    void pageSelected(quint32 previousTop, quint32 newTop);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    struct Page {
        quint32 id = 0;
        bool major = false;
        bool statusTextOn = false;
        QString tab;
        QString status;
        QPointer<QWidget> widget;
        quint32 window = 0; // for the factory
    };

    // Where the parts of the book stand for the current size and tab size.
    struct Geometry {
        QRect page;      // the top page, bevel included
        QRect pageArea;  // where the page window goes
        QRect status;    // the status line
        QRect back;      // page button: previous page
        QRect forward;   // page button: next page
        QRect tabColumn; // the strip the major tabs stand in
        QRect tabsUp;    // tab scroll arrows; empty when all tabs fit
        QRect tabsDown;
        int tabRows = 0; // tabs that fit in the column
    };

    enum class Part { None, Back, Forward, TabsUp, TabsDown };

    Geometry geometry() const;
    int indexOf(quint32 id) const;
    Page* find(quint32 id);
    const Page* find(quint32 id) const;
    std::vector<int> majorIndexes() const;
    int sectionTab(int pageIndex) const;
    int tabRowOf(quint32 id) const;
    int cursorRow() const;
    quint32 neighbour(int step) const;
    quint32 newId();

    void turnBy(int step);
    void turnToIndex(int index);
    void showTopWidget();
    void scrollTabsToTop();
    void scrollTabIntoView(int row);
    void moveCursor(int step);
    void scrollTabs(int rows);
    void announceTop();
    Part partAt(QPoint pos) const;
    quint32 tabAt(QPoint pos) const;
    QRect visibleTabRect(int row, const Geometry& g) const;

    void paintBinding(QPainter& p, const Geometry& g) const;
    void paintBindingStrip(QPainter& p, const Geometry& g) const;
    void paintBackPages(QPainter& p, const Geometry& g) const;
    void paintPage(QPainter& p, const Geometry& g) const;
    void paintTabs(QPainter& p, const Geometry& g, const QRect& dirty) const;
    void paintTab(QPainter& p, const QRect& r, const Page& page, bool onTop, bool cursor) const;
    void paintStatus(QPainter& p, const Geometry& g) const;
    void paintButton(QPainter& p, const QRect& r, Qt::ArrowType arrow, bool enabled,
                     bool pressed) const;

    std::vector<Page> pages_; // book order
    quint32 top_ = 0;
    quint32 lastId_ = 0;
    int firstTabRow_ = 0; // first major tab in view when the column scrolls
    quint32 cursor_ = 0;  // tab of the keyboard cursor; 0: the top page's tab
    QSize tabSize_;       // empty until set
    QColor pageBackground_{204, 204, 204};
    QColor tabBackground_{204, 204, 204};
    QColor tabForeground_{Qt::black};
    PageFactory pageFactory_;
    // The page's left edge with the binding, as last drawn, and what it was
    // drawn for: the page rectangle and the two colours under the rings.
    mutable QImage bindingStrip_;
    mutable QRect bindingPage_;
    mutable QRgb bindingColours_[2] = {0, 0};
    Part pressed_ = Part::None;
    int wheelRemainder_ = 0;
};
