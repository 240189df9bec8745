#include "Options/tvOptionColorButton.h"

#include "Editing/tvHighlighters.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

TOptionColorButton::TColorChooser &chooser()
{
    static TOptionColorButton::TColorChooser instance;
    return instance;
}

} // namespace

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
    const QColor initial = ToQColor(m_shownColor);
    std::optional<QColor> chosen;
    if (chooser()) {
        chosen = chooser()(initial, this);
    } else {
        const QColor picked = QColorDialog::getColor(initial, this);
        if (picked.isValid())
            chosen = picked;
    }
    if (!chosen)
        return;
    SetColor(FromQColor(*chosen));
    emit ColorChanged(m_color);
}

void TOptionColorButton::SetColorChooser(TColorChooser chooser_) { chooser() = std::move(chooser_); }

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
