#include "text/TAnsiCodec.h"
#include "text/TTextFileCodec.h"
#include "text/TTextFileReader.h"

#include "TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Expected file bytes are built here by hand, independently of the codec, so that the codec
// is checked against the file format and not against itself.
namespace {

QByteArray Bom(int encoding)
{
    switch (encoding) {
    case teUtf8: return QByteArrayLiteral("\xEF\xBB\xBF");
    case teUtf16LE: return QByteArrayLiteral("\xFF\xFE");
    case teUtf16BE: return QByteArrayLiteral("\xFE\xFF");
    default: return {};
    }
}

QByteArray EncodeChars(const QString &text, int encoding)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        switch (encoding) {
        case teUtf8: out += QString(c).toUtf8(); break;
        case teUtf16LE: out += char(u & 0xFF); out += char(u >> 8); break;
        case teUtf16BE: out += char(u >> 8); out += char(u & 0xFF); break;
        default: out += char(u & 0xFF); break; // the sample text stays within Latin-1 = cp1252 here
        }
    }
    return out;
}

QString BreakText(int format)
{
    switch (format) {
    case lfUnix: return QStringLiteral("\n");
    case lfMac: return QStringLiteral("\r");
    case lfUnicode: return QString(QChar(0x2028));
    default: return QStringLiteral("\r\n");
    }
}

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
    void ansiReplacement();
    void readFileErrors();
    void byteOrderMarkOnly_data();
    void byteOrderMarkOnly();
    void readerMatchesDecode_data();
    void readerMatchesDecode();
};

void tst_TTextFileCodec::roundTrip_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("withBom");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("finalBreak");
    const char *encNames[] = {"UTF8", "UTF16LE", "UTF16BE", "ANSI"};
    const char *fmtNames[] = {"CRLF", "LF", "CR", "LS"};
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

    QString text = cLines.join(BreakText(format));
    if (finalBreak)
        text += BreakText(format);
    const QByteArray fileBytes = (withBom ? Bom(encoding) : QByteArray()) + EncodeChars(text, encoding);

    // Saving a text held with LF breaks produces exactly the file.
    QString editorText = cLines.join(QLatin1Char('\n')) + (finalBreak ? QStringLiteral("\n") : QString());
    QCOMPARE(TTextFileCodec::Encode(editorText, encoding, withBom, format), fileBytes);

    // Loading detects what the rules can detect; UTF-16 without a mark reads as ANSI.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fileBytes);
    f.close();
    const TResult<TDecodedText> read = TTextFileCodec::ReadFile(path);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    const bool detectable = withBom || encoding == teUtf8 || encoding == teAnsi;
    if (!detectable) {
        QCOMPARE(read->Encoding, int(teAnsi));
        QCOMPARE(read->WithBom, false);
        return;
    }
    QCOMPARE(read->Encoding, encoding);
    QCOMPARE(read->WithBom, withBom);
    QCOMPARE(read->LineFormat, format);
    QCOMPARE(QString::fromUtf8(read->Utf8), editorText);
    // And saving what was loaded gives the same bytes back.
    QCOMPARE(TTextFileCodec::Encode(read->Utf8, read->Encoding, read->WithBom, read->LineFormat),
             fileBytes);
}

void tst_TTextFileCodec::detectionWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("withBom");

    const QByteArray e9utf8("\xC3\xA9");
    QTest::newRow("utf8-char-after-window") << QByteArray(20000, 'a') + e9utf8 << int(teAnsi) << false;
    QTest::newRow("utf8-char-ends-at-window") << QByteArray(16382, 'a') + e9utf8 << int(teUtf8) << false;
    QTest::newRow("utf8-char-cut-by-window") << QByteArray(16383, 'a') + e9utf8 << int(teAnsi) << false;
    QTest::newRow("utf8-early") << QByteArray("ab") + e9utf8 + QByteArray(30000, 'x') << int(teUtf8) << false;
    QTest::newRow("utf8-bom") << QByteArray("\xEF\xBB\xBFplain") << int(teUtf8) << true;
    QTest::newRow("pure-ascii") << QByteArray("print 1;\n") << int(teAnsi) << false;
    QTest::newRow("empty") << QByteArray() << int(teAnsi) << false;
    QTest::newRow("one-byte") << QByteArray("\xE9") << int(teAnsi) << false;
    QTest::newRow("latin1-byte") << QByteArray("caf\xE9 au lait") << int(teAnsi) << false;
    QTest::newRow("overlong-c0") << QByteArray("\xC0\x80") << int(teAnsi) << false;
    QTest::newRow("e0-overlong") << QByteArray("\xE0\x80\x80") << int(teAnsi) << false;
    QTest::newRow("e0-ok") << QByteArray("\xE0\xA0\x80") << int(teUtf8) << false;
    QTest::newRow("surrogate-ed-a0") << QByteArray("\xED\xA0\x80") << int(teAnsi) << false;
    QTest::newRow("ed-ok") << QByteArray("\xED\x9F\xBF") << int(teUtf8) << false;
    QTest::newRow("f0-overlong") << QByteArray("\xF0\x80\x80\x80") << int(teAnsi) << false;
    QTest::newRow("f0-emoji") << QByteArray("\xF0\x9F\x98\x80") << int(teUtf8) << false;
    QTest::newRow("f4-too-big") << QByteArray("\xF4\x90\x80\x80") << int(teAnsi) << false;
    QTest::newRow("f4-max") << QByteArray("\xF4\x8F\xBF\xBF") << int(teUtf8) << false;
    QTest::newRow("f5") << QByteArray("\xF5\x80\x80\x80") << int(teAnsi) << false;
    QTest::newRow("lone-continuation") << QByteArray("a\x80" "b") << int(teAnsi) << false;
    QTest::newRow("utf16le-bom") << QByteArray("\xFF\xFE" "a\0", 4) << int(teUtf16LE) << true;
    QTest::newRow("utf16be-bom") << QByteArray("\xFE\xFF\0a", 4) << int(teUtf16BE) << true;
    QTest::newRow("utf16le-no-bom") << QByteArray("a\0b\0", 4) << int(teAnsi) << false;
}

void tst_TTextFileCodec::detectionWindow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(bool, withBom);
    const TDetectedEncoding detected = TTextFileCodec::DetectEncoding(bytes);
    QCOMPARE(detected.Encoding, encoding);
    QCOMPARE(detected.WithBom, withBom);
    const TDecodedText decoded = TTextFileCodec::Decode(bytes);
    QCOMPARE(decoded.Encoding, encoding);
    QCOMPARE(decoded.WithBom, withBom);
}

void tst_TTextFileCodec::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("editorText");
    QTest::addColumn<QByteArray>("saved");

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
    QTest::newRow("cr-cr-lf") << QByteArray("a\r\r\nb") << int(lfWindows) << QByteArray("a\n\nb")
                              << QByteArray("a\r\n\r\nb");
    QTest::newRow("ls-wins") << QByteArray("\xEF\xBB\xBF" "a\xE2\x80\xA8" "b\r\nc") << int(lfUnicode)
                             << QByteArray("a\nb\nc") << QByteArray("\xEF\xBB\xBF" "a\xE2\x80\xA8" "b\xE2\x80\xA8" "c");
}

void tst_TTextFileCodec::lineBreaks()
{
    QFETCH(QByteArray, file);
    QFETCH(int, format);
    QFETCH(QByteArray, editorText);
    QFETCH(QByteArray, saved);
    const TDecodedText decoded = TTextFileCodec::Decode(file);
    QCOMPARE(decoded.LineFormat, format);
    QCOMPARE(decoded.Utf8, editorText);
    QCOMPARE(TTextFileCodec::Encode(decoded.Utf8, decoded.Encoding, decoded.WithBom, decoded.LineFormat), saved);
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
    TDecodedText text = TTextFileCodec::Decode(QByteArray("\xFF\xFE" "a\0\n\0b\0", 8));
    QCOMPARE(text.Encoding, int(teUtf16LE));
    QCOMPARE(text.LineFormat, int(lfUnix));
    TTextFileCodec::ApplyLoadDefaults(text, encodingSetting, lineEndingsSetting);
    QCOMPARE(text.Encoding, encoding);
    QCOMPARE(text.WithBom, withBom);
    QCOMPARE(text.LineFormat, format);
    QCOMPARE(text.Utf8, QByteArray("a\nb"));
}

void tst_TTextFileCodec::ansiReplacement()
{
    QVERIFY(TAnsiCodec::SetCodePage(QStringLiteral("windows-1252")));
    // The euro sign lives at 0x80 in windows-1252; Greek omega does not exist there.
    const QString text = QStringLiteral("\u20AC1 \u03A9\n");
    QCOMPARE(TTextFileCodec::Encode(text, teAnsi, true, lfWindows), QByteArray("\x80" "1 ?\r\n"));
    const TDecodedText back = TTextFileCodec::Decode(QByteArray("\x80" "1\r\n"));
    QCOMPARE(back.Encoding, int(teAnsi));
    QCOMPARE(QString::fromUtf8(back.Utf8), QStringLiteral("\u20AC1\n"));
}

void tst_TTextFileCodec::readFileErrors()
{
    QTemporaryDir dir;
    const TResult<TDecodedText> missing = TTextFileCodec::ReadFile(dir.filePath(QStringLiteral("none.pl")));
    QVERIFY(!missing.ok());
    QVERIFY(missing.error().contains(QStringLiteral("none.pl")));
    const TResult<TDecodedText> folder = TTextFileCodec::ReadFile(dir.path());
    QVERIFY(!folder.ok());
    QVERIFY(!folder.error().isEmpty());
}

void tst_TTextFileCodec::byteOrderMarkOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf16le") << QByteArray("\xFF\xFE\xE9\0", 4) << QStringLiteral("\u00E9");
    QTest::newRow("utf16be") << QByteArray("\xFE\xFF\0\xE9", 4) << QStringLiteral("\u00E9");
    QTest::newRow("utf8") << QByteArray("\xEF\xBB\xBF\xC3\xA9") << QStringLiteral("\u00E9");
    // Without a mark the bytes are the legacy code page even when they are valid UTF-8.
    QTest::newRow("none") << QByteArray("\xC3\xA9") << QStringLiteral("\u00C3\u00A9");
}

void tst_TTextFileCodec::byteOrderMarkOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QVERIFY(TAnsiCodec::SetCodePage(QStringLiteral("windows-1252")));
    QCOMPARE(TTextFileCodec::DecodeByBom(bytes), text);
}

void tst_TTextFileCodec::readerMatchesDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("chunk");
    const QList<QPair<const char *, QByteArray>> files = {
        {"crlf", QByteArray("caf\xC3\xA9\r\nb\r\n")},
        {"mixed", QByteArray("\xEF\xBB\xBF" "a\r\nb\nc\rd\r\r\n")},
        {"ls", QByteArray("x\xC3\xA9\xE2\x80\xA8y\xE2\x80\xA8")},
        {"euro-and-emoji", QByteArray("\xE2\x82\xAC\r\n\xF0\x9F\x98\x80\r\n\xE2\x82\xAC")},
        {"ascii-ansi", QByteArray("print 1;\r\nprint 2;\n")},
        {"latin1-ansi", QByteArray("caf\xE9\r\n")},
        {"malformed-after-window", QByteArray("\xC3\xA9") + QByteArray(20000, 'a') + QByteArray("\xFF\r\n")},
        {"cut-at-end", QByteArray("\xC3\xA9\nz\xE2\x82")},
        {"utf16", QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8)},
        {"empty", QByteArray()},
        {"only-cr", QByteArray("\xC3\xA9\r\r")},
    };
    for (const auto &file : files)
        for (int chunk : {1, 2, 3, 5, 64, 4 << 20})
            QTest::addRow("%s-%d", file.first, chunk) << file.second << chunk;
}

void tst_TTextFileCodec::readerMatchesDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, chunk);
    QVERIFY(TAnsiCodec::SetCodePage(QStringLiteral("windows-1252")));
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
    QVERIFY(reader.ReadTo([&](const char *data, qsizetype size) { text.append(data, size); }));
    QCOMPARE(text, expected.Utf8);
    QCOMPARE(reader.Encoding(), expected.Encoding);
    QCOMPARE(reader.WithBom(), expected.WithBom);
    QCOMPARE(reader.LineFormat(), expected.LineFormat);
    QVERIFY(reader.SizeHint() >= text.size());

    TTextFileReader missing(chunk);
    const TResult<void> notOpened = missing.Open(dir.filePath(QStringLiteral("none")));
    QVERIFY(!notOpened.ok());
    QVERIFY(notOpened.error().contains(QStringLiteral("none")));
}

QTEST_GUILESS_MAIN(tst_TTextFileCodec)
#include "tst_TTextFileCodec.moc"
