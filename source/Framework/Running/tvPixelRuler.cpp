/*
 * Draws a ruler strip of fixed thickness. The constructor fixes the strip's cross size to
 * cThickness and sets a 9-pixel font, and paintEvent redraws the whole strip from the widget's
 * current length each time it is called.
 */
#include "tvPixelRuler.h"

#include <QPainter>

TPixelRuler::TPixelRuler(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(cThickness);
    else
        setFixedWidth(cThickness);
    QFont small = font();
    small.setPixelSize(9);
    setFont(small);
}

QSize TPixelRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(100, cThickness) : QSize(cThickness, 100);
}

void TPixelRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().windowText().color());
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    // The edge toward the page carries the marks.
    if (horizontal)
        painter.drawLine(0, cThickness - 1, length, cThickness - 1);
    else
        painter.drawLine(cThickness - 1, 0, cThickness - 1, length);
    // A tick is drawn every 10 pixels. Ticks at multiples of cUnit are 10 pixels long and the rest
    // are 4. On a 120-pixel ruler there are ticks at 0, 10, …, 120, and the long ones are at 0, 50
    // and 100.
    for (int at = 0; at <= length; at += 10) {
        const bool unit = at % cUnit == 0;
        const int mark = unit ? 10 : 4;
        if (horizontal)
            painter.drawLine(at, cThickness - 1 - mark, at, cThickness - 1);
        else
            painter.drawLine(cThickness - 1 - mark, at, cThickness - 1, at);
        // Zero gets a long mark but no label, so only 50, 100 and so on are numbered.
        if (!unit || at == 0)
            continue;
        const QString text = QString::number(at);
        if (horizontal) {
            painter.drawText(QRect(at + 2, 1, 40, 12), Qt::AlignLeft | Qt::AlignTop, text);
        } else {
            painter.save();
            // The label is turned a quarter turn counter-clockwise so it reads upward, starting 2
            // pixels before its mark. save and restore keep this transform from shifting the next
            // mark.
            painter.translate(1, at - 2);
            painter.rotate(-90);
            painter.drawText(QRect(0, 0, 40, 12), Qt::AlignLeft | Qt::AlignTop, text);
            painter.restore();
        }
    }
}
