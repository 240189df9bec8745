#pragma once

#include "ini/TColor.h"

#include <QImage>
#include <QWidget>

class TCodeEdit;

// The narrow strip beside the panes: a colour map of every row of the first pane and, to its
// right, a marker at the part of the text that is in view.
class TCompareOverview : public QWidget
{
    Q_OBJECT

public:
    TCompareOverview(TCodeEdit *pane, QWidget *parent = nullptr);

    void SetPlainColor(TColor color) { m_plain = color; }
    // Redraws the map from the pane's rows (after the rows were laid out).
    void RebuildMap();
    // Moves the marker after a scroll.
    void UpdateMarker() { update(markerRect()); }
    QSize sizeHint() const override { return QSize(cMapWidth + cMarkerWidth, 100); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    static constexpr int cMapWidth = 14;
    static constexpr int cMarkerWidth = 6;
    QRect markerRect() const { return QRect(cMapWidth, 0, cMarkerWidth, height()); }

    TCodeEdit *m_pane;
    TColor m_plain = 0xFFFFFF;
    QImage m_map;
};
