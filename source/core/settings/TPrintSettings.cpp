/*
 * Reads and writes the print options in the "cPrint" section, with every key name taken from the
 * shared name table. Load and Save visit the same keys in the same order with the same encoding
 * for each field. As a result, a saved value reads back as it was. Booleans, floats, integers and
 * strings use the file's own readers and writers. Colours pass as plain integers, through
 * readColor on the way in and the c lambda on the way out.
 */
#include "TPrintSettings.h"

#include "settings/TConstNames.h"
#include "ini/TIniFileEx.h"

namespace {

// Colours are stored as decimal numbers (system colours come out negative).
TColor readColor(const TIniFileEx &ini, TConstNames key, TColor current)
{
    // The cast through quint32 to int keeps the colour's bit pattern, and reading reverses it. The
    // current colour, converted the same way, is the fallback. For example, 0xC0C0C0 is stored as
    // 12632256.
    return TColor(quint32(ini.ReadInteger(ConstName(cPrint), ConstName(key), int(quint32(current)))));
}

} // namespace

void TPrintSettings::Load(const TIniFileEx &ini)
{
    const QString s = ConstName(cPrint);
    // Each lambda takes the field by reference, so the field is both the fallback and the target.
    auto b = [&](TConstNames key, bool &v) { v = ini.ReadBool(s, ConstName(key), v); };
    auto f = [&](TConstNames key, double &v) { v = ini.ReadFloat(s, ConstName(key), v); };
    b(cPrintColored, Colored);
    b(cPrintWithSyntax, WithSyntax);
    b(cPrintWithLineNumbers, WithLineNumbers);
    b(cPrintNumbersInMargin, NumbersInMargin);
    b(cPrintWordWrapped, WordWrapped);
    // There is no range check, so a stored 7 lands in the field as 7.
    MarginUnits = ini.ReadInteger(s, ConstName(cMarginUnits), MarginUnits);
    f(cMarginTop, MarginTop);
    f(cMarginLeft, MarginLeft);
    f(cMarginBottom, MarginBottom);
    f(cMarginRight, MarginRight);
    f(cMarginHeader, MarginHeader);
    f(cMarginFooter, MarginFooter);
    f(cMarginGutter, MarginGutter);
    b(cMarginsMirrored, MarginsMirrored);
    // The whole string is taken as stored; the print component parses it.
    HeaderString = ini.ReadString(s, ConstName(cHeaderString), HeaderString);
    FooterString = ini.ReadString(s, ConstName(cFooterString), FooterString);
    b(cHeaderMirrorPosition, HeaderMirrorPosition);
    b(cFooterMirrorPosition, FooterMirrorPosition);
    HeaderLineColor = readColor(ini, cHeaderLineColor, HeaderLineColor);
    FooterLineColor = readColor(ini, cFooterLineColor, FooterLineColor);
    HeaderShadedColor = readColor(ini, cHeaderShadedColor, HeaderShadedColor);
    FooterShadedColor = readColor(ini, cFooterShadedColor, FooterShadedColor);
    b(cHeaderLine, HeaderLine);
    b(cFooterLine, FooterLine);
    b(cHeaderBox, HeaderBox);
    b(cFooterBox, FooterBox);
    b(cHeaderShadow, HeaderShadow);
    b(cFooterShadow, FooterShadow);
}

void TPrintSettings::Save(TIniFileEx &ini) const
{
    const QString s = ConstName(cPrint);
    auto b = [&](TConstNames key, bool v) { ini.WriteBool(s, ConstName(key), v); };
    auto f = [&](TConstNames key, double v) { ini.WriteFloat(s, ConstName(key), v); };
    // This uses the same conversion as readColor, so the shaded default 0xC0C0C0 is written as
    // 12632256.
    auto c = [&](TConstNames key, TColor v) { ini.WriteInteger(s, ConstName(key), int(quint32(v))); };
    // This order and these encodings mirror Load; a key added to one needs the same key in the
    // other.
    b(cPrintColored, Colored);
    b(cPrintWithSyntax, WithSyntax);
    b(cPrintWithLineNumbers, WithLineNumbers);
    b(cPrintNumbersInMargin, NumbersInMargin);
    b(cPrintWordWrapped, WordWrapped);
    ini.WriteInteger(s, ConstName(cMarginUnits), MarginUnits);
    f(cMarginTop, MarginTop);
    f(cMarginLeft, MarginLeft);
    f(cMarginBottom, MarginBottom);
    f(cMarginRight, MarginRight);
    f(cMarginHeader, MarginHeader);
    f(cMarginFooter, MarginFooter);
    f(cMarginGutter, MarginGutter);
    b(cMarginsMirrored, MarginsMirrored);
    ini.WriteString(s, ConstName(cHeaderString), HeaderString);
    ini.WriteString(s, ConstName(cFooterString), FooterString);
    b(cHeaderMirrorPosition, HeaderMirrorPosition);
    b(cFooterMirrorPosition, FooterMirrorPosition);
    c(cHeaderLineColor, HeaderLineColor);
    c(cFooterLineColor, FooterLineColor);
    c(cHeaderShadedColor, HeaderShadedColor);
    c(cFooterShadedColor, FooterShadedColor);
    b(cHeaderLine, HeaderLine);
    b(cFooterLine, FooterLine);
    b(cHeaderBox, HeaderBox);
    b(cFooterBox, FooterBox);
    b(cHeaderShadow, HeaderShadow);
    b(cFooterShadow, FooterShadow);
}
