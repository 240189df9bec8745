/*
 * Tests the HTML completion provider against the shipped element and entity data. initTestCase
 * builds the one provider that every later slot reads through m_html, so the other slots rely on
 * it running first. context passes marked text and typed input to Execute and compares the result
 * with lists that expected rebuilds from the same loaded data, so it checks which list is chosen
 * and how entries are formatted rather than the data itself. The remaining slots pin down literal
 * entries, the initial-letter table against the element order, case-insensitive FindElement,
 * end-tag flags, and entity-file parsing when the element file is missing.
 */
#include "TestEnv.h"
#include "insight/tvCodeInsightForHtml.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Joins the source folder with the data folder, so dataFile("html.xml") gives sourceDir() +
// "/data/html.xml".
QString dataFile(const QString &name) { return TestEnv::sourceDir() + QStringLiteral("/data/") + name; }
}

class TestCodeInsightForHtml : public QObject
{
    Q_OBJECT
private:
    // Null until initTestCase creates it; every other slot dereferences it, including inside
    // expected.
    std::unique_ptr<TCodeInsightForHtml> m_html;

    // The lists the provider must produce for "kind", built from the loaded data.
    TCompletionResult expected(const QString &kind) const
    {
        // Starts as open; only the "values" branch and the fallback branch change MayOpen.
        TCompletionResult r;
        r.MayOpen = true;
        // The kind is split at colons, so "values:input:type" gives ["values", "input", "type"]:
        // part 1 is the element and part 2 is the attribute.
        const QStringList parts = kind.split(QLatin1Char(':'));
        if (parts.at(0) == QLatin1String("elements")) {
            // Elements keep the loaded order; each is shown with image 2 in bold blue and inserted
            // with a leading '<', so "a" inserts "<a".
            for (const THtmlElement &e : m_html->Elements()) {
                r.ItemList.append(QStringLiteral("\\image{2} \\color{clBlue} \\style{+B} ") + e.Name);
                r.InsertList.append(QLatin1Char('<') + e.Name);
            }
        } else if (parts.at(0) == QLatin1String("entities")) {
            // The provider's own entity lists are reused unchanged, so display text i and
            // reference i stay paired by index.
            r.ItemList = m_html->EntityDisplayTexts();
            r.InsertList = m_html->EntityReferences();
        } else if (parts.at(0) == QLatin1String("attributes")) {
            // FindElement is dereferenced without a check, so every "attributes:x" kind must name
            // an element present in html.xml. An attribute "href" is inserted as href="" with the
            // caret meant between the quotes.
            for (const THtmlAttribute &a : m_html->FindElement(parts.at(1))->Attributes) {
                r.ItemList.append(QStringLiteral("\\image{5} ") + a.Name);
                r.InsertList.append(a.Name + QStringLiteral("=\"\""));
            }
        } else if (parts.at(0) == QLatin1String("values")) {
            // The same unchecked dereference applies here, so "values:x:y" must also name a known
            // element.
            for (const THtmlAttribute &a : m_html->FindElement(parts.at(1))->Attributes) {
                // Attribute names are compared exactly and case-sensitively, which matches the
                // data row that refuses TYPE.
                if (a.Name == parts.at(2)) {
                    for (const QString &v : a.Values) {
                        r.ItemList.append(QStringLiteral("\\image{4} ") + v);
                        r.InsertList.append(v);
                    }
                }
            }
            // An attribute with no listed values leaves both lists empty, so the popup must stay
            // closed; the href row relies on this.
            r.MayOpen = !r.ItemList.isEmpty();
        } else {
            // "refused" and any unrecognised kind end here with empty lists and a closed popup.
            r.MayOpen = false;
        }
        return r;
    }

private slots:
    void initTestCase()
    {
        m_html = std::make_unique<TCodeInsightForHtml>(dataFile(QStringLiteral("html.xml")),
                                                       dataFile(QStringLiteral("htmlentity.dat")));
        // These counts pin the shipped files; a change to html.xml or htmlentity.dat also moves
        // the letter table below.
        QCOMPARE(m_html->Elements().size(), 91);
        QCOMPARE(m_html->EntityReferences().size(), 252);
    }

    void context_data()
    {
        QTest::addColumn<QString>("text"); // "|" marks the caret
        // Text the user has typed, passed to Execute as its second argument; it can override the
        // caret context.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kind");
        // href has no listed values, so this row expects the same closed popup as a refusal.
        QTest::newRow("value of href (none listed)") << "<a href=\"|" << "" << "values:a:href";
        QTest::newRow("value of input type") << "<p><input type=\"|" << "" << "values:input:type";
        QTest::newRow("value after blanks around =") << "<input type =  \"|" << "" << "values:input:type";
        QTest::newRow("value in single quotes") << "<input type='|" << "" << "values:input:type";
        // An upper-case tag is accepted (see the TABLE row), but an upper-case attribute name is
        // not matched to its values.
        QTest::newRow("value of attribute in other case") << "<input TYPE=\"|" << "" << "refused";
        QTest::newRow("attribute after complete value") << "<a href=\"x.html\" |" << "" << "attributes:a";
        QTest::newRow("attribute after tag name") << "<a |" << "" << "attributes:a";
        QTest::newRow("attribute of upper-case tag") << "<TABLE |" << "" << "attributes:table";
        // The open tag is found across line breaks, including past a complete attribute on an
        // earlier line.
        QTest::newRow("attribute, tag on earlier line") << "<table\n  border=\"1\"\n  |" << "" << "attributes:table";
        QTest::newRow("text after closed tag") << "<p>some text |" << "" << "elements";
        // A quote in text after a closed tag does not start an attribute value, so elements are
        // offered.
        QTest::newRow("text after closed tag with quotes") << "<a href=\"x\">say \"|" << "" << "elements";
        QTest::newRow("unknown tag") << "<gizmo |" << "" << "refused";
        QTest::newRow("unknown tag, value") << "<gizmo size=\"|" << "" << "refused";
        // End tags, comments and processing instructions are recognised as tags but offer nothing.
        QTest::newRow("end tag") << "</a |" << "" << "refused";
        QTest::newRow("comment") << "<!-- note |" << "" << "refused";
        QTest::newRow("processing instruction") << "<?php |" << "" << "refused";
        // A '<' followed by a blank is not treated as the start of a tag.
        QTest::newRow("blank after less-than") << "if a < b |" << "" << "refused";
        QTest::newRow("no context at all") << "plain |" << "" << "refused";
        // Input starting with '<' asks for elements even though the caret context alone would
        // offer attributes of a.
        QTest::newRow("input with less-than") << "<a |" << "<di" << "elements";
        // Input starting with '&' asks for entities, even inside an attribute value or in plain
        // text.
        QTest::newRow("input with ampersand, in a value") << "<a href=\"|" << "&am" << "entities";
        QTest::newRow("input with ampersand, in text") << "<p>x |" << "&" << "entities";
    }

    void context()
    {
        QFETCH(QString, text);
        QFETCH(QString, input);
        QFETCH(QString, kind);
        // FromMarkedText removes the '|' and places the caret there.
        const TCompletionResult got = m_html->Execute(TStringTextAccess::FromMarkedText(text), input);
        const TCompletionResult want = expected(kind);
        // The lists are compared only when the popup should open; for refused rows only MayOpen is
        // checked.
        QCOMPARE(got.MayOpen, want.MayOpen);
        // HTML completion must be case-insensitive for every row, refused or not.
        QVERIFY(!got.CaseSensitive);
        if (want.MayOpen) {
            QCOMPARE(got.ItemList, want.ItemList);
            QCOMPARE(got.InsertList, want.InsertList);
        }
    }

    void concreteEntries()
    {
        // Checks literal strings, so a matching change to both the provider and expected cannot
        // pass unnoticed.
        const auto values = m_html->Execute(TStringTextAccess::FromMarkedText(QStringLiteral("<input type=\"|")), QString());
        QVERIFY(values.InsertList.contains(QStringLiteral("checkbox")));
        QVERIFY(values.ItemList.contains(QStringLiteral("\\image{4} checkbox")));
        const auto attributes = m_html->Execute(TStringTextAccess::FromMarkedText(QStringLiteral("<a |")), QString());
        QVERIFY(attributes.InsertList.contains(QStringLiteral("href=\"\"")));
        QVERIFY(attributes.ItemList.contains(QStringLiteral("\\image{5} href")));
        const auto entities = m_html->Execute(TStringTextAccess::FromMarkedText(QStringLiteral("x")), QStringLiteral("&"));
        // The index found in InsertList is used in ItemList, which relies on the two lists being
        // parallel.
        const int copy = int(entities.InsertList.indexOf(QStringLiteral("&copy;")));
        QVERIFY(copy >= 0);
        // The entity is shown as its character in bold blue, the styles reset, then a column break
        // and the reference.
        QCOMPARE(entities.ItemList.at(copy), QStringLiteral("\\color{clBlue}\\style{+B}\u00A9\\style{-B}\\color{0}\\column{}&copy;"));
    }

    // The shipped file must agree with the lookup table: each letter's first element sits at the
    // table's position, and every element is found by name.
    void initialLetters_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<int>("position");
        // The positions are 1-based, so {'B', 7} means elements 1 to 6 start with other letters
        // and element 7 is the first beginning with B. Letters with no element, such as G, have no
        // row.
        const QList<QPair<char, int>> table = {{'A', 1}, {'B', 7}, {'C', 16}, {'D', 22}, {'E', 29}, {'F', 30},
                                               {'H', 35}, {'I', 44}, {'K', 50}, {'L', 51}, {'M', 55}, {'N', 58},
                                               {'O', 60}, {'P', 64}, {'Q', 67}, {'S', 68}, {'T', 79}, {'U', 89},
                                               {'V', 91}};
        // Each row is named by its letter.
        for (const auto &[letter, position] : table)
            QTest::newRow(QByteArray(1, letter).constData()) << QChar::fromLatin1(letter) << position;
    }

    void initialLetters()
    {
        QFETCH(QChar, letter);
        QFETCH(int, position);
        QCOMPARE(TCodeInsightForHtml::InitialLetterStart(letter), position);
        // The lookup must not depend on the case of the letter.
        QCOMPARE(TCodeInsightForHtml::InitialLetterStart(letter.toLower()), position);
        const auto &elements = m_html->Elements();
        // A 1-based position maps to index position - 1; for {'C', 16} this checks
        // elements.at(15).
        QVERIFY(elements.at(position - 1).Name.startsWith(letter, Qt::CaseInsensitive));
        // The element before the position must start with another letter, which proves the
        // position is the first for that letter and not just one of them.
        if (position > 1)
            QVERIFY(!elements.at(position - 2).Name.startsWith(letter, Qt::CaseInsensitive));
    }

    void everyElementIsFound()
    {
        const auto &elements = m_html->Elements();
        for (int i = 0; i < elements.size(); ++i) {
            // Names must be strictly ascending by QString comparison, so duplicates or an unsorted
            // file fail here, naming the element.
            if (i > 0)
                QVERIFY2(elements.at(i - 1).Name < elements.at(i).Name, qPrintable(elements.at(i).Name));
            // FindElement must return a pointer into the Elements list itself, compared by
            // address, not a copy.
            QCOMPARE(m_html->FindElement(elements.at(i).Name), &elements.at(i));
            QCOMPARE(m_html->FindElement(elements.at(i).Name.toUpper()), &elements.at(i));
        }
        // A letter with no elements, a name not in the data, and the empty string must all give
        // nullptr.
        QCOMPARE(m_html->FindElement(QStringLiteral("g")), nullptr);
        QCOMPARE(m_html->FindElement(QStringLiteral("blink")), nullptr);
        QCOMPARE(m_html->FindElement(QString()), nullptr);
    }

    void endTagFlags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("endTag");
        // Void elements, which must have EndTag false.
        for (const char *n : {"area", "base", "basefont", "br", "col", "frame", "hr", "img", "input", "isindex",
                              "link", "meta", "param"})
            QTest::newRow(n) << QString::fromLatin1(n) << false;
        // Elements that must have EndTag true.
        for (const char *n : {"a", "div", "p", "li", "td", "table", "script", "textarea"})
            QTest::newRow(n) << QString::fromLatin1(n) << true;
    }

    void endTagFlags()
    {
        QFETCH(QString, name);
        QFETCH(bool, endTag);
        // Checking for null first keeps the next line from dereferencing a missing element.
        QVERIFY(m_html->FindElement(name));
        QCOMPARE(m_html->FindElement(name)->EndTag, endTag);
    }

    void entityLinesAndMissingFiles()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("htmlentity.dat")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first line is a full three-field entry whose character is compared below.
        f.write("\xC3\xA9\t&eacute;\tsmall e, acute\r\n"
                "x\t&only;\n"          // one Tab: the reference is taken as the description
                "y\t&a;&b;\tdouble\r\n" // up to the first ";"
                "\r\n");
        f.close();
        // The element file does not exist, but the entity file is still read.
        TCodeInsightForHtml html(dir.filePath(QStringLiteral("missing.xml")), f.fileName());
        QVERIFY(html.Elements().isEmpty());
        // Only two references survive: the one-Tab line gives none, and "&a;&b;" is cut after its
        // first ';'.
        QCOMPARE(html.EntityReferences(), QStringList({QStringLiteral("&eacute;"), QStringLiteral("&a;")}));
        QCOMPARE(html.EntityDisplayTexts().first(),
                 QStringLiteral("\\color{clBlue}\\style{+B}\u00E9\\style{-B}\\color{0}\\column{}&eacute;"));
        // With no elements loaded, even an attribute context leaves the popup closed.
        const auto r = html.Execute(TStringTextAccess::FromMarkedText(QStringLiteral("<a |")), QString());
        QVERIFY(!r.MayOpen);
    }
};

QTEST_GUILESS_MAIN(TestCodeInsightForHtml)
#include "tst_tvCodeInsightForHtml.moc"
