#pragma once

#include "ini/TColor.h"

#include <QColor>
#include <QToolButton>

#include <functional>
#include <optional>

// A small button that shows a colour and lets the user pick another. The colour dialog runs
// through one function so that tests can answer it.
class TOptionColorButton : public QToolButton
{
    Q_OBJECT
public:
    using TColorChooser = std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;

    explicit TOptionColorButton(QWidget *parent = nullptr);

    TColor Color() const { return m_color; }
    // Shows the colour; does not emit ColorChanged. cNoColor is shown as noColorShownAs.
    void SetColor(TColor color, TColor noColorShownAs = SystemColor(scWindow));

    // Opens the colour dialog (or the installed chooser); on OK the button takes the colour and
    // emits ColorChanged.
    void ChooseColor();

    static void SetColorChooser(TColorChooser chooser); // empty: the colour dialog again

signals:
    void ColorChanged(TColor color);

private:
    void UpdateSwatch();

    TColor m_color = cNoColor;
    TColor m_shownColor = cNoColor;
};
