#include "util/tvFileTypeNames.h"

#include <QMimeDatabase>
#include <QTest>

// The type column of the file lists: Ambrix's own names first, then the MIME database.
class tst_fileTypeNames : public QObject
{
    Q_OBJECT
private slots:
    void typeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The MIME database also lists "*.pm" for a desktop-publishing format, and picks that one.
        QTest::newRow("module, not a publishing document") << "Handler.pm" << "Perl module";
        QTest::newRow("upper-case extension") << "MAKEFILE.PL" << "Perl script";
        QTest::newRow("CGI script") << "form.cgi" << "CGI script";
        QTest::newRow("test script") << "basic.t" << "Perl test script";
        QTest::newRow("no extension") << "README" << "Unknown File";
        QTest::newRow("last dot counts") << "site.tar.xyzq" << "XYZQ File";
    }
    void typeName()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(FileTypeName(name), type);
    }

    // Outside the table the MIME database speaks, in its own words.
    void otherTypesComeFromTheMimeDatabase()
    {
        const QMimeType png = QMimeDatabase().mimeTypeForFile(QStringLiteral("logo.png"), QMimeDatabase::MatchExtension);
        if (png.isDefault() || png.comment().isEmpty())
            QSKIP("this system's MIME database does not know .png");
        QCOMPARE(FileTypeName(QStringLiteral("logo.png")), png.comment());
        QVERIFY(OwnFileTypeName(QStringLiteral("logo.png")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_fileTypeNames)
#include "tst_fileTypeNames.moc"
