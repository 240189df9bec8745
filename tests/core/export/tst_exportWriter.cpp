#include "export/THeaderFooter.h"
#include "export/TExportWriter.h"

#include <QRegularExpression>
#include <QtTest>

// The exporters are read back by small readers of each format written here, independently of the
// writer, so that any character the writer fails to escape (or escapes wrongly) changes the text.
class tst_exportWriter : public QObject
{
    Q_OBJECT

private:
    // Holds characters that each format must treat specially: HTML's < > & and quotes, RTF's
    // braces and backslashes (including text that looks like RTF control words), and TeX's %, $,
    // #, &, ^, ~, _ and backtick. It also has non-ASCII letters, a character outside the BMP, a
    // tab and blank lines.
    static QString perlSample()
    {
        return QString::fromUtf8(
            "#!/usr/bin/perl -w\n"
            "use strict; # Grüße, naïve café — €5 😀\n"
            "my %h = (a => 1, 'b' => \"x{y}\\n\");\n"
            "my $s = $h{a} & 3 | 4 ^ 5; $s =~ s/_(\\d+)~/$1/g;\n"
            "\tprint \"<p>100% done -- ok --- `x` </p>\\\\\";\n"
            "\n"
            "\n"
            "__END__ {\\rtf1} \\par \\u123? #{}\n");
    }
    // The page already contains entities such as &amp; and &lt;. A writer that skips escaping, or
    // a reader that unescapes twice, turns them into different text and the comparison fails.
    static QString htmlSample()
    {
        return QString::fromUtf8(
            "<!DOCTYPE html>\n<html lang=\"de\">\n<head><title>Ä &amp; Ö &lt;b&gt;</title></head>\n"
            "<body>\n  <p class='x'>Straße – 日本語 &#169; \"quoted\" {braces} $ & ^ ~</p>\n"
            "<!-- comment --> <script>if (a < b && c > d) { x = '\\\\'; }</script>\n</body>\n</html>");
    }

    // Runs of changing styles, cut at arbitrary places (also between a surrogate pair's halves is
    // avoided, as an editor never cuts there).
    static TExportDocument documentOf(const QString &text)
    {
        TExportDocument doc;
        doc.Title = QStringLiteral("a & b <c> {d} \\e");
        // Styles 0 to 3 differ in colours and in the three flags, so neighbouring runs always
        // change their markup.
        doc.Styles.insert(0, TExportStyle{0x000000, 0xFFFFFF, false, false, false});
        doc.Styles.insert(1, TExportStyle{0xFF0000, 0xFFFFFF, false, true, false});
        doc.Styles.insert(2, TExportStyle{0x0000FF, 0xFFFF00, true, false, true});
        doc.Styles.insert(3, TExportStyle{0x008000, 0xFFFFFF, false, true, true});
        qsizetype i = 0;
        int style = 0;
        while (i < text.size()) {
            // The run length is 1 to 9 units and depends on the position and the style. For
            // example, i=0 and style 0 give 1; i=1 and style 1 give 1+(7+3)%9 = 2; i=3 and style 2
            // give 1+27%9 = 1.
            qsizetype n = 1 + (i * 7 + style * 3) % 9;
            // When the next run would start on a low surrogate, one more unit is taken so that
            // both halves of the pair stay in one run.
            if (i + n < text.size() && text.at(i + n).isLowSurrogate())
                ++n;
            doc.Runs.append(TStyledRun{style, text.mid(i, n)});
            i += n;
            // Style 4 has no entry, so it checks the writer's fallback for a run whose style is
            // not in the table.
            style = (style + 1) % 5; // style 4 has no entry: drawn with the defaults
        }
        return doc;
    }

    static QString readHtml(const QByteArray &data)
    {
        const QString html = QString::fromUtf8(data);
        // The text sits between the first <pre> and the last </pre>. Any other markup around it is
        // ignored.
        const qsizetype start = html.indexOf(QLatin1String("<pre>"));
        const qsizetype end = html.lastIndexOf(QLatin1String("</pre>"));
        if (start < 0 || end < start)
            return QStringLiteral("<no pre block>");
        // The 5 is the length of "<pre>".
        QString body = html.mid(start + 5, end - start - 5);
        // Removes every tag, including the style spans inside the pre block, and leaves only the
        // escaped text.
        body.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        body.replace(QLatin1String("&lt;"), QLatin1String("<"));
        body.replace(QLatin1String("&gt;"), QLatin1String(">"));
        body.replace(QLatin1String("&quot;"), QLatin1String("\""));
        // &amp; is undone last, so "&amp;lt;" becomes the literal "&lt;" and not "<".
        body.replace(QLatin1String("&amp;"), QLatin1String("&"));
        return body;
    }

    // A reader for the RTF subset: groups, control words with their delimiter, control symbols,
    // \uN with one substitute character. Destination groups (\fonttbl, \colortbl, \info) are skipped.
    static QString readRtf(const QByteArray &data)
    {
        const QString rtf = QString::fromLatin1(data);
        QString out;
        // A stack with one entry per open group. A new group starts with its parent's value, so
        // everything nested inside a destination stays skipped. The first entry stands for the
        // text outside any group.
        QList<bool> skip{false};
        int skipChars = 0;
        for (qsizetype i = 0; i < rtf.size();) {
            const QChar c = rtf.at(i);
            if (c == QLatin1Char('{')) {
                skip.append(skip.last());
                ++i;
            } else if (c == QLatin1Char('}')) {
                skip.removeLast();
                ++i;
            } else if (c == QLatin1Char('\\')) {
                const QChar n = i + 1 < rtf.size() ? rtf.at(i + 1) : QChar();
                if (!n.isLetter()) {
                    if (!skip.last())
                        out += n;
                    i += 2;
                    continue;
                }
                qsizetype j = i + 1;
                while (j < rtf.size() && rtf.at(j).isLetter())
                    ++j;
                const QString word = rtf.mid(i + 1, j - i - 1);
                qsizetype k = j;
                // The parameter is an optional minus sign or digit followed by digits. An empty
                // parameter converts to 0.
                if (k < rtf.size() && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit()))
                    ++k;
                while (k < rtf.size() && rtf.at(k).isDigit())
                    ++k;
                const int param = rtf.mid(j, k - j).toInt();
                // One space after a control word only ends the word and is not text.
                if (k < rtf.size() && rtf.at(k) == QLatin1Char(' '))
                    ++k;
                i = k;
                // Marks the current group, not the whole document, so reading goes on after the
                // table's closing brace.
                if (word == QLatin1String("fonttbl") || word == QLatin1String("colortbl") || word == QLatin1String("info"))
                    skip.last() = true;
                if (skip.last())
                    continue;
                if (word == QLatin1String("par"))
                    out += QLatin1Char('\n');
                else if (word == QLatin1String("tab"))
                    out += QLatin1Char('\t');
                else if (word == QLatin1String("u")) {
                    out += QChar(ushort(qint16(param)));
                    skipChars = 1;
                }
            } else {
                ++i;
                // Raw line breaks in the RTF source are layout only. Line ends in the text come
                // from \par alone.
                if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || skip.last())
                    continue;
                if (skipChars > 0) {
                    --skipChars;
                    continue;
                }
                out += c;
            }
        }
        return out;
    }

    // Reads the body of the TeX output back: the known text macros, escaped characters, forced
    // line ends; colour, font and box commands with their first argument(s) are dropped.
    static QString readTex(const QByteArray &data)
    {
        const QString tex = QString::fromUtf8(data);
        // The body starts after "\noindent" and its newline, which are 10 characters together. It
        // ends before the closing brace that comes just before \end{document}.
        const qsizetype start = tex.indexOf(QLatin1String("\\noindent\n"));
        const qsizetype end = tex.lastIndexOf(QLatin1String("\n}\n\\end{document}"));
        if (start < 0 || end < start)
            return QStringLiteral("<no body>");
        const QString body = tex.mid(start + 10, end - start - 10);
        // Text macros map to the character they print. \mbox, \textbf and \textit map to nothing,
        // because the braces of their argument are dropped one by one further down.
        const QHash<QString, QString> words{
            {"textbackslash", "\\"}, {"textasciicircum", "^"}, {"textasciitilde", "~"}, {"textless", "<"},
            {"textgreater", ">"},    {"textbar", "|"},         {"textquotedbl", "\""},  {"textquotesingle", "'"},
            {"textasciigrave", "`"}, {"exporttab", "\t"},      {"mbox", ""},           {"textbf", ""},
            {"textit", ""}};
        QString out;
        for (qsizetype i = 0; i < body.size();) {
            const QChar c = body.at(i);
            if (c == QLatin1Char('\\')) {
                const QChar n = i + 1 < body.size() ? body.at(i + 1) : QChar();
                // A forced line end is "\\" followed by the newline of the TeX source. Skipping 3
                // characters consumes all of them.
                if (n == QLatin1Char('\\')) { // forced line end, then the source line break
                    out += QLatin1Char('\n');
                    i += 3;
                } else if (!n.isLetter()) {
                    out += n;
                    i += 2;
                } else {
                    qsizetype j = i + 1;
                    while (j < body.size() && body.at(j).isLetter())
                        ++j;
                    const QString word = body.mid(i + 1, j - i - 1);
                    i = j;
                    if (word == QLatin1String("textcolor") || word == QLatin1String("colorbox")) {
                        // Skips up to and including the first closing brace, which drops the
                        // colour name such as {fg5}. The braces of the coloured text that follows
                        // are dropped by the brace branch.
                        i = body.indexOf(QLatin1Char('}'), i) + 1; // the colour name argument
                    } else if (words.contains(word)) {
                        out += words.value(word);
                        // An empty {} used only to end a macro name, as in \textbackslash{}, is
                        // consumed here so that it adds no text.
                        if (i + 1 < body.size() && body.at(i) == QLatin1Char('{') && body.at(i + 1) == QLatin1Char('}'))
                            i += 2;
                    } else {
                        // An unexpected macro shows up in the output with its name, so the
                        // comparison fails and shows which macro it was.
                        out += QStringLiteral("<unknown \\%1>").arg(word);
                    }
                }
            } else if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
                ++i;
            } else {
                out += c;
                ++i;
            }
        }
        return out;
    }

    // Rtf and Tex return inside the switch. Html, and any other value, reaches the readHtml call
    // after it.
    static QString readBack(TExportFormat format, const QByteArray &data)
    {
        switch (format) {
        case TExportFormat::Rtf:
            return readRtf(data);
        case TExportFormat::Tex:
            return readTex(data);
        case TExportFormat::Html:
            break;
        }
        return readHtml(data);
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        const QList<QPair<const char *, TExportFormat>> formats{
            {"html", TExportFormat::Html}, {"rtf", TExportFormat::Rtf}, {"tex", TExportFormat::Tex}};
        for (const auto &[name, format] : formats) {
            // Every sample runs through every format, which gives nine rows in all.
            QTest::addRow("%s perl", name) << int(format) << perlSample();
            QTest::addRow("%s page", name) << int(format) << htmlSample();
            // Line breaks at both ends of the text must survive, including the empty lines they
            // make.
            QTest::addRow("%s breaks at the ends", name) << int(format) << QStringLiteral("\n\nx\n\n");
        }
    }
    void roundTrip()
    {
        QFETCH(int, format);
        QFETCH(QString, text);
        // The format is kept as an int in the data table and cast back to TExportFormat here.
        const QByteArray out = TExportWriter::Write(TExportFormat(format), documentOf(text));
        QCOMPARE(readBack(TExportFormat(format), out), text);
    }

    // RTF and TeX know only line ends; each of the three break kinds is one line end.
    void lineBreakKinds_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("rtf") << int(TExportFormat::Rtf);
        QTest::newRow("tex") << int(TExportFormat::Tex);
    }
    void lineBreakKinds()
    {
        QFETCH(int, format);
        // The input has CRLF, a lone CR, LF, and two CRLF in a row. The expected output turns each
        // of them into one \n, so the two CRLF in a row become an empty line.
        const QString text = QStringLiteral("a\r\nb\rc\nd\r\n\r\ne");
        const QByteArray out = TExportWriter::Write(TExportFormat(format), documentOf(text));
        QCOMPARE(readBack(TExportFormat(format), out), QStringLiteral("a\nb\nc\nd\n\ne"));
    }

    void styleMarkup()
    {
        TExportDocument doc;
        doc.Styles.insert(5, TExportStyle{0x12AB34, 0xFFEE00, true, true, false});
        // Runs 1 and 2 share style 5, and style 7 has no entry in the table.
        doc.Runs = {{5, QStringLiteral("k")}, {5, QStringLiteral("ey")}, {7, QStringLiteral("v")}};
        const QString html = QString::fromUtf8(TExportWriter::WriteHtml(doc));
        QVERIFY(html.contains(QLatin1String(".s5 { color: #12AB34; background-color: #FFEE00; font-weight: bold; }")));
        // The two runs with style 5 come out as a single span with the text "key".
        QVERIFY(html.contains(QLatin1String("<span class=\"s5\">key</span><span class=\"s7\">v</span>")));
        // The undefined style 7 gets only a black text colour, with no background or weight.
        QVERIFY(html.contains(QLatin1String(".s7 { color: #000000; }")));

        const QString rtf = QString::fromLatin1(TExportWriter::WriteRtf(doc));
        // The colour table begins with an empty entry, so indices start at 1. 0x12AB34 becomes red
        // 18, green 171 and blue 52. Style 7's default black is added as entry 3.
        QVERIFY(rtf.contains(QLatin1String("{\\colortbl;\\red18\\green171\\blue52;\\red255\\green238\\blue0;\\red0\\green0\\blue0;}")));
        // The background is written both as \highlight and as \cb with the same index.
        QVERIFY(rtf.contains(QLatin1String("{\\cf1\\highlight2\\cb2\\b key}{\\cf3 v}")));

        const QString tex = QString::fromUtf8(TExportWriter::WriteTex(doc));
        QVERIFY(tex.contains(QLatin1String("\\definecolor{fg5}{HTML}{12AB34}")));
        QVERIFY(tex.contains(QLatin1String("\\colorbox{bg5}{\\textcolor{fg5}{\\textbf{key}}}")));
    }

    void rtfUnicodeEscapes()
    {
        QCOMPARE(TExportWriter::EscapeRtf(QString::fromUtf8("é€")), QStringLiteral("\\u233?\\u8364?"));
        // Above U+7FFF the value is written as a signed 16-bit number; a surrogate pair gives two.
        QCOMPARE(TExportWriter::EscapeRtf(QString::fromUtf8("\xEF\xBC\xA1")), QStringLiteral("\\u-223?"));
        // The two UTF-16 halves, 0xD83D and 0xDE00, read as signed 16-bit numbers give 55357-65536
        // = -10179 and 56832-65536 = -8704.
        QCOMPARE(TExportWriter::EscapeRtf(QString::fromUtf8("😀")), QStringLiteral("\\u-10179?\\u-8704?"));
    }

    void headerFooterStoreAndParse_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<int>("firstAlign");
        // In these rows, alignment 0 is left, 1 is centre and 2 is right.
        QTest::newRow("empty") << QString() << 0 << QString() << 0;
        QTest::newRow("one centred") << QStringLiteral("$TITLE$,center") << 1 << QStringLiteral("$TITLE$") << 1;
        // Items are split at ';'. Only the last comma of an item separates the alignment, so "a,
        // b" keeps its own comma.
        QTest::newRow("comma in text") << QStringLiteral("a, b,right;x,left") << 2 << QStringLiteral("a, b") << 2;
        // A backslash escapes ';' and '\' itself, so this stored text parses to the item "a;b\"
        // with left alignment.
        QTest::newRow("escaped") << QStringLiteral("a\\;b\\\\,left") << 1 << QStringLiteral("a;b\\") << 0;
        // When the word after the last comma is not an alignment, the whole text is kept and the
        // alignment is left.
        QTest::newRow("no alignment") << QStringLiteral("plain, text") << 1 << QStringLiteral("plain, text") << 0;
    }
    void headerFooterStoreAndParse()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(QString, firstText);
        QFETCH(int, firstAlign);
        const QList<THeaderFooterItem> items = THeaderFooter::Parse(stored);
        QCOMPARE(items.size(), count);
        if (count == 0)
            return;
        QCOMPARE(items.first().Text, firstText);
        QCOMPARE(int(items.first().Align), firstAlign);
        // Storing and then parsing again must give back equal items.
        QCOMPARE(THeaderFooter::Parse(THeaderFooter::Store(items)), items);
    }

    void headerFooterExpand()
    {
        THeaderFooterContext context;
        context.Title = QStringLiteral("$PAGENUM$.pl");
        context.Page = 3;
        context.PageCount = 12;
        context.Now = QDateTime(QDate(2024, 5, 6), QTime(7, 8));
        const QLocale locale;
        // Placeholders are matched without regard to case and expanded in one pass, so the
        // "$PAGENUM$" inside the title stays literal. The unknown $X$ and the lone $ are kept as
        // they are.
        QCOMPARE(THeaderFooter::Expand(QStringLiteral("$title$ - Page $PAGENUM$ of $PageCount$ $X$ $"), context),
                 QStringLiteral("$PAGENUM$.pl - Page 3 of 12 $X$ $"));
        // The date and the time use the default locale's short formats.
        QCOMPARE(THeaderFooter::Expand(QStringLiteral("$DATE$ $TIME$"), context),
                 locale.toString(context.Now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                     + locale.toString(context.Now.time(), QLocale::ShortFormat));
    }
};

QTEST_GUILESS_MAIN(tst_exportWriter)
#include "tst_exportWriter.moc"
