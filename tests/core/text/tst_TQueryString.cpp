/*
 * Checks TQueryString: UrlEncode for single values, and Build and PostData for lists of
 * "name=value" strings. UrlEncode writes the bytes of the system code page, so each urlEncode row
 * first sets the system override, where empty means the locale's UTF-8. cleanup clears the
 * override afterwards.
 */
#include "text/TCodePage.h"
#include "text/TQueryString.h"

#include "TestEnv.h"

#include <QtTest>

class tst_TQueryString : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }
    void cleanup() { QVERIFY(TCodePage::SetSystemOverride(QString())); }
    void urlEncode_data();
    void urlEncode();
    void build_data();
    void build();
};

void tst_TQueryString::urlEncode_data()
{
    QTest::addColumn<QString>("systemOverride"); // empty: the locale's, UTF-8
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << "" << "abcXYZ019" << "abcXYZ019";
    // A blank becomes '+' rather than %20.
    QTest::newRow("blank") << "" << "a b" << "a+b";
    // Only letters and digits pass through; even these four punctuation characters are escaped.
    QTest::newRow("unreserved-too") << "" << "-._~" << "%2D%2E%5F%7E";
    QTest::newRow("line-break") << "" << "a\r\nb" << "a%0D%0Ab";
    QTest::newRow("reserved") << "" << "a=b&c" << "a%3Db%26c";
    // UTF-8 bytes, as a browser sends the fields of a UTF-8 page.
    QTest::newRow("utf8-latin") << "" << "Gr\u00FC\u00DFe \u20AC" << "Gr%C3%BC%C3%9Fe+%E2%82%AC";
    QTest::newRow("utf8-cjk") << "" << "\u4E2D" << "%E4%B8%AD";
    // The old code page when the setting asks for it; what it cannot hold becomes "?".
    QTest::newRow("override-1252") << "windows-1252" << "caf\u00E9 \u20AC" << "caf%E9+%80";
    // The CJK character first becomes '?', and that '?' is then escaped as %3F.
    QTest::newRow("override-1252-cjk") << "windows-1252" << "\u4E2D" << "%3F";
}

void tst_TQueryString::urlEncode()
{
    QFETCH(QString, systemOverride);
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QVERIFY(TCodePage::SetSystemOverride(systemOverride));
    QCOMPARE(TQueryString::UrlEncode(text), encoded);
}

void tst_TQueryString::build_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("get");
    QTest::addColumn<QString>("post");
    QTest::newRow("none") << QStringList() << "" << "";
    QTest::newRow("one") << QStringList{"name=John Doe"} << "?name=John+Doe" << "name=John+Doe";
    // Only the first '=' splits name from value, so the later '=' is escaped.
    QTest::newRow("two") << QStringList{"a=1", "b=x=y"} << "?a=1&b=x%3Dy" << "a=1&b=x%3Dy";
    // A parameter with no '=' gets an empty value, so "n" is written as "n=".
    QTest::newRow("empty-value") << QStringList{"flag=", "n"} << "?flag=&n=" << "flag=&n=";
    QTest::newRow("utf8-value") << QStringList{"name=Gr\u00FC\u00DFe \u4E2D"} << "?name=Gr%C3%BC%C3%9Fe+%E4%B8%AD"
                                << "name=Gr%C3%BC%C3%9Fe+%E4%B8%AD";
}

void tst_TQueryString::build()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, get);
    QFETCH(QString, post);
    // The second argument picks the form: 0 gives a query with a leading '?', and 1 gives the body
    // without it.
    QCOMPARE(TQueryString::Build(parameters, 0), get);
    QCOMPARE(TQueryString::Build(parameters, 1), post);
    // PostData gives the same body as bytes. toLatin1 is exact here because the encoded text is
    // ASCII only.
    QCOMPARE(TQueryString::PostData(parameters), post.toLatin1());
}

QTEST_GUILESS_MAIN(tst_TQueryString)
#include "tst_TQueryString.moc"
