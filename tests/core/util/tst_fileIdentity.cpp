/*
 * Tests for TFileIdentity, which decides whether two local files or two remote paths name the same
 * thing. A temporary tree with two files whose names differ only in case, a subfolder and links to
 * a file and to a folder is built once and shared by every local row. Local rows are compared in
 * both orders to check that the answer is symmetric.
 */
#include "util/TFileIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileIdentity : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lib/sub")));
        // The two names differ only in case; each file is created empty and closed when its QFile
        // leaves scope.
        for (const char *name : {"lib/a.pl", "lib/A.pl"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("lib/a.pl")), m_dir.filePath(QStringLiteral("link.pl"))));
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("lib")), m_dir.filePath(QStringLiteral("libdir"))));
    }

    void localFiles_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("same name") << "lib/a.pl" << "lib/a.pl" << true;
        QTest::newRow("case differs") << "lib/a.pl" << "lib/A.pl" << false;
        // Names that differ only in case stay different even when neither file exists.
        QTest::newRow("case differs, file missing") << "lib/b.pl" << "lib/B.pl" << false;
        QTest::newRow("dot and dot-dot") << "lib/a.pl" << "lib/sub/.././a.pl" << true;
        QTest::newRow("doubled slash") << "lib/a.pl" << "lib//a.pl" << true;
        QTest::newRow("link to the file") << "link.pl" << "lib/a.pl" << true;
        QTest::newRow("link to the folder") << "libdir/a.pl" << "lib/a.pl" << true;
        // The link resolves to a.pl, which is still a different file from A.pl.
        QTest::newRow("link, other case") << "link.pl" << "lib/A.pl" << false;
        // Missing files are compared by their normalised paths, so the ./ segment is ignored.
        QTest::newRow("missing files, one name") << "gone/x.pl" << "gone/./x.pl" << true;
        QTest::newRow("another file") << "lib/a.pl" << "lib/sub" << false;
    }
    void localFiles()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(TFileIdentity::SameLocalFile(m_dir.filePath(a), m_dir.filePath(b)), same);
        // Swapping the arguments must give the same answer.
        QCOMPARE(TFileIdentity::SameLocalFile(m_dir.filePath(b), m_dir.filePath(a)), same);
    }

    void remotePaths_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("same") << "/www/cgi/a.pl" << "/www/cgi/a.pl" << true;
        // Remote paths are compared case-sensitively after . and .. segments and doubled slashes
        // are normalised.
        QTest::newRow("case differs") << "/www/cgi/a.pl" << "/WWW/cgi/A.pl" << false;
        QTest::newRow("dot segments") << "/www/cgi/a.pl" << "/www/x/../cgi/./a.pl" << true;
        QTest::newRow("doubled slash") << "/www/cgi/a.pl" << "/www//cgi/a.pl" << true;
        // Two empty paths are equal, but an empty path never equals a non-empty one.
        QTest::newRow("empty and empty") << "" << "" << true;
        QTest::newRow("empty and a path") << "" << "/a.pl" << false;
    }
    void remotePaths()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(TFileIdentity::SameRemotePath(a, b), same);
    }
};

QTEST_GUILESS_MAIN(TestFileIdentity)
#include "tst_fileIdentity.moc"
