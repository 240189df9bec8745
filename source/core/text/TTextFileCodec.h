#pragma once

#include "base/TResult.h"
#include "text/TCodePage.h"

#include <QByteArray>
#include <QString>

// Document encodings and line-break formats, numbered as they are stored and shown.
enum TTextEncoding { teUtf8 = 0, teUtf16LE = 1, teUtf16BE = 2, teAnsi = 3 };
enum TLineFormat { lfWindows = 0, lfUnix = 1, lfMac = 2, lfUnicode = 3 };

// How a text is written to its file.
struct TTextFormat
{
    int Encoding = teUtf8;
    bool WithBom = false;        // never written for ANSI
    TCodePage CodePage;          // what ANSI means for this text
    int LineFormat = lfWindows;
    // The break of every line (lfWindows ... lfUnicode, one byte each) of a file whose breaks are
    // mixed; empty otherwise. Given to Encode while the lines are still those of the file, it
    // writes each line's own break back instead of the format's.
    QByteArray LineBreaks;
};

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
//
// Nothing is lost on the way: a file that is not valid text in its detected encoding (malformed
// UTF-8, broken UTF-16, or bytes that are no text in the system code page) is legacy text, ANSI
// in the legacy 8-bit code page, which has a character for every byte. Encoding the text with
// its format gives the file's bytes back.
struct TDecodedText : TTextFormat
{
    QByteArray Utf8;
};

// Counts the line breaks of a UTF-8 text handed over in pieces (a CR LF or a U+2028 may be cut
// between two pieces) and, when asked, notes the kind of every break.
class TLineBreakScan
{
public:
    explicit TLineBreakScan(bool recordKinds = false) : m_record(recordKinds) {}
    void Feed(const char *data, qsizetype size);
    void Finish(); // after the last piece

    // 3 if any U+2028; else 2 if CR occurs and LF never does; else 1 if LF occurs and CR never
    // does; else 0 (CR LF only, mixed breaks, or none).
    int Format() const;
    bool Mixed() const;      // more than one kind of break
    bool HasCrOrLs() const;  // the text needs its breaks turned into LF
    qint64 Count() const;    // breaks of all kinds
    const QByteArray &Kinds() const { return m_kinds; } // recorded: one TLineFormat per break

private:
    void Note(int kind);

    bool m_record;
    QByteArray m_kinds;
    qint64 m_count[4] = {}; // by TLineFormat: CR LF, LF, CR, U+2028
    bool m_pendingCr = false;
    int m_lsState = 0; // bytes of E2 80 A8 seen
};

// Reading and writing document files. No settings, no widgets; "ANSI" of a loaded file is the
// system code page or the legacy one (TCodePage).
class TTextFileCodec
{
public:
    TTextFileCodec() = delete;

    // Only this many leading bytes decide whether a file is UTF-8 without a byte-order mark.
    static constexpr int cDetectionWindow = 16384;

    static TDetectedEncoding DetectEncoding(const QByteArray &bytes);
    // Decodes file bytes (taken by value: a caller that moves its only copy in saves a copy).
    static TDecodedText Decode(QByteArray bytes);
    // The settings overrides applied after every load: n > 0 means value n - 1. A forced line
    // format replaces the file's own breaks.
    static void ApplyLoadDefaults(TTextFormat &format, int defaultEncodingSetting, int defaultLineEndingsSetting);
    // Reads and decodes a file; fails with "Cannot open file ..." or "Cannot read file ...".
    static TResult<TDecodedText> ReadFile(const QString &fileName);

    // Turns every line break of utf8Text into LF in place and returns the detected format;
    // lineBreaks, when given, gets the kind of every break if they are mixed (else is cleared).
    static int NormalizeLineBreaks(QByteArray &utf8Text, QByteArray *lineBreaks = nullptr);
    // The same on a buffer; returns the new size.
    static qsizetype NormalizeLineBreaks(char *utf8Text, qsizetype size);

    // File bytes for a text held as UTF-8 (line breaks CR LF, CR or LF): an optional byte-order
    // mark, then the lines joined by the break of the format (or the lines' own LineBreaks when
    // they match the text), no break added after the last line. Fails, naming the character
    // and its line, when the ANSI code page cannot hold a character of the text.
    static TResult<QByteArray> Encode(const QByteArray &utf8Text, const TTextFormat &format);

    static QByteArray LineBreak(int lineFormat);

    // hasLineSeparator, when given, is set once a U+2028 is seen (and never cleared).
    static bool IsWellFormedUtf8(const char *data, qsizetype size, bool *hasLineSeparator = nullptr);
    static bool IsAscii(const char *data, qsizetype size);
};
