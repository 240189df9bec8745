#include "editor/tvTextFinder.h"

#include <QTest>

// Occurrences are written as "start+length" so that a table row reads like the text it checks.
static QString describe(const TTextMatch &m) { return m.IsValid() ? QStringLiteral("%1+%2").arg(m.Start).arg(m.Length) : QStringLiteral("none"); }

class TestTextFinder : public QObject
{
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("scopeStart");
        QTest::addColumn<int>("scopeEnd"); // -1: end of text
        QTest::addColumn<QString>("expected");

        //                                  0123456789012345678901
        QTest::newRow("plain, case ignored") << "my $Foo = foo();" << "foo" << false << false << false << false << 0 << 0 << -1 << "4+3";
        QTest::newRow("plain, case kept") << "my $Foo = foo();" << "foo" << true << false << false << false << 0 << 0 << -1 << "10+3";
        QTest::newRow("from the caret on") << "foo foo foo" << "foo" << false << false << false << false << 1 << 0 << -1 << "4+3";
        QTest::newRow("occurrence at the caret") << "foo foo" << "foo" << false << false << false << false << 4 << 0 << -1 << "4+3";
        QTest::newRow("backwards ends by the caret") << "foo foo foo" << "foo" << false << false << false << true << 10 << 0 << -1 << "4+3";
        QTest::newRow("backwards, caret after last") << "foo foo foo" << "foo" << false << false << false << true << 11 << 0 << -1 << "8+3";
        QTest::newRow("backwards at the start") << "foo" << "foo" << false << false << false << true << 2 << 0 << -1 << "none";
        QTest::newRow("whole words skip inside") << "food foo_ foo." << "foo" << false << true << false << false << 0 << 0 << -1 << "10+3";
        QTest::newRow("whole words backwards") << "foo food" << "foo" << false << true << false << true << 8 << 0 << -1 << "0+3";
        QTest::newRow("not found") << "alpha" << "beta" << false << false << false << false << 0 << 0 << -1 << "none";
        QTest::newRow("scope end cuts an occurrence") << "xx foo" << "foo" << false << false << false << false << 0 << 0 << 5 << "none";
        QTest::newRow("scope start bounds backwards") << "foo xfoo" << "foo" << false << false << false << true << 8 << 2 << -1 << "5+3";
        QTest::newRow("regex") << "a1 b22 c333" << "\\d{2,}" << false << false << true << false << 0 << 0 << -1 << "4+2";
        QTest::newRow("regex backwards") << "a1 b22 c333" << "\\d{2,}" << false << false << true << true << 11 << 0 << -1 << "8+3";
        QTest::newRow("regex case ignored") << "Print print" << "^p\\w+" << false << false << true << false << 0 << 0 << -1 << "0+5";
        QTest::newRow("regex case kept") << "Print\nprint" << "^p\\w+" << true << false << true << false << 0 << 0 << -1 << "6+5";
        QTest::newRow("regex $ at each line end") << "ab;\ncd;\n" << ";$" << false << false << true << false << 3 << 0 << -1 << "6+1";
        QTest::newRow("regex empty matches skipped") << "abc" << "x*" << false << false << true << false << 0 << 0 << -1 << "none";
        QTest::newRow("regex whole word") << "cat catalog cat" << "cat\\w*" << false << true << true << false << 1 << 0 << -1 << "4+7";
        QTest::newRow("regex sees text before the caret") << "foobar bar" << "(?<=foo)bar" << false << false << true << false << 3 << 0 << -1 << "3+3";
        QTest::newRow("astral characters count two units") << QString::fromUtf8("\xF0\x9F\x98\x80x") << "x" << false << false << false << false << 0 << 0 << -1 << "2+1";
    }

    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, regex);
        QFETCH(bool, backwards);
        QFETCH(int, from);
        QFETCH(int, scopeStart);
        QFETCH(int, scopeEnd);
        QFETCH(QString, expected);
        const TTextFinder finder({pattern, matchCase, wholeWord, regex});
        QVERIFY2(finder.IsValid(), qPrintable(finder.ErrorString()));
        QCOMPARE(describe(finder.Find(text, from, scopeStart, scopeEnd < 0 ? text.size() : scopeEnd, backwards)), expected);
    }

    void findAllDoesNotOverlap()
    {
        const TTextFinder finder({QStringLiteral("aa"), false, false, false});
        const QVector<TTextMatch> all = finder.FindAll(QStringLiteral("aaaaa"), 0, 5);
        QCOMPARE(all.size(), 2);
        QCOMPARE(describe(all.at(0)), QStringLiteral("0+2"));
        QCOMPARE(describe(all.at(1)), QStringLiteral("2+2"));
    }

    void badPatterns()
    {
        const TTextFinder broken({QStringLiteral("(abc"), false, false, true});
        QVERIFY(!broken.IsValid());
        QVERIFY2(broken.ErrorString().startsWith(QStringLiteral("Invalid regular expression: ")), qPrintable(broken.ErrorString()));
        QVERIFY(!broken.Find(QStringLiteral("(abc"), 0, 0, 4, false).IsValid());
        // The same text is fine as a plain search.
        QVERIFY(TTextFinder({QStringLiteral("(abc"), false, false, false}).Find(QStringLiteral("x(abc"), 0, 0, 5, false).IsValid());
        QVERIFY(!TTextFinder({QString(), false, false, false}).IsValid());
    }

    void replacement_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QString>("replace");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain keeps dollars") << "name=value" << false << "$0 $1" << "$0 $1";
        QTest::newRow("$0 is the occurrence") << "(\\w+)=(\\w+)" << true << "[$0]" << "[name=value]";
        QTest::newRow("groups swapped") << "(\\w+)=(\\w+)" << true << "$2=$1" << "value=name";
        QTest::newRow("braced group") << "(\\w+)=(\\w+)" << true << "${1}1" << "name1";
        QTest::newRow("two digits when the group exists") << "(\\w+)=(\\w+)" << true << "$12" << "name2";
        QTest::newRow("dollar dollar") << "(\\w+)=(\\w+)" << true << "$$1" << "$1";
        QTest::newRow("lone dollar") << "(\\w+)=(\\w+)" << true << "cost $" << "cost $";
        QTest::newRow("missing group is empty") << "(\\w+)=(\\w+)" << true << "<$7>" << "<>";
    }

    void replacement()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, regex);
        QFETCH(QString, replace);
        QFETCH(QString, expected);
        const QString text = QStringLiteral("x name=value y");
        const TTextFinder finder({pattern, false, false, regex});
        const TTextMatch m = finder.Find(text, 0, 0, text.size(), false);
        QVERIFY(m.IsValid());
        QCOMPARE(finder.Replacement(m, replace), expected);
    }

    void utf8Offsets()
    {
        const QString text = QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"); // a é € 😀 z
        const int utf16[] = {0, 1, 2, 3, 5, 6};
        const int utf8[] = {0, 1, 3, 6, 10, 11};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(Utf8Offsets::ToUtf8(text, utf16[i]), qsizetype(utf8[i]));
            QCOMPARE(Utf8Offsets::ToUtf16(text, utf8[i]), qsizetype(utf16[i]));
            QCOMPARE(Utf8Offsets::ToUtf8(text, utf16[i]), qsizetype(text.left(utf16[i]).toUtf8().size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestTextFinder)
#include "tst_tvTextFinder.moc"
