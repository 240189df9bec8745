/*
 * Paints the product picture with QPainter on a 256-unit grid scaled to the requested pixel size.
 * The pictures are gathered at several sizes into a QIcon, which is used only when the icon theme
 * has none of its own.
 */
#include "ProductIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QImage ProductIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so the corners outside the rounded field stay clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale maps 256-unit coordinates to pixels: at size 32 each unit is 0.125 pixel, so the
    // 224-unit field becomes 28 pixels wide.
    painter.scale(size / 256.0, size / 256.0);

    QLinearGradient field(0, 16, 0, 240);
    field.setColorAt(0.0, QColor(0x2A, 0x52, 0x98));
    field.setColorAt(1.0, QColor(0x0B, 0x16, 0x2E));
    painter.setPen(Qt::NoPen);
    painter.setBrush(field);
    painter.drawRoundedRect(QRectF(16, 16, 224, 224), 48, 48);

    painter.setBrush(Qt::NoBrush);
    QPen bracket(Qt::white, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(bracket);
    painter.drawPolyline(QPolygonF({QPointF(78, 92), QPointF(42, 128), QPointF(78, 164)}));
    painter.drawPolyline(QPolygonF({QPointF(178, 92), QPointF(214, 128), QPointF(178, 164)}));

    QPen letter(QColor(0xF5, 0xA6, 0x23), 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(letter);
    painter.drawPolyline(QPolygonF({QPointF(96, 190), QPointF(128, 66), QPointF(160, 190)}));
    // The crossbar is drawn with the same pen at a thinner width; the pen must be set again for
    // the change to take effect.
    letter.setWidth(14);
    painter.setPen(letter);
    painter.drawLine(QPointF(108, 148), QPointF(148, 148));
    return image;
}

QIcon ProductIcon()
{
    QIcon drawn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        drawn.addPixmap(QPixmap::fromImage(ProductIconImage(size)));
    // The theme's "ambrix" icon wins when the theme has one; the drawn sizes are used only
    // otherwise.
    return QIcon::fromTheme(QStringLiteral("ambrix"), drawn);
}
