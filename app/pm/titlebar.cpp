// The frame's own title bar where the window system draws none (Wayland,
// where the compositor offers no decorations of its own: weston, mutter): the platform's 18 pixels
// with the icon, the title centred, and a minimise and a close button as the creation flags ask;
// never a maximise button. A drag moves the window (the compositor moves it), the buttons send the
// frame the system commands Minimise and Close, as a double click on the icon (the system menu)
// closes.
#include "titlebar.h"

#include "cp437.h"
#include "display_probe.h"
#include "presparam.h"
#include "queue.h"
#include "toplevel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace pm {
namespace {

const QColor kActiveTitle(0, 0, 128);
const QColor kInactiveTitle(204, 204, 204);
const QColor kButtonFace(204, 204, 204);
const QColor kButtonEdge(64, 64, 64);

enum class Part { None, Icon, Minimise, Close };

class TitleBar : public QWidget {
  public:
    TitleBar(HWND frame, QWidget* parent) : QWidget(parent), frame_(frame) {
        setObjectName(QStringLiteral("pmTitleBar"));
        setAccessibleName(QStringLiteral("Title bar"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const Window* w = findWindow(frame_);
        if (!w)
            return;
        QPainter p(this);
        const bool active = isActiveWindow();
        p.fillRect(rect(), active ? kActiveTitle : kInactiveTitle);
        if (const TopLevelState* top = topLevelOf(*w); top && !top->icon.isNull())
            p.drawImage(partRect(Part::Icon).adjusted(1, 1, -1, -1), top->icon);
        p.setFont(fontFromName("10.System Proportional"));
        p.setPen(active ? Qt::white : QColor(64, 64, 64));
        const QRect text = rect().adjusted(kTitleBarHeight, 0, -2 * kTitleBarHeight, 0);
        const QString title = fromCp437(w->text);
        p.drawText(rect(), Qt::AlignCenter,
                   p.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
        if (hasPart(Part::Minimise))
            drawButton(p, Part::Minimise);
        if (hasPart(Part::Close))
            drawButton(p, Part::Close);
    }

    void mousePressEvent(QMouseEvent* event) override {
        pressed_ =
            event->button() == Qt::LeftButton ? partAt(event->position().toPoint()) : Part::None;
        if (event->button() == Qt::LeftButton && pressed_ == Part::None && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const Part part = pressed_;
        pressed_ = Part::None;
        if (event->button() != Qt::LeftButton || part != partAt(event->position().toPoint()))
            return;
        if (part == Part::Minimise)
            post(SC_MINIMIZE);
        else if (part == Part::Close)
            post(SC_CLOSE);
    }

    // There is no maximise: a double click on the bar does nothing, on the
    // icon it closes the window as the system menu does.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && partAt(event->position().toPoint()) == Part::Icon)
            post(SC_CLOSE);
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange)
            update();
        QWidget::changeEvent(event);
    }

  private:
    ULONG flags() const {
        const Window* w = findWindow(frame_);
        return w ? frameFlagsOf(*w) : 0;
    }

    bool hasPart(Part part) const {
        switch (part) {
        case Part::Icon:
            return flags() & (FCF_SYSMENU | FCF_ICON);
        case Part::Minimise:
            return flags() & FCF_MINBUTTON;
        case Part::Close:
            return flags() & FCF_SYSMENU;
        default:
            return false;
        }
    }

    // Square cells of the bar's height: the icon on the left, the close
    // button at the right end and the minimise button before it.
    QRect partRect(Part part) const {
        const int side = kTitleBarHeight;
        switch (part) {
        case Part::Icon:
            return QRect(0, 0, side, side);
        case Part::Close:
            return QRect(width() - side, 0, side, side);
        case Part::Minimise:
            return QRect(width() - (hasPart(Part::Close) ? 2 : 1) * side, 0, side, side);
        default:
            return {};
        }
    }

    Part partAt(QPoint at) const {
        for (Part part : {Part::Icon, Part::Minimise, Part::Close})
            if (hasPart(part) && partRect(part).contains(at))
                return part;
        return Part::None;
    }

    void drawButton(QPainter& p, Part part) const {
        const QRect face = partRect(part).adjusted(1, 1, -2, -2);
        p.fillRect(face, kButtonFace);
        p.setPen(kButtonEdge);
        p.drawRect(face);
        const QRect glyph = face.adjusted(5, 5, -4, -4);
        p.setPen(QPen(Qt::black, 2));
        if (part == Part::Minimise) {
            p.fillRect(glyph.left(), glyph.bottom() - 1, glyph.width(), 2, Qt::black);
        } else {
            p.drawLine(glyph.topLeft(), glyph.bottomRight());
            p.drawLine(glyph.topRight(), glyph.bottomLeft());
        }
    }

    void post(USHORT command) const {
        WinPostMsg(frame_, WM_SYSCOMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    }

    HWND frame_;
    Part pressed_ = Part::None;
};

// Qt's own decorations are off on Wayland; a compositor that offers to
// draw decorations draws them (the toolkit leaves the choice to it).
bool windowSystemDrawsNone() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
           !compositorDrawsDecorations();
}

} // namespace

bool drawsOwnTitleBar(const Window& w) {
    return isTopLevel(w) && (frameFlagsOf(w) & FCF_TITLEBAR) && windowSystemDrawsNone();
}

QSize topLevelSize(const Window& w) {
    return QSize(clientWidth(w), clientHeight(w) + (drawsOwnTitleBar(w) ? kTitleBarHeight : 0));
}

void addOwnTitleBar(Window& w) {
    if (!w.widget || !drawsOwnTitleBar(w) || w.widget->findChild<TitleBar*>())
        return;
    auto* bar = new TitleBar(w.hwnd, w.widget);
    bar->setGeometry(0, 0, clientWidth(w), kTitleBarHeight);
    bar->show();
}

} // namespace pm
