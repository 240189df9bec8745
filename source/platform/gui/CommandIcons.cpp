/*
 * Supplies toolbar and menu icons. CommandIcon tries each blank-separated theme name in turn, then
 * a drawn icon for the first name, and finally the caller's fallback. A drawn icon wraps a
 * painting function in TDrawnIconEngine, which paints at whatever size and mode is asked for. The
 * drawing helpers read their ink and paper colours from the application palette at paint time, so
 * the pictures follow the current palette.
 */
#include "CommandIcons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

#include <functional>

namespace {

using TPainter = std::function<void(QPainter &, const QRectF &)>;

// Draws at whatever size is asked, so that the picture stays sharp in menus and on the bar.
class TDrawnIconEngine : public QIconEngine
{
public:
    // The painting function is copied into each clone, so a detached copy of the QIcon draws the
    // same picture.
    explicit TDrawnIconEngine(TPainter painter) : m_painter(std::move(painter)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A disabled icon is the same drawing at 40% opacity; the icon state (on or off) is
        // ignored.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        m_painter(*painter, QRectF(rect));
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap starts out transparent, so only what the painter draws shows.
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }
    QIconEngine *clone() const override { return new TDrawnIconEngine(m_painter); }

private:
    TPainter m_painter;
};

QColor ink() { return QGuiApplication::palette().color(QPalette::WindowText); }
QColor paper() { return QGuiApplication::palette().color(QPalette::Base); }

// A window outline with a title band, in unit coordinates of `r`.
void drawWindow(QPainter &p, const QRectF &r, const QColor &band)
{
    // The line width grows with the icon, e.g. a 24 px width gives 2 px, but never drops below 1.
    // The title band is a quarter of the height or two line widths, whichever is larger.
    const qreal pen = qMax<qreal>(1.0, r.width() / 12.0);
    p.setPen(QPen(ink(), pen));
    p.setBrush(paper());
    p.drawRect(r);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), qMax<qreal>(pen * 2, r.height() / 4)), band);
}

const QColor cBand(0x35, 0x84, 0xE4);

// A small arrow in the lower right corner, pointing down or up.
void drawArrow(QPainter &p, const QRectF &r, bool down)
{
    // The arrow's size is the width divided by 2.4, e.g. 10 for a 24 px icon. It is centred half a
    // size plus one pixel in from the bottom right corner, and d flips the tip below or above that
    // centre.
    const qreal s = r.width() / 2.4;
    const QPointF c(r.right() - s / 2 - 1, r.bottom() - s / 2 - 1);
    const qreal d = down ? 1 : -1;
    QPolygonF arrow({QPointF(c.x() - s / 2, c.y() - d * s / 4), QPointF(c.x() + s / 2, c.y() - d * s / 4),
                     QPointF(c.x(), c.y() + d * s / 2)});
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(0x26, 0xA2, 0x69));
    p.drawPolygon(arrow);
}

} // namespace

QIcon OwnIcon(const QString &name)
{
    if (name == QLatin1String("document-save-all")) {
        const QIcon save = QIcon::fromTheme(QStringLiteral("document-save"));
        // The theme's save icon is captured by value and drawn twice, as two overlapping
        // three-quarter-size squares with the back copy dimmed. Without a theme icon, two simple
        // disks are drawn instead.
        return QIcon(new TDrawnIconEngine([save](QPainter &p, const QRectF &r) {
            const QRectF back(r.left(), r.top(), r.width() * 0.75, r.height() * 0.75);
            const QRectF front(r.left() + r.width() * 0.25, r.top() + r.height() * 0.25, r.width() * 0.75, r.height() * 0.75);
            if (!save.isNull()) {
                p.setOpacity(p.opacity() * 0.6);
                save.paint(&p, back.toRect());
                // Dividing by 0.6 undoes the dimming of the back copy, so the front copy draws at
                // the caller's opacity.
                p.setOpacity(p.opacity() / 0.6);
                save.paint(&p, front.toRect());
                return;
            }
            for (const QRectF &disk : {back, front}) {
                p.setPen(QPen(ink(), 1));
                p.setBrush(cBand);
                p.drawRoundedRect(disk.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
                p.fillRect(QRectF(disk.left() + disk.width() * 0.25, disk.top() + 1, disk.width() * 0.5, disk.height() * 0.35), paper());
            }
        }));
    }
    if (name == QLatin1String("go-down-search") || name == QLatin1String("go-up-search")) {
        const QIcon find = QIcon::fromTheme(QStringLiteral("edit-find"));
        const bool down = name == QLatin1String("go-down-search");
        return QIcon(new TDrawnIconEngine([find, down](QPainter &p, const QRectF &r) {
            if (!find.isNull())
                find.paint(&p, r.toRect());
            // The arrow is drawn even when the theme has no find icon.
            drawArrow(p, r, down);
        }));
    }
    if (name == QLatin1String("window-cascade")) {
        return QIcon(new TDrawnIconEngine([](QPainter &p, const QRectF &r) {
            // Three windows, each offset down and right by 18% of the width, so the last one
            // starts 36% in from the first.
            const qreal w = r.width() * 0.62, h = r.height() * 0.55, step = r.width() * 0.18;
            for (int i = 0; i < 3; ++i)
                drawWindow(p, QRectF(r.left() + 1 + i * step, r.top() + 1 + i * step, w, h), cBand);
        }));
    }
    if (name == QLatin1String("window-tile-horizontal") || name == QLatin1String("window-tile-vertical")) {
        const bool horizontal = name == QLatin1String("window-tile-horizontal");
        return QIcon(new TDrawnIconEngine([horizontal](QPainter &p, const QRectF &r) {
            // The two halves sit two pixels apart: each is half the inner size minus 1, and the
            // second starts 1 past the middle.
            const QRectF inner = r.adjusted(1, 1, -1, -1);
            if (horizontal) {
                const qreal h = inner.height() / 2;
                drawWindow(p, QRectF(inner.left(), inner.top(), inner.width(), h - 1), cBand);
                drawWindow(p, QRectF(inner.left(), inner.top() + h + 1, inner.width(), h - 1), cBand);
            } else {
                const qreal w = inner.width() / 2;
                drawWindow(p, QRectF(inner.left(), inner.top(), w - 1, inner.height()), cBand);
                drawWindow(p, QRectF(inner.left() + w + 1, inner.top(), w - 1, inner.height()), cBand);
            }
        }));
    }
    if (name == QLatin1String("insert-table")) {
        return QIcon(new TDrawnIconEngine([](QPainter &p, const QRectF &r) {
            // A 3 by 3 grid whose top row is filled with the band colour as a header.
            const QRectF grid = r.adjusted(1.5, 2.5, -1.5, -2.5);
            p.setPen(QPen(ink(), qMax<qreal>(1.0, r.width() / 16.0)));
            p.setBrush(paper());
            p.drawRect(grid);
            p.fillRect(QRectF(grid.left(), grid.top(), grid.width(), grid.height() / 3), cBand);
            for (int i = 1; i < 3; ++i) {
                p.drawLine(QPointF(grid.left(), grid.top() + i * grid.height() / 3),
                           QPointF(grid.right(), grid.top() + i * grid.height() / 3));
                p.drawLine(QPointF(grid.left() + i * grid.width() / 3, grid.top()),
                           QPointF(grid.left() + i * grid.width() / 3, grid.bottom()));
            }
        }));
    }
    if (name == QLatin1String("color-picker")) {
        return QIcon(new TDrawnIconEngine([](QPainter &p, const QRectF &r) {
            const QColor colours[] = {QColor(0xE0, 0x1B, 0x24), QColor(0x33, 0xD1, 0x7A), QColor(0x35, 0x84, 0xE4),
                                      QColor(0xF6, 0xD3, 0x2D)};
            // Four swatches in a 2 by 2 grid with one-pixel gaps and margins; at 16 px each cell
            // is (16 − 3) / 2 = 6.5 px wide.
            const qreal half = (r.width() - 3) / 2;
            for (int i = 0; i < 4; ++i) {
                const QRectF cell(r.left() + 1 + (i % 2) * (half + 1), r.top() + 1 + (i / 2) * (half + 1), half, half);
                p.setPen(QPen(ink(), 1));
                p.setBrush(colours[i]);
                p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
            }
        }));
    }
    // Names without a drawing give a null icon, which CommandIcon takes as the signal to use the
    // fallback.
    return QIcon();
}

QIcon CommandIcon(const QString &names, const QIcon &fallback)
{
    // Theme names are tried in the order given, e.g. "document-save-all document-save" returns the
    // theme's document-save-all when it has one, else its document-save.
    const QStringList candidates = names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &name : candidates)
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    // Only the first name can get a drawn icon, and an empty names string goes straight to the
    // fallback.
    if (!candidates.isEmpty())
        if (QIcon own = OwnIcon(candidates.first()); !own.isNull())
            return own;
    return fallback;
}
