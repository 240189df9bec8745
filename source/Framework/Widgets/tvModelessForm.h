#pragma once

#include <QWidget>

// Base of the modeless tool windows: sizable, stays on top, centred on the screen, 534 x 520;
// fully opaque while active, drawn with alpha 175 of 255 while another window is active.
class TModelessForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cWidth = 534;
    static constexpr int cHeight = 520;
    static constexpr qreal cInactiveOpacity = 175.0 / 255.0;

    explicit TModelessForm(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_placed = false;
};
