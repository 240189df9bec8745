/*
 * Checks FormatDateTimePattern against one fixed moment, with each row giving a pattern and the
 * exact text expected. initTestCase isolates the user configuration before any row runs.
 */
#include "text/TDateTimeFormat.h"

#include "TestEnv.h"

#include <QtTest>

class tst_TDateTimeFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }
    void format_data();
    void format();
};

void tst_TDateTimeFormat::format_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // 2024-03-07 09:05:04
    QTest::newRow("default") << "dd/mm/yyyy [hh:nn:ss]" << "07/03/2024 [09:05:04]";
    QTest::newRow("iso") << "yyyy-mm-dd hh:nn" << "2024-03-07 09:05";
    // One letter per field drops the leading zero, so day 07 prints as 7 and seconds 04 as 4.
    QTest::newRow("short") << "d.m.yy h:n:s" << "7.3.24 9:5:4";
    // Upper-case letters work as the lower-case ones do.
    QTest::newRow("upper-case") << "DD/MM/YYYY" << "07/03/2024";
    // Text in double or single quotes is copied without its quotes, and its letters are not
    // treated as fields.
    QTest::newRow("quoted") << "\"day\" dd 'at' hh" << "day 07 at 09";
    // Characters that are not pattern letters pass through unchanged.
    QTest::newRow("other-text") << "[x] dd#" << "[x] 07#";
    QTest::newRow("empty") << "" << "";
}

void tst_TDateTimeFormat::format()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 4));
    QCOMPARE(FormatDateTimePattern(pattern, when), expected);
}

QTEST_GUILESS_MAIN(tst_TDateTimeFormat)
#include "tst_TDateTimeFormat.moc"
