#pragma once

#include <QWidget>

// A pixel ruler beside the preview page: a short mark every 10 pixels, a long mark with its value
// every 50 pixels. Zero is the ruler's own left (or top) edge, which lines up with the page.
class TPixelRuler : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cThickness = 23;
    static constexpr int cUnit = 50;

    explicit TPixelRuler(Qt::Orientation orientation, QWidget *parent = nullptr);
    Qt::Orientation Orientation() const { return m_orientation; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
};
