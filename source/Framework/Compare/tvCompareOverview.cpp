/*
 * Draws the strip beside the compare panes. RebuildMap paints a 2-pixel band for each row of the
 * pane whose colour differs from the plain colour into an image one screen tall, and paintEvent
 * stretches that image over the widget's height. paintEvent then draws a marker at the middle of
 * the pane's visible rows. A click maps its height back to a row and scrolls that row to mid-view.
 * RebuildMap must run again after the pane's rows change; a scroll only repaints the marker.
 */
#include "Compare/tvCompareOverview.h"

#include "TCodeEdit.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

static QColor toQColor(TColor c)
{
    c = ColorToRGB(c);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TCompareOverview::TCompareOverview(TCodeEdit *pane, QWidget *parent) : QWidget(parent), m_pane(pane)
{
    setFixedWidth(cMapWidth + cMarkerWidth);
}

void TCompareOverview::RebuildMap()
{
    // Drawn once at screen height and shown stretched, so scrolling never walks the rows again.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int height = std::max(100, screen ? screen->size().height() : 1024);
    m_map = QImage(cMapWidth, height, QImage::Format_RGB32);
    m_map.fill(toQColor(m_plain));
    const int rows = m_pane->LineCount();
    if (rows > 0) {
        QPainter painter(&m_map);
        // Pixels per row: a 1080-pixel screen over 540 rows gives 2, so row 10 lands at y 20.
        const double scale = double(height) / rows;
        for (int row = 0; row < rows; ++row) {
            const TLineObj *obj = m_pane->GetLineObj(row);
            if (obj && obj->LineColor != m_plain)
                painter.fillRect(0, int(std::lround(scale * row)), cMapWidth, 2, toQColor(obj->LineColor));
        }
    }
    update();
}

void TCompareOverview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect map(0, 0, cMapWidth, height());
    if (m_map.isNull())
        painter.fillRect(map, toQColor(m_plain));
    else
        painter.drawImage(map, m_map);
    const QRect marker = markerRect();
    painter.fillRect(marker, toQColor(m_plain));
    const int rows = m_pane->LineCount();
    if (rows > 0) {
        // The widening to qint64 keeps the product with the height from overflowing; top 100, 40
        // visible, 1000 rows and height 500 give (100+20)*500/1000 = 60.
        const int y = int((qint64(m_pane->TopLine()) + m_pane->VisibleLineCount() / 2) * height() / rows);
        // Clamped so the 2-pixel marker never falls below the widget's last pixel.
        painter.fillRect(marker.left(), std::min(y, height() - 2), cMarkerWidth, 2, Qt::black);
    }
}

void TCompareOverview::mousePressEvent(QMouseEvent *event)
{
    const int rows = m_pane->LineCount();
    if (rows > 0 && height() > 0)
        m_pane->SetTopLine(int(qint64(event->position().y()) * rows / height()) - m_pane->VisibleLineCount() / 2);
}
