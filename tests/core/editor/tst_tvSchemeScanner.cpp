/*
 * Tests the line scanner that splits a PHP/HTML page into schemes, such as the XML declaration,
 * PHP, script, style element and style attribute, marking their borders and tokenizing CSS inside
 * style parts. Each line is scanned from the state the previous line ended in, so scanLast feeds
 * lines in order and keeps only the spans of the last one. The end state also has to survive
 * packing into 32 bits through the page's range packer, and scanning the next line from the
 * unpacked state must give the same spans.
 */
#include "editor/tvSchemeScanner.h"

#include <QTest>

namespace {

// "kind:text" for every span, in order: "M3:<style>" a marker of scheme 3, "6:color" a CSS token.
QStringList describe(const QString &line, const QVector<TSchemeSpan> &spans)
{
    QStringList out;
    for (const TSchemeSpan &s : spans) {
        // Start and Length index into the line passed in, so spans have to be described with the
        // line they came from.
        const QString text = line.mid(s.Start, s.Length);
        out << (s.Kind == TSchemeSpan::Marker ? QStringLiteral("M%1:%2").arg(s.Scheme).arg(text)
                                              : QStringLiteral("%1:%2").arg(s.Token).arg(text));
    }
    return out;
}

// Scans the lines in order from the top state; returns the spans of the last line.
QStringList scanLast(const QStringList &lines, TSchemeLineState *endState = nullptr)
{
    TSchemeLineState state;
    QVector<TSchemeSpan> spans;
    for (const QString &line : lines) {
        // Earlier lines only matter through the state they pass on; their spans are dropped.
        spans.clear();
        state = ScanSchemeLine(line, state, &spans);
    }
    if (endState)
        *endState = state;
    return describe(lines.last(), spans);
}

} // namespace

class tst_tvSchemeScanner : public QObject
{
    Q_OBJECT
private slots:
    void spans_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        // Token kinds are compared as numbers because describe prints them that way.
        const QString p = QString::number(ctProperty);
        const QString v = QString::number(ctValue);
        const QString o = QString::number(ctOperator);
        const QString sel = QString::number(ctSelector);
        const QString c = QString::number(ctComment);

        QTest::newRow("style block on one line")
            << QStringList{QStringLiteral("<style type=\"text/css\">p { color: red; }</style>x")}
            << QStringList{QStringLiteral("M3:<style type=\"text/css\">"), sel + ":p", o + ":{", p + ":color",
                           o + "::", v + ":red", o + ":;", o + ":}", QStringLiteral("M3:</style>")};
        // The attribute scheme ends at its closing quote; the attributes after it are plain markup
        // again.
        QTest::newRow("style attribute ends at the quote")
            << QStringList{QStringLiteral("<p style=\"margin: 0\" class=\"a\">")}
            << QStringList{QStringLiteral("M4:style=\""), p + ":margin", o + "::", v + ":0", QStringLiteral("M4:\"")};
        // The rule opened on the second line carries over, so the third line yields the property
        // without a selector.
        QTest::newRow("rule block across lines")
            << QStringList{QStringLiteral("<STYLE>"), QStringLiteral("a {"), QStringLiteral("  color: blue; }")}
            << QStringList{p + ":color", o + "::", v + ":blue", o + ":;", o + ":}"};
        QTest::newRow("comment across lines")
            << QStringList{QStringLiteral("<style>/* one"), QStringLiteral("color */ b")}
            << QStringList{c + ":color */", sel + ":b"};
        // Inside @media braces, rules are scanned with selectors again.
        QTest::newRow("rules nested in @media")
            << QStringList{QStringLiteral("<style>@media print {"), QStringLiteral("h1 { top: 1px }")}
            << QStringList{sel + ":h1", o + ":{", p + ":top", o + "::", v + ":1px", o + ":}"};
        QTest::newRow("php marker with and without name")
            << QStringList{QStringLiteral("<?php echo 1; ?> <? x ?>")}
            << QStringList{QStringLiteral("M1:<?php"), QStringLiteral("M1:?>"), QStringLiteral("M1:<?"),
                           QStringLiteral("M1:?>")};
        // "<?xml" is taken as the XML scheme, not as PHP's short "<?".
        QTest::newRow("xml declaration wins over php")
            << QStringList{QStringLiteral("<?xml version=\"1.0\"?>")}
            << QStringList{QStringLiteral("M0:<?xml"), QStringLiteral("M0:?>")};
        // A script open tag split across lines gives no spans at all.
        QTest::newRow("script tag must close on its line")
            << QStringList{QStringLiteral("<script"), QStringLiteral("type=\"x\">var a;</script>")}
            << QStringList{};
        // Several schemes on one line are handled in order of position, each closing before the
        // next marker is looked for.
        QTest::newRow("earliest marker wins")
            << QStringList{QStringLiteral("<b style=\"x\"><script>a</script>")}
            << QStringList{QStringLiteral("M4:style=\""), p + ":x", QStringLiteral("M4:\""),
                           QStringLiteral("M2:<script>"), QStringLiteral("M2:</script>")};
    }
    void spans()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        QCOMPARE(scanLast(lines), expected);
    }

    void stateSurvivesPacking_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("outside") << QStringList{QStringLiteral("<p>")};
        QTest::newRow("in php") << QStringList{QStringLiteral("<?php $a = 1;")};
        QTest::newRow("in css comment inside a rule")
            << QStringList{QStringLiteral("<style> a { /* open")};
        QTest::newRow("in css value") << QStringList{QStringLiteral("<style> @media x { a { color:")};
        QTest::newRow("in script") << QStringList{QStringLiteral("<script>")};
    }
    void stateSurvivesPacking()
    {
        QFETCH(QStringList, lines);
        TSchemeLineState end;
        scanLast(lines, &end);
        const TRangePacker packer = TRangePacker::ForPhpHtmlPage();
        // Each row's end state packs to a non-zero value and unpacks to an equal state.
        const uint32_t packed = PackSchemeLineState(packer, end);
        QVERIFY(packed != 0);
        QCOMPARE(UnpackSchemeLineState(packer, packed), end);
        // the next line scans the same from the packed state as from the original one
        const QString next = QStringLiteral("b { x: y } ?> </style></script>");
        QVector<TSchemeSpan> a, b;
        ScanSchemeLine(next, end, &a);
        ScanSchemeLine(next, UnpackSchemeLineState(packer, packed), &b);
        QCOMPARE(describe(next, a), describe(next, b));
    }
};

QTEST_GUILESS_MAIN(tst_tvSchemeScanner)
#include "tst_tvSchemeScanner.moc"
