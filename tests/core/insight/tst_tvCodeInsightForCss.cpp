/*
 * Tests CSS completion built from an XML list of properties and their values. One instance loaded
 * from data/css.xml is shared by all the slots that use m_css. sortedListsStayPaired also builds
 * its own from a temporary file, and missingFile builds one from a missing path. Each case passes
 * text with a '|' where completion is asked for, then checks MayOpen and the paired display and
 * insert lists.
 */
#include "TestEnv.h"
#include "insight/tvCodeInsightForCss.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestCodeInsightForCss : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TCodeInsightForCss> m_css;

private slots:
    void initTestCase()
    {
        m_css = std::make_unique<TCodeInsightForCss>(TestEnv::sourceDir() + QStringLiteral("/data/css.xml"));
        // The size floor catches a missing or unparsed data file, which would otherwise let later
        // checks pass on empty lists.
        QVERIFY(m_css->Properties().size() > 100);
    }

    void context_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind"); // "properties", "values:<property>" or "refused"
        // Properties are offered after an opening brace or a semicolon, or inside a style
        // attribute quoted either way, and also after a closed rule.
        QTest::newRow("after brace") << "p { |" << "properties";
        QTest::newRow("after semicolon") << "p { color: red; |" << "properties";
        QTest::newRow("in style attribute") << "<p style=\"|" << "properties";
        QTest::newRow("in single-quoted style attribute") << "<p style='margin: 0; |" << "properties";
        QTest::newRow("closing brace passed over") << "a { color: red; }\np |" << "properties";
        QTest::newRow("values of color") << "p { color: |" << "values:color";
        QTest::newRow("values of longer property") << "p { background-color: |" << "values:background-color";
        // Value context needs a known property name before a colon, possibly on an earlier line,
        // with blanks allowed before the colon and a partly typed value after it.
        QTest::newRow("name in first column") << "color:|" << "values:color";
        QTest::newRow("blanks before colon") << "p {\n  color   : |" << "values:color";
        QTest::newRow("value being typed") << "p { font-weight: bo|" << "values:font-weight";
        QTest::newRow("property on earlier line") << "p { border:\n  |" << "values:border";
        // Names must match exactly, so a misspelt or upper-case name refuses completion.
        QTest::newRow("unknown property") << "p { colour: |" << "refused";
        QTest::newRow("name in other case") << "p { COLOR: |" << "refused";
        QTest::newRow("after tag end") << "<style>|" << "refused";
        QTest::newRow("start of text") << "body |" << "refused";
    }

    void context()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        const TCompletionResult r = m_css->Execute(TStringTextAccess::FromMarkedText(text), QString());
        QVERIFY(r.CaseSensitive);
        QCOMPARE(r.MayOpen, kind != QLatin1String("refused"));
        if (kind == QLatin1String("properties")) {
            QCOMPARE(r.ItemList.size(), m_css->Properties().size());
            QCOMPARE(r.InsertList.size(), m_css->Properties().size());
        } else if (kind.startsWith(QLatin1String("values:"))) {
            // mid(7) strips the seven-character "values:" prefix to leave the property name.
            const TCssProperty *p = m_css->FindProperty(kind.mid(7));
            QVERIFY(p);
            QCOMPARE(r.InsertList.size(), p->Values.size());
            for (int i = 0; i < p->Values.size(); ++i) {
                QCOMPARE(r.InsertList.at(i), p->Values.at(i) + QLatin1Char(';'));
                // Values containing '[', such as [color], get image 7; plain values get image 8.
                const QString image = p->Values.at(i).contains(QLatin1Char('[')) ? QStringLiteral("7") : QStringLiteral("8");
                QCOMPARE(r.ItemList.at(i), QStringLiteral("\\image{%1} ").arg(image) + p->Values.at(i));
            }
        }
    }

    void colorValuesIncludePlaceholder()
    {
        const TCompletionResult r = m_css->Execute(TStringTextAccess::FromMarkedText(QStringLiteral("p { color: |")), QString());
        QVERIFY(r.InsertList.contains(QStringLiteral("[color];")));
        QVERIFY(r.ItemList.contains(QStringLiteral("\\image{7} [color]")));
        QVERIFY(!r.InsertList.contains(QStringLiteral("transparent;"))); // a value of background-color only
    }

    // Display and insert lists must stay paired after sorting, also where one name is the prefix of
    // another ("border" / "border-bottom").
    void sortedListsStayPaired()
    {
        // The written file puts groups and properties out of order and mixes case, so the expected
        // order shows that sorting crosses groups and ignores case.
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("css.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<css><g name=\"B\"><p name=\"border-bottom\"/><p name=\"Width\"/></g>"
                "<g name=\"A\"><p name=\"border\"><v name=\"solid\"/></p><p name=\"azimuth\"/></g></css>");
        f.close();
        TCodeInsightForCss css(f.fileName());
        const TCompletionResult r = css.Execute(TStringTextAccess::FromMarkedText(QStringLiteral("{|")), QString());
        QCOMPARE(r.InsertList, QStringList({QStringLiteral("azimuth: "), QStringLiteral("border: "),
                                            QStringLiteral("border-bottom: "), QStringLiteral("Width: ")}));
        // Each property inserts its name plus ": ", so chopped(2) gives back the name that its
        // display item must end with.
        for (int i = 0; i < r.ItemList.size(); ++i)
            QCOMPARE(r.ItemList.at(i), QStringLiteral("\\image{3} \\color{clBlue} \\style{+B} ") + r.InsertList.at(i).chopped(2));
        // A nested v element gives border the single value solid, so values must still come from
        // the right property after sorting.
        const TCompletionResult values = css.Execute(TStringTextAccess::FromMarkedText(QStringLiteral("{ border: |")), QString());
        QCOMPARE(values.InsertList, QStringList({QStringLiteral("solid;")}));

        // FindProperty must return the address of the element held in Properties(), not a copy,
        // for every property of the shared data.
        for (const TCssProperty &p : m_css->Properties())
            QCOMPARE(m_css->FindProperty(p.Name), &p);
    }

    void missingFile()
    {
        // A missing file leaves no properties: the property list comes back empty and no name can
        // open value completion.
        TCodeInsightForCss css(QStringLiteral("/nonexistent/css.xml"));
        const TCompletionResult r = css.Execute(TStringTextAccess::FromMarkedText(QStringLiteral("{|")), QString());
        QVERIFY(r.ItemList.isEmpty());
        QVERIFY(!css.Execute(TStringTextAccess::FromMarkedText(QStringLiteral("{ color: |")), QString()).MayOpen);
    }
};

QTEST_GUILESS_MAIN(TestCodeInsightForCss)
#include "tst_tvCodeInsightForCss.moc"
