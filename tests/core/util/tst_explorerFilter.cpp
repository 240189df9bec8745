/*
 * Tests for the explorer's name filter and for the check that a path is a regular file. accepts
 * runs rows of name, folder flag and mask text through ExplorerFilterAccepts. ordinaryFile builds
 * a temporary directory holding a file, a folder, links and a named pipe, then asks IsOrdinaryFile
 * about one entry per row.
 */
#include "util/tvExplorerFilter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_explorerFilter : public QObject
{
    Q_OBJECT
private slots:
    void accepts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("masks");
        QTest::addColumn<bool>("shown");
        const QString perl = QStringLiteral("*.pl;*.pm");
        QTest::newRow("listed extension") << "script.pl" << false << perl << true;
        QTest::newRow("second mask") << "Module.pm" << false << perl << true;
        // An extension that is the start of a listed mask's extension is accepted too: p counts as
        // part of pl.
        QTest::newRow("x.p is part of .pl") << "x.p" << false << perl << true;
        QTest::newRow("unlisted extension") << "page.html" << false << perl << false;
        QTest::newRow("no extension hidden") << "README" << false << perl << false;
        // *.* also admits names that have no dot at all.
        QTest::newRow("no extension with *.*") << "README" << false << "*.pl;*.*" << true;
        QTest::newRow("everything with *.*") << "image.png" << false << "*.*" << true;
        QTest::newRow("upper-case extension") << "RUN.PL" << false << perl << true;
        QTest::newRow("upper-case mask") << "run.pl" << false << "*.PL" << true;
        // Only the text after the last dot is the extension, so gz is tested, not tar.
        QTest::newRow("last dot counts") << "archive.tar.gz" << false << "*.tar" << false;
        QTest::newRow("last dot listed") << "archive.tar.gz" << false << "*.gz" << true;
        // Dots in the folder part of a path are ignored; README itself has no extension.
        QTest::newRow("dot in folder of path") << "/srv/site.d/README" << false << "*.d" << false;
        // A name that starts with a dot is treated as all extension.
        QTest::newRow("hidden file is all extension") << ".htaccess" << false << "*.htaccess" << true;
        QTest::newRow("empty mask text") << "a.pl" << false << "" << false;
        // Folders are shown whatever the masks say, even when the mask text is empty.
        QTest::newRow("folder always") << "cgi-bin" << true << perl << true;
        QTest::newRow("folder with empty mask") << "lib.d" << true << "" << true;
    }

    void accepts()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, masks);
        QFETCH(bool, shown);
        QCOMPARE(ExplorerFilterAccepts(name, folder, masks), shown);
    }

    // Only regular files may be opened as documents: a pipe would block the reader for good.
    void ordinaryFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ordinary");
        QTest::newRow("regular file") << "page.html" << true;
        // Links are followed: a link counts as what it points to.
        QTest::newRow("link to a file") << "link.html" << true;
        QTest::newRow("folder") << "sub" << false;
        QTest::newRow("link to a folder") << "sublink" << false;
        QTest::newRow("dangling link") << "gone.html" << false;
        QTest::newRow("named pipe") << "pipe" << false;
        QTest::newRow("missing") << "missing.txt" << false;
    }

    void ordinaryFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, ordinary);
        // Every row builds its own temporary directory holding every kind of entry, so rows do not
        // depend on each other.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir d(dir.path());
        QFile file(d.filePath(QStringLiteral("page.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>");
        file.close();
        QVERIFY(d.mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(d.filePath(QStringLiteral("page.html")), d.filePath(QStringLiteral("link.html"))));
        QVERIFY(QFile::link(d.filePath(QStringLiteral("sub")), d.filePath(QStringLiteral("sublink"))));
        // nothing.html is never created, which leaves gone.html dangling.
        QVERIFY(QFile::link(d.filePath(QStringLiteral("nothing.html")), d.filePath(QStringLiteral("gone.html"))));
        // mkfifo is POSIX, so this test needs a Unix system.
        QCOMPARE(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        QCOMPARE(IsOrdinaryFile(d.filePath(name)), ordinary);
    }
};

QTEST_GUILESS_MAIN(tst_explorerFilter)
#include "tst_explorerFilter.moc"
