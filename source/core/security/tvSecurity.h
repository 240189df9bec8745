#pragma once

#include <QByteArray>
#include <QString>

// The string cipher for stored user names and passwords: Serpent-128 keyed by the MD5 of a 32-byte
// application key, IV = Serpent(zero block), 8-bit CFB, Base64 text. The same input always gives the
// same text; n bytes give 4 * ((n + 2) / 3) characters; empty gives empty.
// The plain text is taken as bytes of windows-1252 whatever the system code page, so that the values
// stored so far still decipher (TCodePage::Secrets; characters it cannot hold become "?").

QString EncryptText(const QString &plainText);
QString DecryptText(const QString &storedText);

// The application key. Its default is the built-in 32-byte constant; a setting may replace it
// (64 hex digits: TConfiguration reads the optional string "Security"/"ApplicationKey" of
// "settings.dat" at creation and calls SetApplicationKey). Values stored under one key cannot be read
// under another. A key that is not exactly 32 bytes restores the built-in one.
QByteArray DefaultApplicationKey();
void SetApplicationKey(const QByteArray &key32);
QByteArray ApplicationKey();
