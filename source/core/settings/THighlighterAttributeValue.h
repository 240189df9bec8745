#pragma once

#include "ini/TColor.h"

#include <QString>

// The colours and style of one highlighter attribute as the highlighter sections store them:
// exactly 20 characters, background and foreground as 8 upper-case hex digits each, then one digit
// each for bold, italic, underline and strike-out.
struct THighlighterAttributeValue
{
    TColor Background = cNoColor;
    TColor Foreground = cNoColor;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const THighlighterAttributeValue &) const = default;
};

QString EncodeHighlighterAttribute(const THighlighterAttributeValue &attribute);
// A value of any length but 20 leaves the attribute as it is and returns false. Otherwise a colour
// that is not hexadecimal becomes the window colour (background) or window-text colour (foreground),
// and each style is set exactly when its digit is "1".
bool DecodeHighlighterAttribute(const QString &value, THighlighterAttributeValue &attribute);
