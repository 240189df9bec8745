#pragma once

#include "TColor.h"

#include <QString>

// A font as the settings files store it; the window layer converts it to and from QFont.
struct TFontInfo
{
    QString Name = QStringLiteral("Courier New");
    int Size = 10;     // points
    int Charset = 0;   // character set number, kept for the file format
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = SystemColor(scWindowText);

    bool operator==(const TFontInfo &) const = default;
};
