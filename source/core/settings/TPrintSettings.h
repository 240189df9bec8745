#pragma once

#include "ini/TColor.h"

#include <QString>

class TIniFileEx;

// The print options kept in section "cPrint" of "settings.dat". The defaults here are the print
// component's own; reading a missing key keeps what the struct holds.
struct TPrintSettings
{
    bool Colored = false;
    bool WithSyntax = true;
    bool WithLineNumbers = false;
    bool NumbersInMargin = false;
    bool WordWrapped = true;

    int MarginUnits = 0; // 0 millimetres, 1 centimetres, 2 inches
    double MarginTop = 25.0;
    double MarginLeft = 25.0;
    double MarginBottom = 25.0;
    double MarginRight = 15.0;
    double MarginHeader = 15.0;
    double MarginFooter = 15.0;
    double MarginGutter = 0.0;
    bool MarginsMirrored = false;

    QString HeaderString; // the print component's own reversible text form of its items
    QString FooterString;
    bool HeaderMirrorPosition = false;
    bool FooterMirrorPosition = false;
    TColor HeaderLineColor = 0x000000;
    TColor FooterLineColor = 0x000000;
    TColor HeaderShadedColor = 0xC0C0C0;
    TColor FooterShadedColor = 0xC0C0C0;
    bool HeaderLine = true;
    bool FooterLine = true;
    bool HeaderBox = false;
    bool FooterBox = false;
    bool HeaderShadow = false;
    bool FooterShadow = false;

    bool operator==(const TPrintSettings &) const = default;

    // Applies the stored keys; a missing or unreadable key keeps the current value.
    void Load(const TIniFileEx &ini);
    void Save(TIniFileEx &ini) const;
};
