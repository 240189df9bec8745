#include "text/TAnsiCodec.h"
#include "text/TQueryString.h"

#include "TestEnv.h"

#include <QtTest>

class tst_TQueryString : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QVERIFY(TAnsiCodec::SetCodePage(QStringLiteral("windows-1252")));
    }
    void urlEncode_data();
    void urlEncode();
    void build_data();
    void build();
};

void tst_TQueryString::urlEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << "abcXYZ019" << "abcXYZ019";
    QTest::newRow("blank") << "a b" << "a+b";
    QTest::newRow("unreserved-too") << "-._~" << "%2D%2E%5F%7E";
    QTest::newRow("line-break") << "a\r\nb" << "a%0D%0Ab";
    QTest::newRow("code-page-byte") << "caf\u00E9 \u20AC" << "caf%E9+%80";
    QTest::newRow("reserved") << "a=b&c" << "a%3Db%26c";
}

void tst_TQueryString::urlEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(TQueryString::UrlEncode(text), encoded);
}

void tst_TQueryString::build_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("get");
    QTest::addColumn<QString>("post");
    QTest::newRow("none") << QStringList() << "" << "";
    QTest::newRow("one") << QStringList{"name=John Doe"} << "?name=John+Doe" << "name=John+Doe";
    QTest::newRow("two") << QStringList{"a=1", "b=x=y"} << "?a=1&b=x%3Dy" << "a=1&b=x%3Dy";
    QTest::newRow("empty-value") << QStringList{"flag=", "n"} << "?flag=&n=" << "flag=&n=";
}

void tst_TQueryString::build()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, get);
    QFETCH(QString, post);
    QCOMPARE(TQueryString::Build(parameters, 0), get);
    QCOMPARE(TQueryString::Build(parameters, 1), post);
    QCOMPARE(TQueryString::PostData(parameters), post.toLatin1());
}

QTEST_GUILESS_MAIN(tst_TQueryString)
#include "tst_TQueryString.moc"
