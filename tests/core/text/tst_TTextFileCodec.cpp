/*
 * Checks TTextFileCodec and TTextFileReader. The codec turns a text file's bytes into UTF-8 with
 * LF breaks plus a TTextFormat, which holds the encoding, mark, line format, per-line breaks and
 * code page, and encodes such text and format back into bytes. TTextFileReader does the same
 * decoding from a file in chunks. The central rule is the round trip: decoding, then encoding with
 * the decoded format, must give the original bytes back. That rule is tested with hand-built files
 * of every encoding and line format, with cases around the detection window and malformed UTF-8
 * and UTF-16, and with random files. Other tests cover load-time overrides, the message for
 * characters a code page cannot hold, read errors, and agreement between the chunked reader and
 * Decode at any chunk size.
 */
#include "text/TCodePage.h"
#include "text/TTextFileCodec.h"
#include "text/TTextFileReader.h"

#include "TestEnv.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Expected file bytes are built here by hand, independently of the codec, so that the codec
// is checked against the file format and not against itself.
namespace {

// Mark bytes for each Unicode encoding; ANSI and any other value get none.
QByteArray Bom(int encoding)
{
    switch (encoding) {
    case teUtf8: return QByteArrayLiteral("\xEF\xBB\xBF");
    case teUtf16LE: return QByteArrayLiteral("\xFF\xFE");
    case teUtf16BE: return QByteArrayLiteral("\xFE\xFF");
    default: return {};
    }
}

// Works one UTF-16 unit at a time, so it suits only text without surrogate pairs, as the samples
// here are.
QByteArray EncodeChars(const QString &text, int encoding)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        switch (encoding) {
        case teUtf8: out += QString(c).toUtf8(); break;
        // Low byte first for LE, so 'a' (0x0061) gives 61 00.
        case teUtf16LE: out += char(u & 0xFF); out += char(u >> 8); break;
        case teUtf16BE: out += char(u >> 8); out += char(u & 0xFF); break;
        default: out += char(u & 0xFF); break; // the sample text stays within Latin-1 = cp1252 here
        }
    }
    return out;
}

// The break each line format writes: LF, CR, U+2028, and CRLF for Windows and any other value.
QString BreakText(int format)
{
    switch (format) {
    case lfUnix: return QStringLiteral("\n");
    case lfMac: return QStringLiteral("\r");
    case lfUnicode: return QString(QChar(0x2028));
    default: return QStringLiteral("\r\n");
    }
}

// The code page defaults to the system one, which is what ANSI means unless a test passes the
// legacy page.
TTextFormat Format(int encoding, bool withBom, int lineFormat, const TCodePage &codePage = TCodePage::System())
{
    TTextFormat format;
    format.Encoding = encoding;
    format.WithBom = withBom;
    format.LineFormat = lineFormat;
    format.CodePage = codePage;
    return format;
}

QByteArray Encoded(const QByteArray &utf8, const TTextFormat &format)
{
    const TResult<QByteArray> bytes = TTextFileCodec::Encode(utf8, format);
    // A refusal becomes bytes that cannot match any expected file and carry the error text into
    // the failure output.
    return bytes ? bytes.value() : QByteArray("<refused: ") + bytes.error().toUtf8() + '>';
}

// A shebang, a line with é, an empty line, and one with leading blanks and ü è. All of it fits
// Latin-1, so every encoding under test can hold it.
const QStringList cLines = {QStringLiteral("#!/usr/bin/perl"), QStringLiteral("print \"caf\u00E9\";"),
                            QString(), QStringLiteral("  \u00FC\u00E8 end")};

} // namespace

class tst_TTextFileCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void roundTrip_data();
    void roundTrip();
    void detectionWindow_data();
    void detectionWindow();
    void lineBreaks_data();
    void lineBreaks();
    void loadDefaults_data();
    void loadDefaults();
    void refusalNamesCharacterAndLine_data();
    void refusalNamesCharacterAndLine();
    void readFileErrors();
    void readerMatchesDecode_data();
    void readerMatchesDecode();
    void randomBytesComeBack();
};

void tst_TTextFileCodec::roundTrip_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("withBom");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("finalBreak");
    const char *encNames[] = {"UTF8", "UTF16LE", "UTF16BE", "ANSI"};
    const char *fmtNames[] = {"CRLF", "LF", "CR", "LS"};
    // The loop indices are used directly as encoding and line-format values, with the name arrays
    // in the same order. 64 combinations minus the 10 ANSI ones with a mark or U+2028 leave 54
    // rows.
    for (int enc = 0; enc < 4; ++enc)
        for (int bom = 0; bom < 2; ++bom)
            for (int fmt = 0; fmt < 4; ++fmt)
                for (int fin = 0; fin < 2; ++fin) {
                    if (enc == teAnsi && (bom || fmt == lfUnicode))
                        continue; // no BOM and no U+2028 in a legacy code page
                    QTest::addRow("%s-%s-%s-%s", encNames[enc], bom ? "bom" : "nobom", fmtNames[fmt],
                                  fin ? "final" : "nofinal")
                        << enc << bool(bom) << fmt << bool(fin);
                }
}

void tst_TTextFileCodec::roundTrip()
{
    QFETCH(int, encoding);
    QFETCH(bool, withBom);
    QFETCH(int, format);
    QFETCH(bool, finalBreak);

    // The file uses the format's break between lines and, with finalBreak, one more at the end.
    QString text = cLines.join(BreakText(format));
    if (finalBreak)
        text += BreakText(format);
    const QByteArray fileBytes = (withBom ? Bom(encoding) : QByteArray()) + EncodeChars(text, encoding);

    // Saving a text held with LF breaks produces exactly the file.
    QString editorText = cLines.join(QLatin1Char('\n')) + (finalBreak ? QStringLiteral("\n") : QString());
    // The sample's ANSI bytes are no UTF-8: they are legacy text (windows-1252).
    const TCodePage codePage = encoding == teAnsi ? TCodePage::Legacy() : TCodePage::System();
    // Encode gets UTF-8 with LF breaks and must produce the file bytes exactly, mark and breaks
    // included.
    QCOMPARE(Encoded(editorText.toUtf8(), Format(encoding, withBom, format, codePage)), fileBytes);

    // Loading detects what the rules can detect; UTF-16 without a mark reads as ANSI.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fileBytes);
    f.close();
    const TResult<TDecodedText> read = TTextFileCodec::ReadFile(path);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    // For unmarked UTF-16, only the encoding and mark are checked, because the text then decodes
    // as something else.
    const bool detectable = withBom || encoding == teUtf8 || encoding == teAnsi;
    if (!detectable) {
        QCOMPARE(read->Encoding, int(teAnsi));
        QCOMPARE(read->WithBom, false);
        return;
    }
    QCOMPARE(read->Encoding, encoding);
    QCOMPARE(read->WithBom, withBom);
    QCOMPARE(read->LineFormat, format);
    // The expected page is the legacy one for ANSI and the system one otherwise, the same choice
    // made for encoding above.
    QCOMPARE(read->CodePage.Name(), codePage.Name());
    QCOMPARE(QString::fromUtf8(read->Utf8), editorText);
    // And saving what was loaded gives the same bytes back.
    QCOMPARE(Encoded(read->Utf8, read.value()), fileBytes);
}

void tst_TTextFileCodec::detectionWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("detected");    // by the first 16 KB
    QTest::addColumn<bool>("detectedBom");
    QTest::addColumn<int>("encoding");    // after decoding the whole file
    QTest::addColumn<QString>("codePage"); // what ANSI means for it
    QTest::addColumn<QString>("text");

    const QByteArray e9utf8("\xC3\xA9");
    const QString a20000(20000, QLatin1Char('a'));
    // Short names for the UTF-8 and ANSI values used in the rows below.
    const int U = teUtf8, A = teAnsi;
    const QString utf8 = QStringLiteral("UTF-8"), cp1252 = QStringLiteral("windows-1252");
    // Past the window a UTF-8 file is ANSI, and ANSI is the system code page: the text is right.
    QTest::newRow("utf8-char-after-window") << QByteArray(20000, 'a') + e9utf8 << A << false << A << utf8
                                            << a20000 + QStringLiteral("\u00E9");
    // Three UTF-8 bytes past the window also leave the file ANSI, and the system page still
    // decodes the quote correctly.
    QTest::newRow("right-quote-after-window") << QByteArray(20000, 'a') + "\xE2\x80\x9D" << A << false << A << utf8
                                              << a20000 + QStringLiteral("\u201D");
    // 16382 + 2 = 16384 bytes: the sequence ends exactly at the window's edge and is detected as
    // UTF-8.
    QTest::newRow("utf8-char-ends-at-window") << QByteArray(16382, 'a') + e9utf8 << U << false << U << utf8
                                              << QString(16382, QLatin1Char('a')) + QStringLiteral("\u00E9");
    // With 16383 bytes before it, the window ends between the two bytes, so detection sees only
    // ASCII and says ANSI. The system page still decodes the text correctly.
    QTest::newRow("utf8-char-cut-by-window") << QByteArray(16383, 'a') + e9utf8 << A << false << A << utf8
                                             << QString(16383, QLatin1Char('a')) + QStringLiteral("\u00E9");
    QTest::newRow("utf8-early") << QByteArray("ab") + e9utf8 << U << false << U << utf8 << QStringLiteral("ab\u00E9");
    QTest::newRow("utf8-bom") << QByteArray("\xEF\xBB\xBFplain") << U << true << U << utf8 << QStringLiteral("plain");
    // Pure ASCII and an empty file count as ANSI in the system page, which is UTF-8 in these rows.
    QTest::newRow("pure-ascii") << QByteArray("print 1;") << A << false << A << utf8 << QStringLiteral("print 1;");
    QTest::newRow("empty") << QByteArray() << A << false << A << utf8 << QString();
    // Not valid in the system code page: legacy text, every byte a character.
    QTest::newRow("one-byte") << QByteArray("\xE9") << A << false << A << cp1252 << QStringLiteral("\u00E9");
    QTest::newRow("latin1-byte") << QByteArray("caf\xE9 \x80") << A << false << A << cp1252 << QStringLiteral("caf\u00E9 \u20AC");
    // windows-1252's undefined bytes decode to the C1 controls of the same value, so they still
    // round-trip.
    QTest::newRow("undefined-1252-bytes") << QByteArray("\x81\x8D\x8F\x90\x9D") << A << false << A << cp1252
                                          << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    // Overlong forms, surrogates and values above U+10FFFF are rejected as UTF-8 even inside the
    // window. Each such row falls back to the legacy page, with every byte its own character.
    QTest::newRow("overlong-c0") << QByteArray("\xC0\x80") << A << false << A << cp1252 << QStringLiteral("\u00C0\u20AC");
    QTest::newRow("e0-overlong") << QByteArray("\xE0\x80\x80") << A << false << A << cp1252 << QStringLiteral("\u00E0\u20AC\u20AC");
    // After E0 the next byte must be at least A0, after ED at most 9F, after F0 at least 90 and
    // after F4 at most 8F. The neighbouring rows test each side of these bounds.
    QTest::newRow("e0-ok") << QByteArray("\xE0\xA0\x80") << U << false << U << utf8 << QStringLiteral("\u0800");
    QTest::newRow("surrogate-ed-a0") << QByteArray("\xED\xA0\x80") << A << false << A << cp1252 << QStringLiteral("\u00ED\u00A0\u20AC");
    QTest::newRow("ed-ok") << QByteArray("\xED\x9F\xBF") << U << false << U << utf8 << QStringLiteral("\uD7FF");
    QTest::newRow("f0-overlong") << QByteArray("\xF0\x80\x80\x80") << A << false << A << cp1252
                                 << QStringLiteral("\u00F0\u20AC\u20AC\u20AC");
    QTest::newRow("f0-emoji") << QByteArray("\xF0\x9F\x98\x80") << U << false << U << utf8 << QStringLiteral("\U0001F600");
    QTest::newRow("f4-too-big") << QByteArray("\xF4\x90\x80\x80") << A << false << A << cp1252
                                << QStringLiteral("\u00F4\u0090\u20AC\u20AC");
    QTest::newRow("f4-max") << QByteArray("\xF4\x8F\xBF\xBF") << U << false << U << utf8 << QStringLiteral("\U0010FFFF");
    QTest::newRow("lone-continuation") << QByteArray("a\x80" "b") << A << false << A << cp1252 << QStringLiteral("a\u20ACb");
    // UTF-8 by its start, broken later: the whole file is legacy text, its mark included.
    QTest::newRow("utf8-then-malformed") << e9utf8 + QByteArray("-\xFF") << U << false << A << cp1252
                                         << QStringLiteral("\u00C3\u00A9-\u00FF");
    QTest::newRow("utf8-bom-then-malformed") << QByteArray("\xEF\xBB\xBF" "a\xFF") << U << true << A << cp1252
                                             << QStringLiteral("\u00EF\u00BB\u00BFa\u00FF");
    // The explicit size keeps the zero bytes, where a QByteArray built from the literal alone
    // would stop.
    QTest::newRow("utf16le-bom") << QByteArray("\xFF\xFE" "a\0", 4) << int(teUtf16LE) << true << int(teUtf16LE) << utf8
                                 << QStringLiteral("a");
    QTest::newRow("utf16be-bom") << QByteArray("\xFE\xFF\0a", 4) << int(teUtf16BE) << true << int(teUtf16BE) << utf8
                                 << QStringLiteral("a");
    // A second mark is a character of the text, kept.
    QTest::newRow("utf16le-leading-feff") << QByteArray("\xFF\xFE\xFF\xFE" "a\0", 6) << int(teUtf16LE) << true
                                          << int(teUtf16LE) << utf8 << QStringLiteral("\uFEFFa");
    // An odd byte count cannot be UTF-16, so the marked file falls back to the legacy page and its
    // mark bytes become characters.
    QTest::newRow("utf16le-odd-length") << QByteArray("\xFF\xFE" "a\0b", 5) << int(teUtf16LE) << true << A << cp1252
                                        << QStringLiteral("\u00FF\u00FEa") + QChar(0) + QStringLiteral("b");
    // A high surrogate followed by a unit that is not a low surrogate is not valid UTF-16, so this
    // file falls back the same way.
    QTest::newRow("utf16be-lone-surrogate") << QByteArray("\xFE\xFF\xD8\0\0a", 6) << int(teUtf16BE) << true << A << cp1252
                                            << QStringLiteral("\u00FE\u00FF\u00D8") + QChar(0) + QChar(0) + QStringLiteral("a");
    // Without a mark, UTF-16 is not recognised: the system page reads the bytes as ASCII, with the
    // zero bytes kept as NUL characters.
    QTest::newRow("utf16le-no-bom") << QByteArray("a\0b\0", 4) << A << false << A << utf8
                                    << QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0);
}

void tst_TTextFileCodec::detectionWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, detected);
    QFETCH(bool, detectedBom);
    QFETCH(int, encoding);
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    const TDetectedEncoding detection = TTextFileCodec::DetectEncoding(bytes);
    QCOMPARE(detection.Encoding, detected);
    QCOMPARE(detection.WithBom, detectedBom);
    const TDecodedText decoded = TTextFileCodec::Decode(bytes);
    QCOMPARE(decoded.Encoding, encoding);
    // A mark is reported only when decoding kept the detected encoding; a fallback to ANSI drops
    // it.
    QCOMPARE(decoded.WithBom, encoding == detected && detectedBom);
    QCOMPARE(decoded.CodePage.Name(), codePage);
    QCOMPARE(TCodePage::Utf8ToString(decoded.Utf8), text);
    // Every row, the malformed ones included, must encode back to its exact bytes.
    QCOMPARE(Encoded(decoded.Utf8, decoded), bytes);
}

void tst_TTextFileCodec::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("editorText");
    QTest::addColumn<QByteArray>("edited"); // saved after an edit: the format's break on every line

    // As the rows show, one U+2028 makes the format Unicode. Without it, a file with a single kind
    // of break gets that kind, and a mixed file or a file with no break gets CRLF.
    QTest::newRow("mixed-crlf-lf") << QByteArray("a\r\nb\nc\r\n") << int(lfWindows) << QByteArray("a\nb\nc\n")
                                   << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("mixed-cr-lf") << QByteArray("a\rb\nc") << int(lfWindows) << QByteArray("a\nb\nc")
                                 << QByteArray("a\r\nb\r\nc");
    QTest::newRow("only-cr") << QByteArray("a\rb\r") << int(lfMac) << QByteArray("a\nb\n") << QByteArray("a\rb\r");
    QTest::newRow("only-lf") << QByteArray("a\nb") << int(lfUnix) << QByteArray("a\nb") << QByteArray("a\nb");
    QTest::newRow("no-break") << QByteArray("abc") << int(lfWindows) << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("empty") << QByteArray() << int(lfWindows) << QByteArray() << QByteArray();
    QTest::newRow("blank-lines-crlf") << QByteArray("\r\n\r\n") << int(lfWindows) << QByteArray("\n\n")
                                      << QByteArray("\r\n\r\n");
    // CR CR LF is a lone CR followed by a CRLF: two breaks, so there is an empty line between a
    // and b.
    QTest::newRow("cr-cr-lf") << QByteArray("a\r\r\nb") << int(lfWindows) << QByteArray("a\n\nb")
                              << QByteArray("a\r\n\r\nb");
    QTest::newRow("ls-wins") << QByteArray("\xEF\xBB\xBF" "a\xE2\x80\xA8" "b\r\nc") << int(lfUnicode)
                             << QByteArray("a\nb\nc") << QByteArray("\xEF\xBB\xBF" "a\xE2\x80\xA8" "b\xE2\x80\xA8" "c");
    QTest::newRow("all-four-kinds") << QByteArray("\xEF\xBB\xBF" "1\r\n2\n3\r4\xE2\x80\xA8" "5\r") << int(lfUnicode)
                                    << QByteArray("1\n2\n3\n4\n5\n")
                                    << QByteArray("\xEF\xBB\xBF" "1\xE2\x80\xA8" "2\xE2\x80\xA8" "3\xE2\x80\xA8" "4\xE2\x80\xA8" "5\xE2\x80\xA8");
}

void tst_TTextFileCodec::lineBreaks()
{
    QFETCH(QByteArray, file);
    QFETCH(int, format);
    QFETCH(QByteArray, editorText);
    QFETCH(QByteArray, edited);
    TDecodedText decoded = TTextFileCodec::Decode(file);
    QCOMPARE(decoded.LineFormat, format);
    QCOMPARE(decoded.Utf8, editorText);
    // Unchanged, the lines keep their own breaks; once edited they all get the format's.
    QCOMPARE(Encoded(decoded.Utf8, decoded), file);
    // Clearing LineBreaks stands for an edited text: with no per-line breaks, Encode writes the
    // format's break after every line.
    decoded.LineBreaks.clear();
    QCOMPARE(Encoded(decoded.Utf8, decoded), edited);
    // The lines' breaks that no longer match the text (a line was added) are not used.
    TTextFormat kept = TTextFileCodec::Decode(file);
    // A file without breaks has no stored breaks that could become stale.
    if (!kept.LineBreaks.isEmpty())
        QCOMPARE(Encoded(editorText + "\nx", kept), edited + TTextFileCodec::LineBreak(format) + "x");
}

void tst_TTextFileCodec::loadDefaults_data()
{
    QTest::addColumn<int>("encodingSetting");
    QTest::addColumn<int>("lineEndingsSetting");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("withBom");
    QTest::addColumn<int>("format");

    // The file is UTF-16 LE with a mark and LF breaks.
    QTest::newRow("keep-detected") << 0 << 0 << int(teUtf16LE) << true << int(lfUnix);
    QTest::newRow("force-crlf") << 0 << 1 << int(teUtf16LE) << true << int(lfWindows);
    QTest::newRow("force-mac") << 0 << 3 << int(teUtf16LE) << true << int(lfMac);
    QTest::newRow("same-format") << 0 << 2 << int(teUtf16LE) << true << int(lfUnix);
    QTest::newRow("force-utf8-bom-kept") << 1 << 0 << int(teUtf8) << true << int(lfUnix);
    QTest::newRow("force-ansi-and-cr") << 4 << 3 << int(teAnsi) << true << int(lfMac);
}

void tst_TTextFileCodec::loadDefaults()
{
    QFETCH(int, encodingSetting);
    QFETCH(int, lineEndingsSetting);
    QFETCH(int, encoding);
    QFETCH(bool, withBom);
    QFETCH(int, format);
    // Eight bytes: the mark and the UTF-16 LE units a, LF, b.
    TDecodedText text = TTextFileCodec::Decode(QByteArray("\xFF\xFE" "a\0\n\0b\0", 8));
    QCOMPARE(text.Encoding, int(teUtf16LE));
    QCOMPARE(text.LineFormat, int(lfUnix));
    TTextFileCodec::ApplyLoadDefaults(text, encodingSetting, lineEndingsSetting);
    QCOMPARE(text.Encoding, encoding);
    QCOMPARE(text.WithBom, withBom);
    QCOMPARE(text.LineFormat, format);
    // The settings change only the format; the text stays a, LF, b.
    QCOMPARE(text.Utf8, QByteArray("a\nb"));
}

void tst_TTextFileCodec::refusalNamesCharacterAndLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("message");
    // Lines count from 1, and the character is shown with its U+ code, which has five digits for
    // the emoji.
    const QString start = QStringLiteral("The code page windows-1252 cannot hold the character ");
    QTest::newRow("first-line") << QStringLiteral("\u20AC1 \u03A9\n") << int(lfWindows)
                                << start + QStringLiteral("\"\u03A9\" (U+03A9) on line 1.");
    QTest::newRow("third-line-crlf") << QStringLiteral("caf\u00E9\n\nx\u4E2D\u4E2D") << int(lfWindows)
                                     << start + QStringLiteral("\"\u4E2D\" (U+4E2D) on line 3.");
    QTest::newRow("second-line-cr") << QStringLiteral("a\nb\U0001F600") << int(lfMac)
                                    << start + QStringLiteral("\"\U0001F600\" (U+1F600) on line 2.");
}

void tst_TTextFileCodec::refusalNamesCharacterAndLine()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(QString, message);
    // Never "?" in place of a character: the text is not encoded at all.
    const TResult<QByteArray> bytes =
        TTextFileCodec::Encode(text.toUtf8(), Format(teAnsi, false, format, TCodePage::Legacy()));
    QVERIFY(!bytes);
    QCOMPARE(bytes.error(), message);
    // Every other encoding holds it.
    for (int encoding : {teUtf8, teUtf16LE, teUtf16BE})
        QVERIFY(TTextFileCodec::Encode(text.toUtf8(), Format(encoding, true, format, TCodePage::Legacy())));
    // And so does ANSI when it means the system code page.
    QVERIFY(TTextFileCodec::Encode(text.toUtf8(), Format(teAnsi, false, format)));
}

void tst_TTextFileCodec::readFileErrors()
{
    QTemporaryDir dir;
    // A missing file fails with its name in the message, and a folder fails with some message.
    const TResult<TDecodedText> missing = TTextFileCodec::ReadFile(dir.filePath(QStringLiteral("none.pl")));
    QVERIFY(!missing.ok());
    QVERIFY(missing.error().contains(QStringLiteral("none.pl")));
    const TResult<TDecodedText> folder = TTextFileCodec::ReadFile(dir.path());
    QVERIFY(!folder.ok());
    QVERIFY(!folder.error().isEmpty());
}

void tst_TTextFileCodec::readerMatchesDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("chunk");
    // These files have multi-byte sequences and CRLF pairs that a chunk boundary can split. They
    // also include a malformed byte past the detection window that changes the whole file's
    // result, and a sequence cut at the end.
    const QList<QPair<const char *, QByteArray>> files = {
        {"crlf", QByteArray("caf\xC3\xA9\r\nb\r\n")},
        {"mixed", QByteArray("\xEF\xBB\xBF" "a\r\nb\nc\rd\r\r\n")},
        {"ls", QByteArray("x\xC3\xA9\xE2\x80\xA8y\xE2\x80\xA8")},
        {"euro-and-emoji", QByteArray("\xE2\x82\xAC\r\n\xF0\x9F\x98\x80\r\n\xE2\x82\xAC")},
        {"ascii-ansi", QByteArray("print 1;\r\nprint 2;\n")},
        {"latin1-ansi", QByteArray("caf\xE9\r\n")},
        {"malformed-after-window", QByteArray("\xC3\xA9") + QByteArray(20000, 'a') + QByteArray("\xFF\r\n")},
        {"utf8-after-window", QByteArray(20000, 'a') + QByteArray("\xE2\x80\x9D\r\nz\n")},
        {"mixed-long", QByteArray("x\r\ny\n").repeated(40) + QByteArray("\rz\xE2\x80\xA8")},
        {"cut-at-end", QByteArray("\xC3\xA9\nz\xE2\x82")},
        {"utf16", QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8)},
        {"empty", QByteArray()},
        {"only-cr", QByteArray("\xC3\xA9\r\r")},
    };
    // Chunks of 1, 2, 3 and 5 bytes split sequences and breaks everywhere; 64 bytes gives a few
    // chunks, and 4 << 20 (4 MiB) reads each file in one piece.
    for (const auto &file : files)
        for (int chunk : {1, 2, 3, 5, 64, 4 << 20})
            QTest::addRow("%s-%d", file.first, chunk) << file.second << chunk;
}

void tst_TTextFileCodec::readerMatchesDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, chunk);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    const TDecodedText expected = TTextFileCodec::Decode(bytes);
    TTextFileReader reader(chunk);
    const TResult<void> opened = reader.Open(path);
    QVERIFY2(opened.ok(), qPrintable(opened.error()));
    QByteArray text;
    // ReadTo hands out decoded UTF-8 in pieces through the callback, and joined together they must
    // equal Decode's text.
    QVERIFY(reader.ReadTo([&](const char *data, qsizetype size) { text.append(data, size); }));
    QCOMPARE(text, expected.Utf8);
    QCOMPARE(reader.Encoding(), expected.Encoding);
    QCOMPARE(reader.WithBom(), expected.WithBom);
    QCOMPARE(reader.LineFormat(), expected.LineFormat);
    QCOMPARE(reader.Format().LineBreaks, expected.LineBreaks);
    QCOMPARE(reader.Format().CodePage.Name(), expected.CodePage.Name());
    // SizeHint may overestimate the text size but must not fall below it.
    QVERIFY(reader.SizeHint() >= text.size());

    TTextFileReader missing(chunk);
    const TResult<void> notOpened = missing.Open(dir.filePath(QStringLiteral("none")));
    QVERIFY(!notOpened.ok());
    QVERIFY(notOpened.error().contains(QStringLiteral("none")));
}

namespace {

// Random file contents made of the pieces that matter to the codec: ASCII, line breaks of every
// kind, UTF-8 sequences (U+2028 and U+FEFF among them), stray high bytes, byte-order marks,
// UTF-16 units with surrogates, and now and then ASCII past the detection window.
QByteArray RandomFile(QRandomGenerator &random)
{
    QByteArray bytes;
    // Half the files start with plain pieces. The other half split evenly: a UTF-8 mark, a UTF-16
    // LE mark, a UTF-16 BE mark, or ASCII ending 0 to 3 bytes short of the detection window, so
    // later pieces straddle it.
    switch (random.bounded(8)) {
    case 0: bytes = "\xEF\xBB\xBF"; break;
    case 1: bytes = "\xFF\xFE"; break;
    case 2: bytes = "\xFE\xFF"; break;
    case 3: bytes = QByteArray(TTextFileCodec::cDetectionWindow - int(random.bounded(4)), 'p'); break;
    default: break;
    }
    // Only a UTF-16 mark switches to 16-bit units; a UTF-8 mark or the ASCII padding keeps byte
    // pieces.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const int pieces = int(random.bounded(40));
    static const char32_t chars[] = {0xE9, 0x20AC, 0x4E2D, 0x2028, 0xFEFF, 0x1F600, 0x81, 0x10FFFF};
    for (int i = 0; i < pieces; ++i) {
        // Three pieces in four of a UTF-16 file are units, always written low byte first,
        // whichever mark the file has.
        if (utf16 && random.bounded(4) != 0) {
            // A 16-bit unit: mostly plain, sometimes half of a surrogate pair, or a lone byte.
            const quint16 units[] = {0x0041, 0x000D, 0x000A, 0x2028, 0xFEFF, 0xD83D, 0xDE00, 0x00E9};
            const quint16 unit = units[random.bounded(8)];
            bytes.append(char(unit & 0xFF)).append(char(unit >> 8));
            // About one unit in fifty is followed by a stray byte, which shifts the alignment of
            // all later units.
            if (random.bounded(50) == 0)
                bytes.append(char(random.bounded(256)));
            continue;
        }
        switch (random.bounded(6)) {
        case 0: bytes.append(char('a' + random.bounded(26))); break;
        case 1: bytes.append(QByteArrayList{"\r\n", "\n", "\r", "\r\r\n"}.at(random.bounded(4))); break;
        // One of the listed code points as UTF-8; QChar::fromUcs4 gives a surrogate pair for those
        // above U+FFFF, so they still encode as one character.
        case 2: bytes.append(QStringView(QChar::fromUcs4(chars[random.bounded(8)])).toUtf8()); break;
        // A lone high byte, which may make the file invalid UTF-8 or join neighbouring pieces into
        // a valid sequence.
        case 3: bytes.append(char(0x80 + random.bounded(128))); break;
        case 4: bytes.append(char(random.bounded(256))); break;
        default: bytes.append("x y"); break;
        }
    }
    return bytes;
}

} // namespace

// Whatever the bytes, decoding and encoding with the detected format gives them back. The
// number of cases and the seed can be raised outside the suite:
// AMBRIX_CODEC_CASES=1000000 AMBRIX_CODEC_SEED=7 tst_TTextFileCodec randomBytesComeBack
void tst_TTextFileCodec::randomBytesComeBack()
{
    // Without the environment variables, 4000 cases run from a fixed seed, so every run checks the
    // same files and a failure can be replayed.
    const int cases = qEnvironmentVariableIsSet("AMBRIX_CODEC_CASES") ? qEnvironmentVariableIntValue("AMBRIX_CODEC_CASES") : 4000;
    // The integer read from the environment is cast to the unsigned seed type.
    const quint32 seed = qEnvironmentVariableIsSet("AMBRIX_CODEC_SEED") ? quint32(qEnvironmentVariableIntValue("AMBRIX_CODEC_SEED")) : 20240612u;
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random"));
    for (int i = 0; i < cases; ++i) {
        const QByteArray bytes = RandomFile(random);
        const TDecodedText decoded = TTextFileCodec::Decode(bytes);
        const QByteArray back = Encoded(decoded.Utf8, decoded);
        // The failure message names the case and seed and shows both byte arrays in hex, which is
        // enough to rerun that exact case.
        if (back != bytes)
            QFAIL(qPrintable(QStringLiteral("case %1 (seed %2): %3 came back as %4")
                                 .arg(i).arg(seed).arg(QString::fromLatin1(bytes.toHex(' ')), QString::fromLatin1(back.toHex(' ')))));
        // The reader, in small pieces, gives the same text and format.
        if (i % 16 == 0) {
            QVERIFY(TestEnv::writeFile(path, bytes));
            // The chunk size, 1 to 7 bytes, is drawn from the same generator, so it is part of the
            // seeded sequence and replays with it.
            TTextFileReader reader(1 + qsizetype(random.bounded(7)));
            QVERIFY(reader.Open(path));
            QByteArray text;
            QVERIFY(reader.ReadTo([&](const char *data, qsizetype size) { text.append(data, size); }));
            QCOMPARE(text, decoded.Utf8);
            // Saving with the reader's format must reproduce the file exactly, as saving with
            // Decode's format does.
            QCOMPARE(Encoded(text, reader.Format()), bytes);
        }
    }
}

QTEST_GUILESS_MAIN(tst_TTextFileCodec)
#include "tst_TTextFileCodec.moc"
