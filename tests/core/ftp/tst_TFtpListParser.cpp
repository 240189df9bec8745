/*
 * Checks that ParseFtpListLine turns single listing lines into TFtpListItem fields for Unix-style
 * and MS-DOS-style formats. Unix dates that give a time rather than a year take their year from
 * the fixed Now() passed in. Lines that are not entries must be rejected. ParseFtpListing is
 * checked on a whole CRLF-separated listing, where "." and ".." are counted but left out of Items.
 */
#include "ftp/TFtpListParser.h"

#include <QTest>

// Lets TFtpItemKind be used as a QTest data column and compared with QTEST.
Q_DECLARE_METATYPE(TFtpItemKind)

class TestFtpListParser : public QObject
{
    Q_OBJECT
private:
    // A fixed "now" so that dates with a time instead of a year have a known year.
    static QDateTime Now() { return QDateTime(QDate(2026, 3, 15), QTime(12, 0)); }

private slots:
    void parsesLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<TFtpItemKind>("kind");
        QTest::addColumn<QString>("target");

        using K = TFtpItemKind;
        // A time with no year gets the year of Now(), because Mar 10 does not lie after Mar 15.
        QTest::newRow("unix file, time")
            << "-rw-r--r--   1 owner    group        1234 Mar 10 09:05 index.html"
            << "index.html" << qint64(1234) << QDateTime(QDate(2026, 3, 10), QTime(9, 5)) << "rw-r--r--" << K::ikFile << "";
        // An entry given with a year has no time, so it gets midnight.
        QTest::newRow("unix file, year")
            << "-rw-r--r--   1 owner    group         17 Jan  3  2020 old.pl"
            << "old.pl" << qint64(17) << QDateTime(QDate(2020, 1, 3), QTime(0, 0)) << "rw-r--r--" << K::ikFile << "";
        // Dec 24 lies after Now() (Mar 15, 2026), so it is placed in 2025.
        QTest::newRow("time later in the year lies in the previous year")
            << "-rw-r--r--   1 owner    group         17 Dec 24 18:30 gift.txt"
            << "gift.txt" << qint64(17) << QDateTime(QDate(2025, 12, 24), QTime(18, 30)) << "rw-r--r--" << K::ikFile << "";
        QTest::newRow("folder")
            << "drwxr-x---   2 owner    group       4096 Feb 28 23:59 cgi-bin"
            << "cgi-bin" << qint64(4096) << QDateTime(QDate(2026, 2, 28), QTime(23, 59)) << "rwxr-x---" << K::ikFolder << "";
        // The name ends before " -> "; the rest is the link target, and Size is the listed link
        // length.
        QTest::newRow("symbolic link with target")
            << "lrwxrwxrwx   1 owner    group         11 Mar  1 10:00 www -> public_html"
            << "www" << qint64(11) << QDateTime(QDate(2026, 3, 1), QTime(10, 0)) << "rwxrwxrwx" << K::ikLink << "public_html";
        // Both the link name and the target may contain blanks and are split only at " -> ".
        QTest::newRow("link whose names have blanks")
            << "lrwxrwxrwx   1 owner    group         20 Mar  1 10:00 my docs -> /home/u/my docs"
            << "my docs" << qint64(20) << QDateTime(QDate(2026, 3, 1), QTime(10, 0)) << "rwxrwxrwx" << K::ikLink << "/home/u/my docs";
        // This size does not fit in 32 bits, so it must be read as 64-bit.
        QTest::newRow("size beyond 4 GB")
            << "-rw-r--r--   1 owner    group  5368709120 Jul  4  2021 backup.tar"
            << "backup.tar" << qint64(5368709120LL) << QDateTime(QDate(2021, 7, 4), QTime(0, 0)) << "rw-r--r--" << K::ikFile << "";
        // The name is taken as the rest of the line, including the doubled blank and the
        // parentheses.
        QTest::newRow("name with blanks kept whole")
            << "-rw-r--r--   1 owner    group         99 Mar 14 08:00 my  page (2).html"
            << "my  page (2).html" << qint64(99) << QDateTime(QDate(2026, 3, 14), QTime(8, 0)) << "rw-r--r--" << K::ikFile << "";
        QTest::newRow("numeric owner and group")
            << "-rwxr-xr-x   1 1000     1000        512 Nov  5  2019 run.cgi"
            << "run.cgi" << qint64(512) << QDateTime(QDate(2019, 11, 5), QTime(0, 0)) << "rwxr-xr-x" << K::ikFile << "";
        // With the group column missing, the size is still found.
        QTest::newRow("no group column")
            << "-rw-r--r--   1 owner           300 Mar  2 07:07 a.txt"
            << "a.txt" << qint64(300) << QDateTime(QDate(2026, 3, 2), QTime(7, 7)) << "rw-r--r--" << K::ikFile << "";
        // s and T are accepted as permission letters, and the trailing "+" is dropped from
        // Permissions.
        QTest::newRow("set-id bits and an ACL marker")
            << "-rwsr-s--T+  1 owner    group          8 Mar  2 07:07 tool"
            << "tool" << qint64(8) << QDateTime(QDate(2026, 3, 2), QTime(7, 7)) << "rwsr-s--T" << K::ikFile << "";
        // A <DIR> entry becomes a folder with size 0, and MS-DOS lines have no permissions. The
        // date is month-day-year, and the two-digit year 20 gives 2020.
        QTest::newRow("ms-dos folder")
            << "12-31-20  10:15AM       <DIR>          images"
            << "images" << qint64(0) << QDateTime(QDate(2020, 12, 31), QTime(10, 15)) << "" << K::ikFolder << "";
        // 03:04PM becomes 15:04, and the name keeps its blank.
        QTest::newRow("ms-dos file in the afternoon, name with blanks")
            << "01-05-21  03:04PM              6442450944 disk image.iso"
            << "disk image.iso" << qint64(6442450944LL) << QDateTime(QDate(2021, 1, 5), QTime(15, 4)) << "" << K::ikFile << "";
        // 12:00AM is midnight, and a four-digit year is taken as written.
        QTest::newRow("ms-dos twelve o'clock, four-digit year")
            << "07-14-1999  12:00AM                 42 night.log"
            << "night.log" << qint64(42) << QDateTime(QDate(1999, 7, 14), QTime(0, 0)) << "" << K::ikFile << "";
        // A time without AM or PM is read as a 24-hour clock.
        QTest::newRow("ms-dos 24-hour clock")
            << "03-09-26  17:45                    100 late.txt"
            << "late.txt" << qint64(100) << QDateTime(QDate(2026, 3, 9), QTime(17, 45)) << "" << K::ikFile << "";
    }

    void parsesLine()
    {
        QFETCH(QString, line);
        TFtpListItem item;
        // Now() is passed in, so year-less dates do not depend on the real clock.
        QVERIFY(ParseFtpListLine(line, Now(), item));
        QTEST(item.Name, "name");
        QTEST(item.Size, "size");
        QTEST(item.Date, "date");
        QTEST(item.Permissions, "permissions");
        QTEST(item.Kind, "kind");
        QTEST(item.LinkTarget, "target");
        // Text keeps the raw input line unchanged.
        QCOMPARE(item.Text, line);
    }

    void rejectsLine_data()
    {
        QTest::addColumn<QString>("line");
        // The summary line that starts a Unix listing is not an entry.
        QTest::newRow("total") << "total 48";
        QTest::newRow("empty") << "";
        // A server reply line must not be mistaken for a listing entry.
        QTest::newRow("banner") << "226 Transfer complete.";
        // Any character that is not a permission letter makes the whole line invalid.
        QTest::newRow("bad permissions") << "-rw-r-Q-r--   1 o g 1 Mar 10 09:05 x";
        // A line whose name is empty is rejected.
        QTest::newRow("no name") << "-rw-r--r--   1 owner group 1 Mar 10 09:05 ";
    }

    void rejectsLine()
    {
        QFETCH(QString, line);
        TFtpListItem item;
        QVERIFY(!ParseFtpListLine(line, Now(), item));
    }

    void listingSkipsDotEntriesButCountsThem()
    {
        const QString text = QStringLiteral(
            "total 12\r\n"
            "drwxr-xr-x   4 owner    group       4096 Mar 10 09:05 .\r\n"
            "drwxr-xr-x  12 owner    group       4096 Mar 10 09:05 ..\r\n"
            "-rw-r--r--   1 owner    group          5 Mar 10 09:05 .htaccess\r\n"
            "drwxr-xr-x   2 owner    group       4096 Mar 10 09:05 sub\r\n"
            "lrwxrwxrwx   1 owner    group          3 Mar 10 09:05 up -> ..\r\n");
        // The text has six lines; the "total" line is not an entry, so EntryCount is 5.
        const TFtpListing listing = ParseFtpListing(text, Now());
        QCOMPARE(listing.EntryCount, 5);
        // "." and ".." are counted but dropped. ".htaccess" stays, so a leading dot alone does not
        // hide an entry.
        QCOMPARE(listing.Items.size(), 3);
        QCOMPARE(listing.Items.at(0).Name, QStringLiteral(".htaccess"));
        QCOMPARE(listing.Items.at(1).Kind, TFtpItemKind::ikFolder);
        // A link whose target is ".." is kept, with its target as listed.
        QCOMPARE(listing.Items.at(2).LinkTarget, QStringLiteral(".."));
    }
};

QTEST_GUILESS_MAIN(TestFtpListParser)
#include "tst_TFtpListParser.moc"
