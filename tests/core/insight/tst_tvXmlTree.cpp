/*
 * Tests LoadXmlTree, which reads a file into an optional tree of TXmlNode. A missing, empty,
 * non-XML, truncated or badly nested file gives no value; otherwise the root element comes back
 * with its element Children in document order and attribute values with entity references
 * resolved. The last slot checks that the shipped javascript.xml has the object and member shape
 * read elsewhere.
 */
#include "TestEnv.h"
#include "insight/tvXmlTree.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestXmlTree : public QObject
{
    Q_OBJECT
private slots:
    void documents_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("children");
        // Children are counted only one level down: r has a and c, and the two b elements belong
        // to a.
        QTest::newRow("levels by position") << QByteArray("<r><a name=\"x\"><b/><b/></a><c/></r>") << true << 2;
        // The XML declaration and the comment add no children.
        QTest::newRow("declaration and comments") << QByteArray("<?xml version=\"1.0\"?>\n<!-- c --><r><a/></r>") << true << 1;
        QTest::newRow("empty root") << QByteArray("<r/>") << true << 0;
        QTest::newRow("unclosed element") << QByteArray("<r><a></r>") << false << 0;
        QTest::newRow("truncated") << QByteArray("<r><a/><a") << false << 0;
        QTest::newRow("not xml") << QByteArray("hello") << false << 0;
        QTest::newRow("empty file") << QByteArray() << false << 0;
    }

    void documents()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        QFETCH(int, children);
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("d.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // No value here covers both unreadable and ill-formed files.
        const std::optional<TXmlNode> root = LoadXmlTree(f.fileName());
        QCOMPARE(root.has_value(), loads);
        // Children are checked only when the file loads.
        if (root)
            QCOMPARE(int(root->Children.size()), children);
        // A missing file also gives no value.
        QVERIFY(!LoadXmlTree(dir.filePath(QStringLiteral("missing.xml"))));
    }

    void attributesAndNesting()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("d.xml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<r><a name=\"x &amp; y\" n=\"1\"><b name=\"&lt;\"/></a></r>");
        f.close();
        const std::optional<TXmlNode> root = LoadXmlTree(f.fileName());
        QVERIFY(root);
        // Entity references in attribute values are resolved, so "x &amp; y" reads as "x & y".
        QCOMPARE(root->Children.at(0).Attribute(QStringLiteral("name")), QStringLiteral("x & y"));
        // An absent attribute reads as an empty string rather than failing.
        QCOMPARE(root->Children.at(0).Attribute(QStringLiteral("missing")), QString());
        QCOMPARE(root->Children.at(0).Children.at(0).Attribute(QStringLiteral("name")), QStringLiteral("<"));
    }

    // The code library reads javascript.xml as objects with members, each named.
    void shippedJavaScriptData()
    {
        const std::optional<TXmlNode> root = LoadXmlTree(TestEnv::sourceDir() + QStringLiteral("/data/javascript.xml"));
        QVERIFY(root);
        // At least ten objects; every object needs a name and at least one member, and every
        // member needs a name.
        QVERIFY(root->Children.size() >= 10);
        for (const TXmlNode &object : root->Children) {
            QVERIFY(!object.Attribute(QStringLiteral("name")).isEmpty());
            QVERIFY(!object.Children.empty());
            for (const TXmlNode &member : object.Children)
                QVERIFY(!member.Attribute(QStringLiteral("name")).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_tvXmlTree.moc"
