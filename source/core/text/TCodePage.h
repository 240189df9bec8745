#pragma once

#include "base/TResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

// A code page that text is read and written in: UTF-8, an 8-bit code page (windows-1252,
// ISO-8859-15, ...) or any other code page iconv knows. A value type, cheap to copy and
// thread-safe; a default-constructed code page is UTF-8.
//
// An 8-bit code page gives every byte a character, so that no byte is ever lost: a byte the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90 and 0x9D in windows-1252) stands for the
// C1 control character of the same value (U+0081 ...) and is written back as that byte, as web
// browsers read windows-1252. Decoding and then encoding the result gives the same bytes.
//
// The program uses three of them:
//   System()  what a document's "ANSI" means for a file that is valid text in it: the locale's
//             code page (nl_langinfo(CODESET), UTF-8 on every current desktop), unless the
//             setting "System"/"AnsiCodePage" names another. Also the code page of query strings.
//   Legacy()  the 8-bit code page of files that are not valid in the system code page (setting
//             "System"/"LegacyCodePage", windows-1252 by default).
//   Secrets() the code page of the string cipher's plain text: windows-1252, as the stored files
//             were written (or the "AnsiCodePage" override, which they were written in when set).
class TCodePage
{
public:
    TCodePage(); // UTF-8

    static TCodePage Utf8();
    // Any name iconv knows; fails with "Unknown code page ..." otherwise.
    static TResult<TCodePage> Named(const QString &name);

    // The name the code page was asked for by ("UTF-8", "windows-1252").
    QString Name() const;
    bool IsUtf8() const;
    // One byte per character and a character for every byte.
    bool IsEightBit() const;
    // Every byte 00-7F is the ASCII character of that value, and back.
    bool KeepsAscii() const;
    bool operator==(const TCodePage &other) const;

    // True when the bytes are text in this code page that encodes back to exactly these bytes
    // (always for an 8-bit code page).
    bool IsExactText(QByteArrayView bytes) const;
    // The text of the bytes, as UTF-8. Bytes that are no text in a multi-byte code page become
    // U+FFFD (an 8-bit code page has none of them).
    QByteArray Decode(QByteArrayView bytes) const;
    QString ToUnicode(QByteArrayView bytes) const { return Utf8ToString(Decode(bytes)); }
    // The bytes of a UTF-8 text; nothing when the code page cannot hold one of its characters,
    // and then *failedAt (when given) is that character's offset in utf8.
    std::optional<QByteArray> Encode(QByteArrayView utf8, qsizetype *failedAt = nullptr) const;
    // Characters the code page cannot hold become the replacement byte.
    QByteArray EncodeLossy(const QString &text, char replacement = '?') const;

    // The code pages of the program (see above).
    static TCodePage System();
    static TCodePage Legacy();
    static TCodePage Secrets();
    // Empty name: back to the locale's code page. Fails (and changes nothing) for an unknown name.
    static TResult<void> SetSystemOverride(const QString &name);
    // Only an 8-bit code page can be the legacy one; fails (and changes nothing) otherwise.
    static TResult<void> SetLegacy(const QString &name);
    // The code page for a locale's CODESET name: the C locale's ASCII counts as UTF-8 (it names
    // no code page of its own and files on such a system are UTF-8 as on any other); an unknown
    // name too.
    static TCodePage ForLocaleCodeSet(const QByteArray &codeSet);

    // UTF-8 as a string, a U+FEFF at its start included (QString::fromUtf8 drops that one).
    static QString Utf8ToString(QByteArrayView utf8);

    struct TData;

private:
    explicit TCodePage(std::shared_ptr<const TData> data) : d(std::move(data)) {}
    std::shared_ptr<const TData> d;
};
