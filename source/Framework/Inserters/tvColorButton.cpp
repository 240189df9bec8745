/*
 * A tool button that stores an optional colour packed into 32 bits and shows it as a swatch with
 * hex text. Every menu path ends in SetColor, which always emits ColorChanged, even when the value
 * is unchanged.
 */
#include "tvColorButton.h"

#include "Widgets/IPrompter.h"

#include <QAction>
#include <QMenu>
#include <QPixmap>

namespace {

// Red sits in the low byte, then green, then blue. For example, 0x336699 gives red 0x99, green
// 0x66 and blue 0x33, and fromQColor packs them back the same way.
QColor toQColor(uint32_t value) { return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

uint32_t fromQColor(const QColor &c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

TColorButton::TColorButton(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Automatic")), &QAction::triggered, this, [this] { SetColor(std::nullopt); });
    menu->addSeparator();
    static const Qt::GlobalColor standard[] = {Qt::black, Qt::darkRed, Qt::darkGreen, Qt::darkYellow,
                                               Qt::darkBlue, Qt::darkMagenta, Qt::darkCyan, Qt::gray,
                                               Qt::darkGray, Qt::red, Qt::green, Qt::yellow,
                                               Qt::blue, Qt::magenta, Qt::cyan, Qt::white};
    for (Qt::GlobalColor g : standard) {
        const QColor color(g);
        connect(menu->addAction(swatch(color), color.name(QColor::HexRgb).toUpper()), &QAction::triggered, this,
                [this, color] { SetColor(fromQColor(color)); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Other Colors...")), &QAction::triggered, this, &TColorButton::chooseOther);
    setMenu(menu);
    // The button starts with no colour. The signal this emits has no listeners yet, because the
    // object is still being built.
    SetColor(std::nullopt);
}

void TColorButton::SetColor(std::optional<uint32_t> color)
{
    m_color = color;
    if (color) {
        setIcon(swatch(toQColor(*color)));
        setText(toQColor(*color).name(QColor::HexRgb).toUpper());
    } else {
        setIcon(QIcon());
        setText(QStringLiteral("Automatic"));
    }
    emit ColorChanged();
}

void TColorButton::chooseOther()
{
    // The dialog opens on the current colour, or on white when none is set. Cancelling leaves the
    // colour unchanged.
    const std::optional<QColor> chosen = Prompter().ChooseColor(this, m_color ? toQColor(*m_color) : QColor(Qt::white));
    if (chosen)
        SetColor(fromQColor(*chosen));
}
