// Drawing: flat bevels in the manner of the early-1990s desktop, no style
// engine. Back to front: back pages, top page, binding, tabs, status, buttons.
#include "notebook_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

using namespace notebook;

namespace {

const QColor kLight{255, 255, 255};
const QColor kShadow{128, 128, 128};
const QColor kEdge{0, 0, 0};

// A one-pixel raised (or sunken) bevel just inside r.
void bevel(QPainter& p, const QRect& r, bool raised) {
    p.setPen(raised ? kLight : kShadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? kShadow : kLight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void outline(QPainter& p, const QRect& r) {
    p.setPen(kEdge);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// A solid triangle centred in r, pointing the arrow's way.
void arrowGlyph(QPainter& p, const QRect& r, Qt::ArrowType arrow, const QColor& color) {
    QPoint c = r.center();
    constexpr int half = 4;
    constexpr int depth = 4;
    QPolygon tri;
    switch (arrow) {
    case Qt::LeftArrow:
        tri << QPoint(c.x() - depth / 2, c.y()) << QPoint(c.x() + depth / 2, c.y() - half)
            << QPoint(c.x() + depth / 2, c.y() + half);
        break;
    case Qt::RightArrow:
        tri << QPoint(c.x() + depth / 2, c.y()) << QPoint(c.x() - depth / 2, c.y() - half)
            << QPoint(c.x() - depth / 2, c.y() + half);
        break;
    case Qt::UpArrow:
        tri << QPoint(c.x(), c.y() - depth / 2) << QPoint(c.x() - half, c.y() + depth / 2)
            << QPoint(c.x() + half, c.y() + depth / 2);
        break;
    default:
        tri << QPoint(c.x(), c.y() + depth / 2) << QPoint(c.x() - half, c.y() - depth / 2)
            << QPoint(c.x() + half, c.y() - depth / 2);
        break;
    }
    p.setPen(color);
    p.setBrush(color);
    p.drawPolygon(tri);
}

} // namespace

void NotebookView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    Geometry g = geometry();
    if (g.page.isEmpty())
        return;
    paintBackPages(p, g);
    paintPage(p, g);
    paintBindingStrip(p, g);
    // A tab or the status line outside the region to paint is not laid out.
    paintTabs(p, g, event->rect());
    if (g.status.intersects(event->rect()))
        paintStatus(p, g);
    paintButton(p, g.back, Qt::LeftArrow, book_.neighbour(-1) != 0, pressed_ == Part::Back);
    paintButton(p, g.forward, Qt::RightArrow, book_.neighbour(1) != 0, pressed_ == Part::Forward);
    if (!g.tabsUp.isEmpty()) {
        int count = static_cast<int>(book_.majorIndexes().size());
        paintButton(p, g.tabsUp, Qt::UpArrow, book_.firstTabRow > 0, false);
        paintButton(p, g.tabsDown, Qt::DownArrow, book_.firstTabRow + g.tabRows < count, false);
    }
}

// Page edges stepping out below and to the right of the top page.
void NotebookView::paintBackPages(QPainter& p, const Geometry& g) const {
    for (int i = kBackPages; i >= 1; --i) {
        QRect r = g.page.translated(i * kBackStep, i * kBackStep);
        p.fillRect(r, book_.pageBackground);
        outline(p, r);
    }
}

void NotebookView::paintPage(QPainter& p, const Geometry& g) const {
    p.fillRect(g.page, book_.pageBackground);
    outline(p, g.page);
    bevel(p, g.page.adjusted(1, 1, -1, -1), true);
}

// Wire rings over punched holes, down the left edge of the page: each ring
// comes out of its hole, loops over the page's edge and goes behind it.
void NotebookView::paintBinding(QPainter& p, const Geometry& g) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal edge = g.page.left();
    const qreal holeX = edge + 8;
    for (int y = g.page.top() + 9; y <= g.page.bottom() - 9; y += kRingPitch) {
        p.setPen(QPen(kLight, 1));
        p.setBrush(kEdge);
        p.drawEllipse(QRectF(holeX - 2.5, y - 2, 5, 5));

        QPainterPath ring;
        ring.moveTo(holeX, y + 0.5);
        ring.cubicTo(holeX - 5, y - 6, 4, y - 6, 3.5, y + 1);
        ring.cubicTo(3.5, y + 5, edge - 6, y + 6, edge, y + 5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 40, 40), 2.6, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(ring);
        p.setPen(QPen(QColor(215, 215, 215), 0.8, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(ring.translated(-0.3, -0.5));
    }
    p.restore();
}

// The rings are the same on every paint: the strip at the page's left edge,
// window background, page edge and rings, is drawn once into an image in
// the same steps and then copied. The back pages lie under the page there.
void NotebookView::paintBindingStrip(QPainter& p, const Geometry& g) const {
    const QRect strip(0, g.page.top(), g.page.left() + kHoleMargin, g.page.height());
    const QRgb colours[2] = {palette().window().color().rgb(), book_.pageBackground.rgb()};
    const qreal ratio = devicePixelRatioF();
    if (bindingStrip_.isNull() || bindingPage_ != g.page || bindingColours_[0] != colours[0] ||
        bindingColours_[1] != colours[1] || bindingStrip_.devicePixelRatio() != ratio) {
        QImage image((QSizeF(strip.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter ip(&image);
        ip.translate(-strip.topLeft());
        ip.fillRect(strip, palette().window());
        paintPage(ip, g);
        paintBinding(ip, g);
        ip.end();
        bindingStrip_ = image;
        bindingPage_ = g.page;
        bindingColours_[0] = colours[0];
        bindingColours_[1] = colours[1];
    }
    p.drawImage(strip.topLeft(), bindingStrip_);
}

void NotebookView::paintTabs(QPainter& p, const Geometry& g, const QRect& dirty) const {
    std::vector<int> majors = book_.majorIndexes();
    int section = book_.sectionTab(book_.indexOf(book_.top));
    int topRow = -1;
    int cursor = hasFocus() ? book_.cursorRow() : -1;
    for (int row = 0; row < static_cast<int>(majors.size()); ++row) {
        if (majors[row] == section) {
            topRow = row;
            continue;
        }
        QRect r = visibleTabRect(book_, g, row);
        if (!r.isEmpty() && r.intersects(dirty))
            paintTab(p, r, book_.pages[majors[row]], false, row == cursor);
    }
    QRect r = topRow < 0 ? QRect() : visibleTabRect(book_, g, topRow);
    if (r.isEmpty())
        return;
    // The top page's tab reaches across the back pages and joins the page.
    QRect joined(QPoint(g.page.right() - 1, r.top()), r.bottomRight());
    p.fillRect(joined, book_.pageBackground);
    p.setPen(kEdge);
    p.drawLine(joined.topLeft(), r.topRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(joined.bottomLeft(), r.bottomRight());
    p.setPen(kLight);
    p.drawLine(joined.topLeft() + QPoint(0, 1), r.topRight() + QPoint(-1, 1));
    p.setPen(kShadow);
    p.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
    p.drawLine(joined.bottomLeft() + QPoint(0, -1), r.bottomRight() + QPoint(-1, -1));
    paintTab(p, r, book_.pages[section], true, topRow == cursor);
}

// One major tab; a tab behind the page is closed on three sides, the top
// page's tab is drawn by the caller and only gets its text here. The
// keyboard cursor is a dotted frame round the text.
void NotebookView::paintTab(QPainter& p, const QRect& r, const Page& page, bool onTop,
                            bool cursor) const {
    if (!onTop) {
        QRect face = r.adjusted(0, 1, 0, 0);
        p.fillRect(face, book_.tabBackground);
        p.setPen(kEdge);
        p.drawLine(face.topLeft(), face.topRight());
        p.drawLine(face.topRight(), face.bottomRight());
        p.drawLine(face.bottomLeft(), face.bottomRight());
        p.setPen(kLight);
        p.drawLine(face.topLeft() + QPoint(0, 1), face.topRight() + QPoint(-1, 1));
        p.setPen(kShadow);
        p.drawLine(face.topRight() + QPoint(-1, 1), face.bottomRight() + QPoint(-1, -1));
        p.drawLine(face.bottomLeft() + QPoint(0, -1), face.bottomRight() + QPoint(-1, -1));
    }
    QRect textArea = tabTextArea(r);
    QString text = fontMetrics().elidedText(page.tab, Qt::ElideRight, textArea.width());
    p.setPen(book_.tabForeground);
    p.setFont(font());
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (cursor) {
        p.setPen(QPen(kEdge, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(textArea.adjusted(-3, 0, 2, -1));
    }
}

bool NotebookView::cutsTabText(quint32 id) const {
    const Page* page = book_.find(id);
    const QRect r = tabRect(id);
    return page && !r.isEmpty() &&
           fontMetrics().horizontalAdvance(page->tab) > tabTextArea(r).width();
}

bool NotebookView::cutsStatusText() const {
    const Page* page = book_.find(book_.top);
    return page && page->statusTextOn &&
           fontMetrics().horizontalAdvance(page->status) > geometry().status.width();
}

void NotebookView::paintStatus(QPainter& p, const Geometry& g) const {
    const Page* page = book_.find(book_.top);
    if (!page || !page->statusTextOn || page->status.isEmpty())
        return;
    QString text = fontMetrics().elidedText(page->status, Qt::ElideRight, g.status.width());
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(g.status, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void NotebookView::paintButton(QPainter& p, const QRect& r, Qt::ArrowType arrow, bool enabled,
                               bool pressed) const {
    p.fillRect(r, book_.pageBackground);
    outline(p, r);
    bevel(p, r.adjusted(1, 1, -1, -1), !pressed);
    QRect glyph = pressed ? r.translated(1, 1) : r;
    if (enabled) {
        arrowGlyph(p, glyph, arrow, kEdge);
    } else {
        arrowGlyph(p, glyph.translated(1, 1), arrow, kLight);
        arrowGlyph(p, glyph, arrow, kShadow);
    }
}
