/*
 * Runs TRemoteFileService end to end against a local FtpTestServer. It covers uploads through a
 * hidden temporary name with a rename and a copied mode, and the plain-STOR fallback. It also
 * covers downloads into memory and into a file, reported failures, a server killed mid-transfer,
 * cancelling and a greeting timeout. The account manager is created once in initTestCase over a
 * file in a temporary folder, and each test adds its own account pointing at its server's port.
 * Results come back through callbacks that fill an Outcome, and the tests run the event loop until
 * it is finished.
 */
#include "FtpTestServer.h"
#include "TestEnv.h"

#include "ftp/TRemoteFileService.h"
#include "ftp/TFtpAccountManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Deterministic content: since 13 is odd, the bytes run through all 256 values before repeating,
// and the salt shifts the start so different files differ.
QByteArray Pattern(int size, char salt)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 13 + salt) & 0xFF);
    return data;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A marker instead of empty bytes keeps a missing file from ever matching expected empty
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Holds one request's result; the test polls Finished while the event loop runs.
struct Outcome
{
    bool Finished = false;
    bool Ok = false;
    QByteArray Bytes;
    QString Error;

    bool Wait(int ms = 15000)
    {
        // qWaitFor keeps processing events until the flag is set, and returns false if the time
        // runs out.
        return QTest::qWaitFor([this] { return Finished; }, ms);
    }
    TRemoteFileService::TDone Done()
    {
        // The callbacks capture this, so the Outcome must stay alive until the service has
        // reported.
        return [this](const TResult<void> &result) { Finished = true, Ok = result.ok(), Error = result.error(); };
    }
    TRemoteFileService::TDownloaded Downloaded()
    {
        return [this](const TResult<QByteArray> &bytes) {
            // On failure Bytes stays empty, which the mid-download test checks.
            Finished = true, Ok = bytes.ok(), Bytes = bytes.ok() ? bytes.value() : QByteArray(), Error = bytes.error();
        };
    }
};

} // namespace

class TestRemoteFileService : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_config;
    std::unique_ptr<TFtpAccountManager> m_accounts;

    // Every call writes a fresh account with a new Guid to the shared file; only the port, passive
    // flag and user differ between tests.
    QUuid AddAccount(quint16 port, bool passive, const QString &user = FtpTestServer::User())
    {
        TFtpAccount a;
        a.Guid = QUuid::createUuid();
        a.Name = QStringLiteral("test");
        a.Host = QStringLiteral("127.0.0.1");
        a.Port = port;
        a.User = user;
        a.Pass = FtpTestServer::Password();
        a.Pasv = passive;
        m_accounts->WriteAccount(a);
        return a.Guid;
    }

private slots:
    void initTestCase()
    {
        // m_config lives as long as the test object, so the account file and every account added
        // to it persist across all test functions.
        m_accounts = std::make_unique<TFtpAccountManager>(m_config.filePath(QStringLiteral("accounts.dat")));
    }

    void uploadReplacesTheTargetSafely_data()
    {
        QTest::addColumn<bool>("passive");
        QTest::newRow("passive") << true;
        QTest::newRow("active") << false;
    }

    void uploadReplacesTheTargetSafely()
    {
        QFETCH(bool, passive);
        FtpTestServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        QVERIFY(QDir(server.Root()).mkpath(QStringLiteral("site")));
        QVERIFY(TestEnv::writeFile(server.FilePath(QStringLiteral("site/index.html")), "old page"));
        // Owner and user flags plus group read and execute make rwxr-x---, the 750 expected in the
        // CHMOD command below.
        const QFile::Permissions scriptMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                              | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup;
        QVERIFY(QFile::setPermissions(server.FilePath(QStringLiteral("site/index.html")), scriptMode));
        TRemoteFileService service(*m_accounts);
        QStringList log;
        connect(&service, &TRemoteFileService::LogLine, this, [&log](const QString &l) { log << l; });
        QSignalSpy progress(&service, &TRemoteFileService::Progress);
        const QByteArray page = Pattern(300000, 'n');
        Outcome outcome;
        service.UploadRemoteFile(AddAccount(server.Port(), passive), QStringLiteral("/site/index.html"), page, outcome.Done());
        QVERIFY(outcome.Wait());
        QVERIFY2(outcome.Ok, qPrintable(outcome.Error));
        QCOMPARE(ReadFile(server.FilePath(QStringLiteral("site/index.html"))), page);
        // The replaced file keeps the old one's mode (rwxr-x---).
        QTRY_COMPARE(QFileInfo(server.FilePath(QStringLiteral("site/index.html"))).permissions() & QFile::Permissions(0x0FFF), scriptMode & QFile::Permissions(0x0FFF));
        // Nothing but the page is left in the folder.
        QCOMPARE(QDir(server.FilePath(QStringLiteral("site"))).entryList(QDir::Files | QDir::Hidden), QStringList({"index.html"}));

        const QString joined = log.join(QLatin1Char('\n'));
        // Expected steps: change into the folder, store under a hidden name starting
        // ".index.html.", check its size, rename it onto index.html, then reapply the old mode
        // 750.
        QVERIFY(joined.contains(QStringLiteral("COMMAND:> CWD /site/")));
        QVERIFY(joined.contains(QStringLiteral("COMMAND:> STOR .index.html.")));
        QVERIFY(joined.contains(QStringLiteral("COMMAND:> SIZE .index.html.")));
        QVERIFY(joined.contains(QStringLiteral("COMMAND:> RNTO index.html")));
        QVERIFY(joined.contains(QStringLiteral("COMMAND:> SITE CHMOD 750 index.html")));
        // QUIT comes after the result callback, so it is polled for rather than checked at once.
        QTRY_VERIFY(log.contains(QStringLiteral("COMMAND:> QUIT"))); // the session ends after the result
        QStringList texts;
        // Progress repeats its text with each update; this keeps each distinct text once, in
        // first-seen order.
        for (const QList<QVariant> &args : progress)
            if (!texts.contains(args.at(1).toString()))
                texts << args.at(1).toString();
        QCOMPARE(texts, QStringList({"Connecting to 127.0.0.1", "Changing directory to /site/", "Uploading /site/index.html"}));
    }

    void uploadCreatesANewFile()
    {
        FtpTestServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        TRemoteFileService service(*m_accounts);
        QStringList log;
        connect(&service, &TRemoteFileService::LogLine, this, [&log](const QString &l) { log << l; });
        Outcome outcome;
        service.UploadRemoteFile(AddAccount(server.Port(), true), QStringLiteral("fresh.pl"), "print 1;\n", outcome.Done());
        QVERIFY(outcome.Wait());
        QVERIFY2(outcome.Ok, qPrintable(outcome.Error));
        QCOMPARE(ReadFile(server.FilePath(QStringLiteral("fresh.pl"))), QByteArray("print 1;\n"));
        // A new file has no old mode to copy, so no CHMOD is sent.
        QVERIFY(!log.join(QLatin1Char('\n')).contains(QStringLiteral("CHMOD")));
        QVERIFY(!log.join(QLatin1Char('\n')).contains(QStringLiteral("COMMAND:> CWD"))); // a bare name needs none
    }

    void uploadFallsBackWhenTheServerRefusesTheRename()
    {
        FtpTestServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        QVERIFY(TestEnv::writeFile(server.FilePath(QStringLiteral("page.html")), "old"));
        TRemoteFileService service(*m_accounts);
        QStringList log;
        connect(&service, &TRemoteFileService::LogLine, this, [&log](const QString &l) { log << l; });
        Outcome outcome;
        // With the "norename" account the service ends up storing straight onto page.html, and no
        // temporary file is left behind.
        service.UploadRemoteFile(AddAccount(server.Port(), true, QStringLiteral("norename")), QStringLiteral("/page.html"),
                                 "new text\n", outcome.Done());
        QVERIFY(outcome.Wait());
        QVERIFY2(outcome.Ok, qPrintable(outcome.Error));
        QCOMPARE(ReadFile(server.FilePath(QStringLiteral("page.html"))), QByteArray("new text\n"));
        QVERIFY(log.contains(QStringLiteral("COMMAND:> STOR page.html")));
        QTRY_COMPARE(QDir(server.Root()).entryList(QDir::Files | QDir::Hidden), QStringList({"page.html"}));
    }

    void downloadIntoMemoryAndIntoAFile()
    {
        FtpTestServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        const QByteArray content = Pattern(500000, 'd');
        // A folder with a blank checks that paths with spaces reach the server intact.
        QVERIFY(QDir(server.Root()).mkpath(QStringLiteral("a b")));
        QVERIFY(TestEnv::writeFile(server.FilePath(QStringLiteral("a b/script.pl")), content));
        const QUuid account = AddAccount(server.Port(), true);
        TRemoteFileService service(*m_accounts);

        Outcome memory;
        service.DownloadRemoteFile(account, QStringLiteral("/a b/script.pl"), memory.Downloaded());
        QVERIFY(memory.Wait());
        QVERIFY2(memory.Ok, qPrintable(memory.Error));
        QCOMPARE(memory.Bytes, content);

        QTemporaryDir local;
        Outcome file;
        service.DownloadRemoteFileTo(account, QStringLiteral("/a b/script.pl"), local.filePath(QStringLiteral("script.pl")), false,
                                     file.Done());
        QVERIFY(file.Wait());
        QVERIFY2(file.Ok, qPrintable(file.Error));
        QCOMPARE(ReadFile(local.filePath(QStringLiteral("script.pl"))), content);
        // IsBusy is polled because it turns false only after both requests have ended, which may
        // lag the last callback.
        QTRY_VERIFY(!service.IsBusy());
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("knownAccount");
        QTest::addColumn<QString>("error");
        // Only the start is compared, so the server's own text may follow the 550 code.
        QTest::newRow("missing file") << "/nothing.html" << true << "Cannot download /nothing.html: 550";
        QTest::newRow("missing folder") << "/nowhere/x.html" << true << "Cannot download /nowhere/x.html: 550";
        // A fresh random Guid that was never written to the account file.
        QTest::newRow("unknown account") << "/x.html" << false << "The FTP account of /x.html does not exist";
        // A path ending in a separator has an empty name part, so no file is named.
        QTest::newRow("no file name") << "/folder/" << true << "/folder/ names no file";
    }

    void failuresAreReported()
    {
        QFETCH(QString, path);
        QFETCH(bool, knownAccount);
        QFETCH(QString, error);
        FtpTestServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        TRemoteFileService service(*m_accounts);
        QSignalSpy finished(&service, &TRemoteFileService::Finished);
        QTemporaryDir local;
        Outcome outcome;
        service.DownloadRemoteFileTo(knownAccount ? AddAccount(server.Port(), true) : QUuid::createUuid(), path,
                                     local.filePath(QStringLiteral("copy")), false, outcome.Done());
        // Even errors found before connecting, such as an unknown account, are reported later from
        // the event loop.
        QVERIFY(!outcome.Finished); // never reported from inside the call
        QVERIFY(outcome.Wait());
        QVERIFY(!outcome.Ok);
        QVERIFY2(outcome.Error.startsWith(error), qPrintable(outcome.Error));
        QCOMPARE(finished.count(), 1);
        // A failed download must not leave a local file behind.
        QVERIFY(!QFile::exists(local.filePath(QStringLiteral("copy"))));
    }

    void serverDisappearingMidUploadLeavesTheTargetUnchanged()
    {
        FtpTestServer server;
        QVERIFY2(server.Start(64 * 1024), qPrintable(server.Error()));
        QVERIFY(TestEnv::writeFile(server.FilePath(QStringLiteral("index.html")), "the user's page"));
        TRemoteFileService service(*m_accounts);
        // Killing the server once the first upload bytes are counted makes the failure happen
        // mid-transfer, while data still goes to the temporary name, so the old page survives.
        connect(&service, &TRemoteFileService::Progress, this, [&server](int, const QString &text, qint64 done, qint64) {
            if (text.startsWith(QLatin1String("Uploading")) && done > 0)
                server.Kill();
        });
        Outcome outcome;
        service.UploadRemoteFile(AddAccount(server.Port(), true), QStringLiteral("/index.html"), Pattern(2 * 1024 * 1024, 'u'),
                                 outcome.Done());
        QVERIFY(outcome.Wait(10000));
        QVERIFY(!outcome.Ok);
        QVERIFY2(outcome.Error.startsWith(QStringLiteral("Cannot upload /index.html: ")), qPrintable(outcome.Error));
        QVERIFY2(outcome.Error.contains(QStringLiteral("connection")), qPrintable(outcome.Error));
        QCOMPARE(ReadFile(server.FilePath(QStringLiteral("index.html"))), QByteArray("the user's page"));
    }

    void serverDisappearingMidDownloadIsReported()
    {
        FtpTestServer server;
        QVERIFY2(server.Start(64 * 1024), qPrintable(server.Error()));
        QVERIFY(TestEnv::writeFile(server.FilePath(QStringLiteral("big.bin")), Pattern(2 * 1024 * 1024, 'x')));
        TRemoteFileService service(*m_accounts);
        connect(&service, &TRemoteFileService::Progress, this, [&server](int, const QString &text, qint64 done, qint64) {
            if (text.startsWith(QLatin1String("Downloading")) && done > 0)
                server.Kill();
        });
        Outcome outcome;
        service.DownloadRemoteFile(AddAccount(server.Port(), true), QStringLiteral("/big.bin"), outcome.Downloaded());
        QVERIFY(outcome.Wait(10000));
        QVERIFY(!outcome.Ok);
        QVERIFY(outcome.Bytes.isEmpty());
        QVERIFY2(outcome.Error.startsWith(QStringLiteral("Cannot download /big.bin: ")), qPrintable(outcome.Error));
    }

    void cancelEndsATransfer()
    {
        FtpTestServer server;
        QVERIFY2(server.Start(32 * 1024), qPrintable(server.Error()));
        QVERIFY(TestEnv::writeFile(server.FilePath(QStringLiteral("big.bin")), Pattern(1024 * 1024, 'c')));
        TRemoteFileService service(*m_accounts);
        Outcome outcome;
        int id = 0;
        // id is captured by reference and set when DownloadRemoteFile returns. Progress fires only
        // later from the event loop, so Cancel sees the returned id.
        connect(&service, &TRemoteFileService::Progress, this, [&](int, const QString &text, qint64 done, qint64) {
            if (text.startsWith(QLatin1String("Downloading")) && done > 0)
                service.Cancel(id);
        });
        id = service.DownloadRemoteFile(AddAccount(server.Port(), true), QStringLiteral("/big.bin"), outcome.Downloaded());
        QVERIFY(outcome.Wait(10000));
        QVERIFY(!outcome.Ok);
        QVERIFY2(outcome.Error.endsWith(QStringLiteral("Cancelled")), qPrintable(outcome.Error));
        QTRY_VERIFY(!service.IsBusy());
    }

    void shortTimeOutAgainstASilentServer()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        // held keeps each accepted socket open, so the client is connected but never greeted.
        connect(&silent, &QTcpServer::newConnection, this, [&] { held << silent.nextPendingConnection(); });
        TRemoteFileService service(*m_accounts);
        // The second timeout is the greeting wait: 250 ms appears in the error as 0.25 seconds.
        service.SetTimeouts({1000, 250, 1000});
        Outcome outcome;
        service.UploadRemoteFile(AddAccount(silent.serverPort(), true), QStringLiteral("/x.html"), "x", outcome.Done());
        QVERIFY(outcome.Wait(5000));
        QVERIFY(!outcome.Ok);
        QCOMPARE(outcome.Error, QStringLiteral("Cannot upload /x.html: The server did not greet within 0.25 seconds"));
    }
};

QTEST_GUILESS_MAIN(TestRemoteFileService)
#include "tst_TRemoteFileService.moc"
