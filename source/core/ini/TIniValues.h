#pragma once

#include "TFontInfo.h"
#include "base/TResult.h"

#include <QString>
#include <QStringList>

#include <optional>

// The text forms of values in the settings files, as pure functions (the INI class and the tests
// share them).
namespace IniValues {

// Decimal, or hexadecimal after "0x"/"0X" (or "$"), optionally signed; hexadecimal values use all
// 32 bits (so "0xFFFFFFFF" is -1). nullopt when the text is no integer or does not fit.
std::optional<int> ParseInteger(const QString &text);
// The message a failed integer conversion carries.
QString InvalidIntegerMessage(const QString &text);

// Decimal text with "." as the separator; nullopt for empty, unreadable or non-finite text.
std::optional<double> ParseFloat(const QString &text);
// Up to 15 significant digits, no trailing zeros, "E" exponent for very large or small values.
QString FormatFloat(double value);

// "name,size,charset,BIUS,RRGGBBAA": see TIniFileEx::StringToFont.
QString FontToString(const TFontInfo &font);
TResult<TFontInfo> StringToFont(const QString &text);
inline constexpr const char *cInvalidFontText = "Invalid string to font conversion";

// Comma text of a list: items separated by ","; an item that holds a blank (or any control
// character), a comma or a double quote is enclosed in double quotes with inner quotes doubled; a list
// of one empty item is written as "". Reading also splits unquoted text at blanks.
QString ToCommaText(const QStringList &items);
QStringList FromCommaText(const QString &text);

} // namespace IniValues
