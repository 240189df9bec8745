#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What the Table Designer holds when the user applies it.
struct TTableSpec
{
    int Rows = 2;
    int Cols = 2;
    std::vector<QStringList> Cells; // Cells[row][col]; missing cells are empty
    int CellSpacing = 0;
    int CellPadding = 0;
    int Border = 0;
    int Width = 0;                  // 0: no width attribute
    QString WidthType = QStringLiteral("px");
    int Height = 0;
    QString HeightType = QStringLiteral("px");
    QString Alignment;              // empty: no align attribute
    QString Frame;
    QString Rules;
    std::optional<uint32_t> BgColor;     // colour value, red in the low byte
    std::optional<uint32_t> BorderColor;
    bool LowerCaseTags = true;
};

// What the Insert Image dialog holds when the user confirms it.
struct TImageSpec
{
    QString Source;
    QString AltText;
    int Width = 0;
    int Height = 0;
    int Border = 0;
    int HSpace = 0;
    int VSpace = 0;
    QString Alignment;
    bool LowerCaseTags = true;
};

// A table element, one CR LF ended line per tag; cell texts are taken as markup the user typed.
QString BuildTableHtml(const TTableSpec &spec);
// One img tag without a line break; "\" in the source becomes "/".
QString BuildImageHtml(const TImageSpec &spec);
// A value that can stand between double quotes: &, <, >, " and ' as character references.
QString EscapeAttributeValue(const QString &value);
