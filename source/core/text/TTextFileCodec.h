#pragma once

#include "base/TResult.h"

#include <QByteArray>
#include <QString>

// Document encodings and line-break formats, numbered as they are stored and shown.
enum TTextEncoding { teUtf8 = 0, teUtf16LE = 1, teUtf16BE = 2, teAnsi = 3 };
enum TLineFormat { lfWindows = 0, lfUnix = 1, lfMac = 2, lfUnicode = 3 };

struct TDetectedEncoding
{
    int Encoding = teAnsi;
    bool WithBom = false;
    int BomLength = 0; // bytes to skip before decoding
};

// A decoded text file. The text is kept as UTF-8 with every line break (CR LF, CR, LF,
// U+2028) turned into LF: that is what the editor control stores, so a large file is never
// held as UTF-16 on the way in. A text ending with a line break ends with "\n", which is the
// empty last line that makes saving reproduce the final break.
struct TDecodedText
{
    QByteArray Utf8;
    int Encoding = teUtf8;
    bool WithBom = false;
    int LineFormat = lfWindows;
};

// Reading and writing document files. Pure functions: no settings, no widgets.
class TTextFileCodec
{
public:
    TTextFileCodec() = delete;

    // Only this many leading bytes decide whether a file is UTF-8 without a byte-order mark.
    static constexpr int cDetectionWindow = 16384;

    static TDetectedEncoding DetectEncoding(const QByteArray &bytes);
    // Decodes file bytes (taken by value: a caller that moves its only copy in saves a copy).
    static TDecodedText Decode(QByteArray bytes);
    // The settings overrides applied after every load: n > 0 means value n - 1.
    static void ApplyLoadDefaults(TDecodedText &text, int defaultEncodingSetting, int defaultLineEndingsSetting);
    // Reads and decodes a file; fails with "Cannot open file ..." or "Cannot read file ...".
    static TResult<TDecodedText> ReadFile(const QString &fileName);

    // Turns every line break of utf8Text into LF in place and returns the detected format.
    static int NormalizeLineBreaks(QByteArray &utf8Text);
    // The same on a buffer; returns the new size.
    static qsizetype NormalizeLineBreaks(char *utf8Text, qsizetype size);

    // File bytes for a text held as UTF-8 (line breaks CR LF, CR or LF): an optional byte-order
    // mark, then the lines joined by the break of lineFormat, no break added after the last line.
    static QByteArray Encode(const QByteArray &utf8Text, int encoding, bool withBom, int lineFormat);
    static QByteArray Encode(const QString &text, int encoding, bool withBom, int lineFormat);

    // Bytes downloaded from a server, decoded by their byte-order mark only (none: ANSI).
    static QString DecodeByBom(const QByteArray &bytes);
    // Bytes uploaded to a server: ANSI with LF breaks.
    static QByteArray RemoteBytes(const QString &text);

    static QByteArray LineBreak(int lineFormat);

    // hasLineSeparator, when given, is set once a U+2028 is seen (and never cleared).
    static bool IsWellFormedUtf8(const char *data, qsizetype size, bool *hasLineSeparator = nullptr);
    static bool IsAscii(const char *data, qsizetype size);
    // True when the legacy code page maps every ASCII byte to itself (checked once per page).
    static bool AnsiKeepsAscii();
};
