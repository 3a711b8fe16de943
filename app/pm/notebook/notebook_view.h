// The notebook's widget: it paints the book that the notebook window keeps
// in its record, lays it out for its size and font, and turns the user's
// input into the notebook's own page turns. It holds no book of its own.
#pragma once

#include "notebook_book.h"
#include "notebook_geometry.h"

#include <QImage>
#include <QWidget>

#include <memory>

// The notebook window a view shows: the book its record keeps, and what the
// view asks of the window. The view shares it, so that a view the toolkit
// has yet to delete never reads a book that went with its window.
class NotebookWindow {
  public:
    virtual ~NotebookWindow() = default;
    // Turns to the page as the notebook's own message does.
    virtual void turnTo(quint32 page) = 0;
    // The view came on the screen or took another font: the top page's
    // window takes its place in the page area.
    virtual void layOutPages() = 0;
    // Puts the focus on the top page's first item that takes it; false
    // where no item does.
    virtual bool focusTopPage() = 0;

    notebook::Book book;
};

class NotebookView : public QWidget {
    Q_OBJECT
  public:
    // The view changes only the tab column's part of the book: its
    // scrolling and the keyboard cursor.
    NotebookView(std::shared_ptr<NotebookWindow> window, QWidget* parent);

    const notebook::Book& book() const { return book_; }
    notebook::Geometry geometry() const;

    // The book changed (a page's texts, another top page): the view paints
    // it again, and assistive technology hears of what the top page shows.
    void pageChanged(quint32 id);
    void topChanged();

    quint32 topPage() const { return book_.top; }
    quint32 cursorTab() const { return book_.cursorTab(); }
    void turnTo(quint32 page) { window_->turnTo(page); }

    // Where things are, widget coordinates; empty when not in view.
    QRect pageRect() const; // the page area
    QRect tabRect(quint32 id) const;
    QRect backButtonRect() const;
    QRect forwardButtonRect() const;
    QRect statusRect() const;
    QRect tabScrollRect(Qt::ArrowType arrow) const; // Up or Down; empty when all tabs fit

    // Whether the view cuts the tab's text or the top page's status line
    // (with "…") to fit; the whole text is then its tooltip.
    bool cutsTabText(quint32 id) const;
    bool cutsStatusText() const;
    QString toolTipAt(QPoint pos) const; // empty where nothing is cut

    QSize sizeHint() const override { return {428, 352}; }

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
    bool focusNextPrevChild(bool next) override;

  private:
    void turnBy(int step);
    void moveCursor(int step);
    void scrollTabs(int rows);
    void announceTop();

    void paintBinding(QPainter& p, const notebook::Geometry& g) const;
    void paintBindingStrip(QPainter& p, const notebook::Geometry& g) const;
    void paintBackPages(QPainter& p, const notebook::Geometry& g) const;
    void paintPage(QPainter& p, const notebook::Geometry& g) const;
    void paintTabs(QPainter& p, const notebook::Geometry& g, const QRect& dirty) const;
    void paintTab(QPainter& p, const QRect& r, const notebook::Page& page, bool onTop,
                  bool cursor) const;
    void paintStatus(QPainter& p, const notebook::Geometry& g) const;
    void paintButton(QPainter& p, const QRect& r, Qt::ArrowType arrow, bool enabled,
                     bool pressed) const;

    std::shared_ptr<NotebookWindow> window_;
    notebook::Book& book_;
    // The page's left edge with the binding, as last drawn, and what it was
    // drawn for: the page rectangle and the two colours under the rings.
    mutable QImage bindingStrip_;
    mutable QRect bindingPage_;
    mutable QRgb bindingColours_[2] = {0, 0};
    notebook::Part pressed_ = notebook::Part::None;
    int wheelRemainder_ = 0;
};
