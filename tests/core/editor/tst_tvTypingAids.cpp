#include "editor/tvTypingAids.h"

#include <QTest>

// Where "{" opens a block of lines: the contexts of Perl, PHP, JavaScript and CSS that the
// window's key tests do not each type.
class TestTypingAids : public QObject
{
    Q_OBJECT
private slots:
    void braceOpensBlock_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("block");
        QTest::newRow("if (...)") << "if ($x) " << "" << true;
        QTest::newRow("no blank after )") << "while (1)" << "" << true;
        QTest::newRow("else without blank") << "}else" << "" << true;
        QTest::newRow("do") << "my $v = do " << "" << true;
        QTest::newRow("sub NAME without blank") << "sub name" << "" << true;
        QTest::newRow("package NAME") << "package Foo::Bar " << "" << true;
        QTest::newRow("anonymous sub") << "my $f = sub " << "" << true;
        QTest::newRow("CSS selector") << "a:hover " << "" << true;
        QTest::newRow("map block") << "map " << "" << true;
        QTest::newRow("blanks after the caret") << "if (1) " << "  " << true;
        QTest::newRow("text after the caret") << "if (1) " << ")" << false;
        QTest::newRow("hash subscript") << "$ENV" << "" << false;
        QTest::newRow("subscript after a blank") << "$h " << "" << false;
        QTest::newRow("arrow") << "$ref->" << "" << false;
        QTest::newRow("chained subscript") << "$h{a}" << "" << false;
        QTest::newRow("bareword right before") << "ENV" << "" << false;
        QTest::newRow("anonymous hash") << "my $h = " << "" << false;
        QTest::newRow("fat comma") << "key => " << "" << false;
    }
    void braceOpensBlock()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, block);
        QCOMPARE(BraceOpensBlock(before, after), block);
    }

    void closingAdded_data()
    {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<QChar>("before");
        QTest::addColumn<QChar>("after");
        QTest::addColumn<bool>("added");
        QTest::newRow("( at the line's end") << QChar('(') << QChar('x') << QChar() << true;
        QTest::newRow("( before a blank") << QChar('(') << QChar() << QChar(' ') << true;
        QTest::newRow("( before ;") << QChar('(') << QChar(' ') << QChar(';') << true;
        QTest::newRow("( before a letter") << QChar('(') << QChar(' ') << QChar('a') << false;
        QTest::newRow("( before a digit") << QChar('(') << QChar(' ') << QChar('1') << false;
        QTest::newRow("[ before $") << QChar('[') << QChar(' ') << QChar('$') << false;
        QTest::newRow("( before @") << QChar('(') << QChar(' ') << QChar('@') << false;
        QTest::newRow("\" after a blank") << QChar('"') << QChar(' ') << QChar() << true;
        QTest::newRow("' after a letter") << QChar('\'') << QChar('n') << QChar() << false;
        QTest::newRow("\" after a backslash") << QChar('"') << QChar('\\') << QChar('"') << false;
        QTest::newRow("( after a letter") << QChar('(') << QChar('f') << QChar() << true;
    }
    void closingAdded()
    {
        QFETCH(QChar, typed);
        QFETCH(QChar, before);
        QFETCH(QChar, after);
        QFETCH(bool, added);
        QCOMPARE(MayAddClosing(typed, before, after), added);
    }
};

QTEST_MAIN(TestTypingAids)
#include "tst_tvTypingAids.moc"
