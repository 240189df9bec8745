#pragma once

#include <QByteArray>
#include <QString>

// The legacy 8-bit ("ANSI") code page, through iconv. windows-1252 unless a setting names another.
// Characters the code page cannot represent become "?". Thread-safe.
namespace TAnsiCodec {

QString CodePage();                        // e.g. "windows-1252"
bool SetCodePage(const QString &name);     // false (and unchanged) when iconv does not know the name
QByteArray FromUnicode(const QString &text);
QString ToUnicode(const QByteArray &bytes);

} // namespace TAnsiCodec
