/*
 * Tests for finding a file name under the caret in a line of text and resolving that name against
 * the folder of the current document. One group checks which characters form a name around a
 * zero-based column; the other checks how relative, parent, backslash and absolute names turn into
 * paths.
 */
#include "TestEnv.h"
#include "util/TFileNameAtCursor.h"

#include <QTest>

class TestFileNameAtCursor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void nameAroundCaret_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        // Columns are zero-based: lib/util.pl spans 9 to 19 in this line, and column 12 lies
        // inside it.
        QTest::newRow("inside a path") << "require 'lib/util.pl';" << 12 << "lib/util.pl";
        QTest::newRow("on the first character") << "require 'lib/util.pl';" << 9 << "lib/util.pl";
        QTest::newRow("on the last character") << "require 'lib/util.pl';" << 19 << "lib/util.pl";
        // Column 20 is the closing quote, which is not part of a name, so the result is empty.
        QTest::newRow("on the quote after it") << "require 'lib/util.pl';" << 20 << "";
        QTest::newRow("on a blank") << "a.pl b.pl" << 4 << "";
        QTest::newRow("backslashes and drive") << "x C:\\proj\\a_b-1.pl y" << 5 << "C:\\proj\\a_b-1.pl";
        // Column 4 equals the line length, so there is no character under the caret.
        QTest::newRow("past the end") << "a.pl" << 4 << "";
        // é at column 0 is not a name character, so the name found from column 2 starts at column
        // 1.
        QTest::newRow("non-ASCII letters end a name") << "\u00e9a.pl" << 2 << "a.pl";
    }
    void nameAroundCaret()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(QString, name);
        QCOMPARE(FileNameAtCursor(line, column), name);
    }

    void resolvedAgainstDocumentFolder_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("relative") << "/proj/index.pl" << "lib/util.pl" << "/proj/lib/util.pl";
        QTest::newRow("parent") << "/proj/cgi/a.pl" << "../lib/u.pl" << "/proj/lib/u.pl";
        // Backslashes are turned into slashes before the name is joined to the document folder.
        QTest::newRow("backslashes") << "/proj/a.pl" << "lib\\u.pl" << "/proj/lib/u.pl";
        QTest::newRow("absolute stays") << "/proj/a.pl" << "/etc/x.conf" << "/etc/x.conf";
    }
    void resolvedAgainstDocumentFolder()
    {
        QFETCH(QString, document);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(ResolveNameAtCursor(document, name), path);
    }
};

QTEST_GUILESS_MAIN(TestFileNameAtCursor)
#include "tst_fileNameAtCursor.moc"
