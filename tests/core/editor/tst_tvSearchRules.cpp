#include "editor/tvSearchRules.h"

#include <QTest>

class TestSearchRules : public QObject
{
    Q_OBJECT

private slots:
    void gotoText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // The caret starts at line 10, column 7.
        QTest::newRow("line only keeps the column") << "12" << 12 << 7;
        QTest::newRow("down three") << "+3" << 13 << 7;
        QTest::newRow("up two, column five") << "-2:5" << 8 << 5;
        QTest::newRow("column right only") << ":+4" << 10 << 11;
        QTest::newRow("not a number changes nothing") << "abc" << 10 << 7;
        QTest::newRow("trailing minus moves by nothing") << "5-" << 10 << 7;
        QTest::newRow("line and column") << "3:1" << 3 << 1;
        QTest::newRow("empty column part") << "4:" << 4 << 7;
        QTest::newRow("only the first colon splits") << "2:3:4" << 2 << 7;
        QTest::newRow("no bound check") << "-20" << -10 << 7;
        QTest::newRow("far down stops at the largest line") << "+2147483647" << 2147483647 << 7;
        QTest::newRow("far up") << "-2147483648" << -2147483638 << 7;
        QTest::newRow("far right stops too") << ":+2147483647" << 10 << 2147483647;
    }

    void gotoText()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QCOMPARE(ApplyGotoText(text, {10, 7}), (TCaretPlace{line, column}));
    }

    void confirmationPlace_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("lineTop");
        QTest::addColumn<QSize>("dialog");
        QTest::addColumn<QPoint>("expected");
        const QRect window(100, 200, 600, 300); // two thirds: bottom beyond 400 counts as low
        const QSize box(332, 98);
        QTest::newRow("near the top: below the line") << window << 150 << 210 << box << QPoint(150, 210 + 16 + 4);
        QTest::newRow("bottom third: above the line") << window << 150 << 390 << box << QPoint(150, 390 - 98 - 4);
        QTest::newRow("exactly at two thirds stays below") << window << 150 << 384 << box << QPoint(150, 404);
        QTest::newRow("would stick out right") << window << 600 << 210 << box << QPoint(700 - 332, 230);
        QTest::newRow("wider than the window: centred") << QRect(100, 200, 300, 300) << 150 << 210 << box << QPoint(100 - 16, 230);
        QTest::newRow("odd difference halves towards zero") << QRect(100, 200, 331, 301) << 150 << 210 << QSize(332, 98) << QPoint(100, 230);
    }

    void confirmationPlace()
    {
        QFETCH(QRect, client);
        QFETCH(int, x);
        QFETCH(int, lineTop);
        QFETCH(QSize, dialog);
        QFETCH(QPoint, expected);
        QCOMPARE(ConfirmationTopLeft(client, x, lineTop, lineTop + 16, dialog), expected);
    }
};

QTEST_GUILESS_MAIN(TestSearchRules)
#include "tst_tvSearchRules.moc"
