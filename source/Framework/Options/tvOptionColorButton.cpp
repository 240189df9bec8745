/*
 * Turns a tool button into a colour picker. Its icon is a swatch of the colour, outlined in the
 * window-text colour, and a click asks the prompter for a new colour. m_color holds the value as
 * set, cNoColor included, while m_shownColor is what gets painted and offered to the dialog.
 */
#include "Options/tvOptionColorButton.h"

#include "Editing/tvHighlighters.h"
#include "Widgets/IPrompter.h"

#include <QPainter>
#include <QPixmap>

TOptionColorButton::TOptionColorButton(QWidget *parent) : QToolButton(parent)
{
    setIconSize(QSize(32, 14));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, &TOptionColorButton::ChooseColor);
    UpdateSwatch();
}

void TOptionColorButton::SetColor(TColor color, TColor noColorShownAs)
{
    m_color = color;
    m_shownColor = color == cNoColor ? noColorShownAs : color;
    UpdateSwatch();
}

void TOptionColorButton::ChooseColor()
{
    const std::optional<QColor> chosen = Prompter().ChooseColor(this, ToQColor(m_shownColor));
    if (!chosen)
        return;
    // A colour picked in the dialog is never cNoColor here, so it is shown exactly as chosen.
    SetColor(FromQColor(*chosen));
    emit ColorChanged(m_color);
}

void TOptionColorButton::UpdateSwatch()
{
    QPixmap swatch(iconSize());
    swatch.fill(ToQColor(m_shownColor));
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}
