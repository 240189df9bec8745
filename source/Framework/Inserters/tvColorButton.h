#pragma once

#include <QToolButton>

#include <cstdint>
#include <optional>

// A button that holds a colour or none: its menu offers the standard colours, "Automatic" (no
// colour) and "Other Colors..." (the colour dialog).
class TColorButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TColorButton(QWidget *parent = nullptr);

    std::optional<uint32_t> Color() const { return m_color; } // red in the low byte
    void SetColor(std::optional<uint32_t> color);

signals:
    void ColorChanged();

private:
    void chooseOther();

    std::optional<uint32_t> m_color;
};
