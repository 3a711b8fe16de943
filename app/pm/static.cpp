// The static control (WC_STATIC): a text laid out by its DT_ flags, or a
// bitmap resource named by its text ("#1047").
#include "controls.h"
#include "cp437.h"
#include "presparam.h"
#include "queue.h"
#include "realise.h"
#include "resources.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>

namespace pm {
namespace {

ULONG kindOf(ULONG style) {
    return style & 0x7F;
}

Qt::Alignment alignmentOf(ULONG style) {
    Qt::Alignment a;
    if (style & DT_CENTER)
        a |= Qt::AlignHCenter;
    else if (style & DT_RIGHT)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    if (style & DT_VCENTER)
        a |= Qt::AlignVCenter;
    else if (style & DT_BOTTOM)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

// A single line of text whose glyphs the item would cut, as a headline in
// a large font does in an item lower than the font's line, is drawn with
// its glyphs centred in the item instead of its line, in the largest pixel
// size (at most the font's own) whose glyphs fit with a row to spare above
// and below. The texts of one dialog in one font draw at one size, the
// smallest that any of them takes, so that the halves of a headline match.
// Everything else draws as the toolkit's label does.
class StaticLabel : public QLabel {
  public:
    explicit StaticLabel(QWidget* parent) : QLabel(parent) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        const int size = oneLine() ? sharedSize() : 0;
        if (!size || (size == QFontInfo(font()).pixelSize() && !cutsGlyphs(font()))) {
            QLabel::paintEvent(event);
            return;
        }
        QFont f = font();
        f.setPixelSize(size);
        const QFontMetrics m(f);
        const QRect ink = m.tightBoundingRect(text());
        int y = (height() - ink.height()) / 2 - ink.top();
        if (alignment() & Qt::AlignTop)
            y = -ink.top();
        else if (alignment() & Qt::AlignBottom)
            y = height() - 1 - ink.bottom();
        const int advance = m.horizontalAdvance(text());
        int x = 0;
        if (alignment() & Qt::AlignHCenter)
            x = (width() - advance) / 2;
        else if (alignment() & Qt::AlignRight)
            x = width() - advance;
        QPainter p(this);
        p.setFont(f);
        p.setPen(palette().color(foregroundRole()));
        p.drawText(x, y, text());
    }

  private:
    bool oneLine() const { return !wordWrap() && pixmap().isNull() && !text().isEmpty(); }

    // Where the toolkit would put the line (centred, at the top or at the
    // bottom), do its glyphs stand out of the item?
    bool cutsGlyphs(const QFont& f) const {
        const QFontMetrics m(f);
        int top = (height() - m.height()) / 2;
        if (alignment() & Qt::AlignTop)
            top = 0;
        else if (alignment() & Qt::AlignBottom)
            top = height() - m.height();
        const QRect ink = m.tightBoundingRect(text()).translated(0, top + m.ascent());
        return ink.top() < 0 || ink.bottom() >= height();
    }

    // The font's own size where the line fits; else the largest whose
    // glyphs leave a row free above and below. Kept until the text, the
    // font or the height changes: every text of the dialog asks for it.
    int fittingSize() const {
        if (fitting.size < 0 || fitting.text != text() || fitting.font != font() ||
            fitting.height != height())
            fitting = {measureFittingSize(), text(), font(), height()};
        return fitting.size;
    }

    int measureFittingSize() const {
        const int pixels = QFontInfo(font()).pixelSize();
        if (!cutsGlyphs(font()))
            return pixels;
        QFont f = font();
        for (int size = pixels; size > 1; --size) {
            f.setPixelSize(size);
            if (QFontMetrics(f).tightBoundingRect(text()).height() <= height() - 2)
                return size;
        }
        return std::min(pixels, 2);
    }

    struct Fitting {
        int size = -1;
        QString text;
        QFont font;
        int height = 0;
    };
    mutable Fitting fitting;

    // The smallest fitting size among the one-line texts in this font under
    // the same dialog (a widget whose window is gone does not count).
    int sharedSize() const {
        int size = fittingSize();
        if (!parentWidget())
            return size;
        for (QObject* child : parentWidget()->children()) {
            const auto* other = dynamic_cast<const StaticLabel*>(child);
            if (other && other != this && windowOfWidget(other) && other->oneLine() &&
                other->font() == font())
                size = std::min(size, other->fittingSize());
        }
        return size;
    }
};

QLabel* labelOf(Window& w) {
    return static_cast<QLabel*>(static_cast<QWidget*>(w.widget));
}

// The text names the resource, "#1047". A bitmap stands at the lower-left
// corner, as the platform draws it, and is clipped by the control; an icon
// is centred.
void showImage(Window& w, QLabel* label) {
    const bool bitmap = kindOf(w.style) == SS_BITMAP;
    label->setAlignment(bitmap ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignCenter);
    label->setPixmap(QPixmap());
    if (w.text.size() < 2 || w.text[0] != '#')
        return;
    const ULONG id = static_cast<ULONG>(std::strtoul(w.text.c_str() + 1, nullptr, 10));
    QImage image;
    if (bitmap ? loadBitmap(NULLHANDLE, id, image) : loadPointer(NULLHANDLE, id, image))
        label->setPixmap(QPixmap::fromImage(image));
}

void showText(Window& w, QLabel* label) {
    label->setAlignment(alignmentOf(w.style));
    label->setWordWrap((w.style & DT_WORDBREAK) != 0);
    label->setText(fromCp437(w.text));
    label->setAccessibleName(label->text());
}

void refresh(Window& w) {
    if (!w.widget)
        return;
    if (kindOf(w.style) == SS_BITMAP || kindOf(w.style) == SS_ICON)
        showImage(w, labelOf(w));
    else
        showText(w, labelOf(w));
}

// Without a background colour of its own or inherited, the control shows
// its parent through.
void fillBackground(Window& w) {
    QColor background;
    if (w.widget)
        w.widget->setAutoFillBackground(windowBackground(w.hwnd, background));
}

// Static text is dark blue unless a foreground is given or inherited, as the
// platform's default colours have it.
const QColor kStaticText(0, 0, 128);

struct StaticState : ControlState {
    void adjustPalette(const Window& w, QPalette& palette) const override {
        QColor colour;
        if (!windowForeground(w.hwnd, colour))
            palette.setColor(QPalette::WindowText, kStaticText);
    }
    // A text without a mnemonic; the field is the label's buddy.
    bool labels(Window& w, QWidget* field) override {
        if (!w.widget || kindOf(w.style) != SS_TEXT || w.text.find('&') != std::string::npos)
            return false;
        labelOf(w)->setBuddy(field);
        return true;
    }
    void realised(Window& w) override {
        QLabel* label = labelOf(w);
        label->setTextFormat(Qt::PlainText);
        label->setMargin(0);
        label->setIndent(0);
        fillBackground(w);
        refresh(w);
    }
};

QWidget* createStaticWidget(Window&, QWidget* parent) {
    return new StaticLabel(parent);
}

MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CREATE:
        w->state = std::make_unique<StaticState>();
        return nullptr;
    case WM_SETWINDOWPARAMS:
        refresh(*w);
        return MRFROMLONG(TRUE);
    case WM_PRESPARAMCHANGED:
        fillBackground(*w);
        break;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_STATIC);
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

void registerStaticClass() {
    registerClass(WC_STATIC, staticProc, 0, createStaticWidget);
}

} // namespace pm
