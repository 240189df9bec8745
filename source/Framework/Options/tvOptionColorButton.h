#pragma once

#include "ini/TColor.h"

#include <QToolButton>

// A small button that shows a colour and lets the user pick another.
class TOptionColorButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TOptionColorButton(QWidget *parent = nullptr);

    TColor Color() const { return m_color; }
    // Shows the colour; does not emit ColorChanged. cNoColor is shown as noColorShownAs.
    void SetColor(TColor color, TColor noColorShownAs = SystemColor(scWindow));

    // Asks the prompter for a colour; on OK the button takes the colour and emits ColorChanged.
    void ChooseColor();

signals:
    void ColorChanged(TColor color);

private:
    void UpdateSwatch();

    TColor m_color = cNoColor;
    TColor m_shownColor = cNoColor;
};
