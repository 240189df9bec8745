/*
 * Tests the permission helpers: a listed rwx string becomes a decimal chmod number, that number
 * becomes nine box states and back, single boxes toggle, and the CHMOD text is built. Also tests
 * the remote path splitters, the name checks and their error texts, and temporary upload names.
 * Each _data slot fills rows that the slot of the same name reads through QFETCH and QTEST.
 */
#include "ftp/TFtpPermissions.h"
#include "ftp/tvFtpPaths.h"

#include <QTest>

class TestFtpPermissions : public QObject
{
    Q_OBJECT
private slots:
    void modeNumber_data()
    {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<int>("mode");
        // Each triple adds 4, 2 and 1 per letter and becomes one decimal digit: rwx is 7, r-x is 5
        // and --- is 0, giving 750.
        QTest::newRow("rwxr-x---") << "rwxr-x---" << 750;
        QTest::newRow("rwxr-xr-x") << "rwxr-xr-x" << 755;
        QTest::newRow("rw-r--r--") << "rw-r--r--" << 644;
        // The result is a plain int, so a zero owner digit drops out: 0*100 + 5*10 + 5 is 55, not
        // 055.
        QTest::newRow("owner digit 0 gives fewer digits") << "---r-xr-x" << 55;
        QTest::newRow("nothing") << "---------" << 0;
        QTest::newRow("upper case letters count") << "RWXr--r--" << 744;
        // Lower-case s and t count as execute, while upper-case S and T add nothing.
        QTest::newRow("set-id over execute") << "rwsr-sr-t" << 755;
        QTest::newRow("set-id without execute") << "rwSr-Sr-T" << 644;
        // A letter only counts in its own position, so w in the read slot and r in the write slot
        // both add nothing.
        QTest::newRow("letter in the wrong place") << "wr-------" << 0;
    }

    void modeNumber()
    {
        QFETCH(QString, permissions);
        QTEST(ModeNumberFromPermissions(permissions), "mode");
    }

    void checksFromMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("boxes"); // one digit per box: owner rwx, group rwx, public rwx
        QTest::newRow("750") << 750 << "111101000";
        QTest::newRow("755") << 755 << "111101101";
        QTest::newRow("55") << 55 << "000101101";
        QTest::newRow("1") << 1 << "000000001";
        QTest::newRow("2") << 2 << "000000010";
        QTest::newRow("777") << 777 << "111111111";
        // Any mode outside 0..777 turns every box off rather than being clamped.
        QTest::newRow("above 777 counts as 0") << 778 << "000000000";
        QTest::newRow("below 0 counts as 0") << -5 << "000000000";
    }

    void checksFromMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, boxes);
        const TPermissionChecks checks = PermissionChecksFromMode(mode);
        QString got;
        for (bool b : checks)
            got += b ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(got, boxes);
        // Out-of-range modes come back as all boxes off, which would give 0, so only in-range
        // modes are checked for a round trip.
        if (mode >= 0 && mode <= 777)
            QCOMPARE(ModeFromChecks(checks), mode);
    }

    void togglingBoxesFromAListedEntry()
    {
        // rwxr-x--- applied unchanged sends 750; then public read on and owner write off.
        int mode = ModeNumberFromPermissions(QStringLiteral("rwxr-x---"));
        QCOMPARE(ChmodSiteCommand(mode, QStringLiteral("cgi-bin")), QStringLiteral("CHMOD 750 cgi-bin"));
        // Weights follow the box order, so index 6 is public read and index 1 is owner write: 750
        // becomes 754, then 554.
        mode = ToggledMode(mode, cPermissionWeights[6], true);
        mode = ToggledMode(mode, cPermissionWeights[1], false);
        QCOMPARE(mode, 554);
        QCOMPARE(ChmodSiteCommand(ModeNumberFromPermissions(QStringLiteral("---r-xr-x")), QStringLiteral("a b")),
                 QStringLiteral("CHMOD 55 a b"));
    }

    void remotePathParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // The folder part keeps its trailing separator. Slash, backslash and colon all count as
        // separators, and the last one wins.
        QTest::newRow("absolute") << "/public_html/index.html" << "/public_html/" << "index.html";
        QTest::newRow("root") << "/a.pl" << "/" << "a.pl";
        QTest::newRow("bare name") << "a.pl" << "" << "a.pl";
        QTest::newRow("backslash") << "dir\\sub\\x.txt" << "dir\\sub\\" << "x.txt";
        QTest::newRow("colon last") << "DISK:dir/x:y" << "DISK:dir/x:" << "y";
    }

    void remotePathParts()
    {
        QFETCH(QString, path);
        QTEST(RemoteFolderPart(path), "folder");
        QTEST(RemoteNamePart(path), "name");
    }

    void validNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "index.html" << true;
        QTest::newRow("blank inside") << "my page.html" << true;
        QTest::newRow("empty") << "" << false;
        // Each of these characters alone makes a name invalid, and the sample text doubles as the
        // row name.
        for (const char *bad : {"a:b.pl", "a\\b", "a/b", "a*", "a?", "a\"b", "a<b", "a>b", "a|b"})
            QTest::newRow(bad) << QString::fromLatin1(bad) << false;
    }

    void validNames()
    {
        QFETCH(QString, name);
        QTEST(IsValidRemoteName(name), "valid");
    }

    void invalidNameTexts()
    {
        QCOMPARE(InvalidFileNameText(QStringLiteral("a:b.pl")), QStringLiteral("a:b.pl is not a valid filename"));
        QCOMPARE(InvalidDirectoryNameText(QStringLiteral("x/y")), QStringLiteral("x/y is not a valid directory name"));
    }

    void temporaryUploadNameStaysInTheFolder()
    {
        // The temporary name must itself be a valid name, so it holds no separator and the upload
        // lands in the target's own folder.
        const QString a = TemporaryUploadName(QStringLiteral("index.html"));
        QVERIFY(IsValidRemoteName(a));
        QVERIFY(a.contains(QStringLiteral("index.html")));
        QVERIFY(a != QStringLiteral("index.html"));
    }
};

// Runs under a QCoreApplication; the moc include is needed because the Q_OBJECT class is defined
// in this .cpp.
QTEST_GUILESS_MAIN(TestFtpPermissions)
#include "tst_TFtpPermissions.moc"
