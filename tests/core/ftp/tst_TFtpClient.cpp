/*
 * Exercises TFtpClient end to end against an FtpTestServer that is started once and shared by
 * every test, so files written by one test stay on the server for the later ones. Each test queues
 * commands on a fresh client, runs them with RunClient and then checks three things: the client's
 * state, the files under the server root, and the log lines a LogRecorder collected. The failure
 * tests use throwaway QTcpServer sockets or a second server that can be killed mid-transfer. A
 * TFtpKeepAlive check at the end covers keep-alive commands and how they stop on disconnect.
 */
#include "FtpTestServer.h"
#include "FtpTestUtil.h"
#include "TestEnv.h"

#include "ftp/TFtpClient.h"
#include "ftp/TFtpKeepAlive.h"
#include "ftp/TFtpLogin.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fills a buffer with a fixed byte sequence so that uploads and downloads can be compared byte for
// byte; no byte is left uninitialized.
QByteArray Pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // The i / 251 term bumps the value once every 251 bytes, so the sequence does not simply
    // repeat every 256 bytes. For example, i = 1 gives 7, and i = 251 gives (1757 + 1) & 0xFF =
    // 222.
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xFF);
    return data;
}

// Returns a marker instead of an empty array when the file cannot be opened. Without it, a missing
// file would compare equal to the expected data of the empty-file upload row.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFtpClient : public QObject
{
    Q_OBJECT
private:
    // Shared by all test functions and started once in initTestCase; its root keeps the files each
    // test leaves behind.
    FtpTestServer m_server;

    // Connection settings for the server's named account on the loopback address; only the passive
    // flag varies between tests.
    TFtpConnectionSettings Named(bool passive = true) const
    {
        return MakeFtpConnectionSettings(QStringLiteral("127.0.0.1"), m_server.Port(), FtpTestServer::User(),
                                         FtpTestServer::Password(), passive, false, {});
    }

private slots:
    void initTestCase()
    {
        // Every later test connects to this server, so a start failure stops the run here with the
        // server's own error text.
        QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
    }

    void namedLoginListsFilesFoldersAndLinks()
    {
        // The content is 6 + 7 + 1 = 14 bytes, which the listing's Size is checked against below.
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("index.html")), "<html></html>\n"));
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("my page.html")), "x"));
        QVERIFY(QDir(m_server.Root()).mkpath(QStringLiteral("cgi-bin")));
        // The link target is relative, and the listing is expected to report it exactly as
        // "index.html".
        QVERIFY(QFile::link(QStringLiteral("index.html"), m_server.FilePath(QStringLiteral("start"))));
        {
            // An old file is listed with its year instead of a time.
            QFile old(m_server.FilePath(QStringLiteral("my page.html")));
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime(QDate(2019, 6, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
        }

        TFtpClient client;
        LogRecorder log(client);
        // These calls only queue commands. RunClient runs the queue and returns false on the first
        // failure, after which the test reads ErrorString.
        client.ConnectToHost(Named());
        client.Pwd();
        client.List();
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QVERIFY(client.IsConnected());
        QCOMPARE(client.CurrentDirectory(), QStringLiteral("/"));

        QMap<QString, TFtpListItem> byName;
        // Keyed by name because the order of listing entries is not fixed.
        for (const TFtpListItem &item : client.LastListing().Items)
            byName.insert(item.Name, item);
        QVERIFY(byName.contains(QStringLiteral("index.html")));
        QCOMPARE(byName[QStringLiteral("index.html")].Kind, TFtpItemKind::ikFile);
        QCOMPARE(byName[QStringLiteral("index.html")].Size, qint64(14));
        QCOMPARE(byName[QStringLiteral("my page.html")].Kind, TFtpItemKind::ikFile);
        QCOMPARE(byName[QStringLiteral("my page.html")].Date.date(), QDate(2019, 6, 1));
        // Nine characters means the leading file-type character is not part of Permissions.
        QCOMPARE(byName[QStringLiteral("my page.html")].Permissions.size(), 9);
        QCOMPARE(byName[QStringLiteral("cgi-bin")].Kind, TFtpItemKind::ikFolder);
        QCOMPARE(byName[QStringLiteral("start")].Kind, TFtpItemKind::ikLink);
        QCOMPARE(byName[QStringLiteral("start")].LinkTarget, QStringLiteral("index.html"));
        QVERIFY(byName[QStringLiteral("index.html")].Date.isValid());

        QVERIFY(m_server.Logins().contains(QStringLiteral("LOGIN tester secret")));
        QVERIFY(log.Lines.contains(QStringLiteral("COMMAND:> USER tester")));
        // The password is logged as "*", and the next check proves the real password appears
        // nowhere in the joined log.
        QVERIFY(log.Lines.contains(QStringLiteral("COMMAND:> PASS *")));
        QVERIFY(!log.Lines.join(QLatin1Char('\n')).contains(QStringLiteral("secret")));
        QVERIFY(log.Lines.contains(QStringLiteral("COMMAND:> LIST")));
        QVERIFY(log.Lines.first().startsWith(QStringLiteral("STATUS:> ")));
        // Reply lines appear as the server sent them, without a prefix.
        QVERIFY(std::any_of(log.Lines.cbegin(), log.Lines.cend(), [](const QString &l) { return l.startsWith(QStringLiteral("230")); }));

        // After Quit has run, the client must report itself disconnected.
        client.Quit();
        QVERIFY(RunClient(client));
        QVERIFY(!client.IsConnected());
    }

    void anonymousDefaultsLogInReadOnly()
    {
        // Empty user and password are replaced by the anonymous defaults checked below.
        const TFtpConnectionSettings s = MakeFtpConnectionSettings(QStringLiteral("127.0.0.1"), m_server.Port(), QString(),
                                                                   QString(), true, false, {});
        QCOMPARE(s.User, QStringLiteral("anonymous"));
        QCOMPARE(s.Password, QStringLiteral("guestuser@"));
        TFtpClient client;
        client.ConnectToHost(s);
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QVERIFY(m_server.Logins().contains(QStringLiteral("LOGIN anonymous guestuser@")));
        // The anonymous account is read-only on this server, so the upload must fail with the
        // server's 550 reply and leave no file behind.
        client.Put("not allowed", QStringLiteral("anon.txt"));
        QVERIFY(!RunClient(client));
        QVERIFY2(client.ErrorString().startsWith(QStringLiteral("550")), qPrintable(client.ErrorString()));
        QVERIFY(!QFileInfo::exists(m_server.FilePath(QStringLiteral("anon.txt"))));
    }

    void wrongPasswordFailsTheLogIn()
    {
        TFtpConnectionSettings s = Named();
        s.Password = QStringLiteral("wrong");
        TFtpClient client;
        client.ConnectToHost(s);
        QVERIFY(!RunClient(client));
        // The log-in error carries a fixed prefix followed by the server's 530 reply.
        QVERIFY2(client.ErrorString().startsWith(QStringLiteral("Log-in failed: 530")), qPrintable(client.ErrorString()));
        QVERIFY(!client.IsConnected());
    }

    void uploadAndDownload_data()
    {
        QTest::addColumn<bool>("passive");
        QTest::addColumn<int>("size");
        // A zero-byte file checks that an empty transfer still creates the file; ReadFile's marker
        // keeps a missing file from passing.
        QTest::newRow("passive, empty file") << true << 0;
        QTest::newRow("passive, 3 MB") << true << 3 * 1024 * 1024 + 17;
        // The only active-mode row, where the client sends PORT instead of PASV.
        QTest::newRow("active, 1 MB") << false << 1024 * 1024 + 5;
    }

    void uploadAndDownload()
    {
        QFETCH(bool, passive);
        QFETCH(int, size);
        const QByteArray data = Pattern(size);
        // The name depends on both columns, so each row works on its own file.
        const QString name = QStringLiteral("blob-%1-%2.bin").arg(passive).arg(size);
        TFtpClient client;
        client.SetTransferType(TFtpTransferType::ttBinary);
        LogRecorder log(client);
        // Put and Get each emit one TransferBegin and one TransferEnd, while SIZE emits neither,
        // hence the counts of 2 below.
        QSignalSpy begin(&client, &TFtpClient::TransferBegin);
        QSignalSpy end(&client, &TFtpClient::TransferEnd);
        client.ConnectToHost(Named(passive));
        client.Put(data, name);
        // LastSize takes the SIZE reply, which must equal the number of bytes just uploaded.
        client.Size(name);
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QCOMPARE(ReadFile(m_server.FilePath(name)), data);
        QCOMPARE(client.LastSize(), qint64(size));

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        client.Get(name, &buffer);
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QCOMPARE(buffer.data(), data);
        QCOMPARE(begin.count(), 2);
        QCOMPARE(end.count(), 2);
        const QString joined = log.Lines.join(QLatin1Char('\n'));
        // In active mode the PORT argument starts with the loopback address written as four
        // comma-separated numbers.
        QVERIFY(joined.contains(passive ? QStringLiteral("COMMAND:> PASV") : QStringLiteral("COMMAND:> PORT 127,0,0,1,")));
        QVERIFY(joined.contains(QStringLiteral("COMMAND:> TYPE I")));
    }

    void asciiTypeIsTheDefault()
    {
        TFtpClient client;
        LogRecorder log(client);
        client.ConnectToHost(Named());
        client.Put("one\r\ntwo\r\n", QStringLiteral("text.txt"));
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        // SetTransferType was not called, yet TYPE A was sent.
        QVERIFY(log.Lines.contains(QStringLiteral("COMMAND:> TYPE A")));
        // The server keeps text in its own line breaks and sends it back in the network form.
        QCOMPARE(ReadFile(m_server.FilePath(QStringLiteral("text.txt"))), QByteArray("one\ntwo\n"));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        client.Get(QStringLiteral("text.txt"), &buffer);
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        // The 8 bytes stored come back as 10 bytes, with CRLF restored.
        QCOMPARE(buffer.data(), QByteArray("one\r\ntwo\r\n"));
        QCOMPARE(log.Lines.count(QStringLiteral("COMMAND:> TYPE A")), 1); // sent once while it holds
        // SIZE counts bytes, so it switches to binary first.
        client.Size(QStringLiteral("text.txt"));
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        // SIZE reports the 8 bytes stored on the server, not the 10 bytes the ASCII download
        // delivered.
        QCOMPARE(client.LastSize(), qint64(8));
        // The second-to-last log line must be the SIZE command itself, with nothing sent between
        // it and its reply.
        QCOMPARE(log.Lines.last(2).first(), QStringLiteral("COMMAND:> SIZE text.txt"));
    }

    void downloadResumesAnExistingFile()
    {
        const QByteArray data = Pattern(200000);
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("resume.bin")), data));
        QTemporaryDir local;
        const QString target = local.filePath(QStringLiteral("resume.bin"));
        // The local copy holds the first 70000 of the 200000 bytes, so the download should
        // continue from offset 70000.
        QVERIFY(TestEnv::writeFile(target, data.left(70000)));

        TFtpClient client;
        client.SetTransferType(TFtpTransferType::ttBinary);
        LogRecorder log(client);
        client.ConnectToHost(Named());
        client.GetFile(QStringLiteral("resume.bin"), target, true);
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QCOMPARE(ReadFile(target), data);
        // After the first resume, the client has learned that the server accepts REST.
        QCOMPARE(client.ResumeSupported(), std::optional<bool>(true));
        const qsizetype test = log.Lines.indexOf(QStringLiteral("COMMAND:> REST 1"));
        QVERIFY(test >= 0);
        // REST 1 probes for support, and a later REST 0 resets the offset before the real REST
        // 70000.
        QCOMPARE(log.Lines.indexOf(QStringLiteral("COMMAND:> REST 0")) > test, true);
        QVERIFY(log.Lines.contains(QStringLiteral("COMMAND:> REST 70000")));

        // The test runs once per connection; a second resume goes straight to REST.
        QVERIFY(TestEnv::writeFile(target, data.left(100)));
        log.Lines.clear();
        client.GetFile(QStringLiteral("resume.bin"), target, true);
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QCOMPARE(ReadFile(target), data);
        // The probe result is remembered for the connection, so only the resume offset of 100 is
        // sent.
        QVERIFY(!log.Lines.contains(QStringLiteral("COMMAND:> REST 1")));
        QVERIFY(log.Lines.contains(QStringLiteral("COMMAND:> REST 100")));

        // Without resume an existing file is overwritten from the start.
        QVERIFY(TestEnv::writeFile(target, QByteArray(300000, 'z')));
        // The local file is longer than the remote one; the exact match below shows it was
        // truncated, not just overwritten at the start.
        client.GetFile(QStringLiteral("resume.bin"), target, false);
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QCOMPARE(ReadFile(target), data);
    }

    void folderAndFileCommands()
    {
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("old.txt")), "hello"));
        TFtpClient client;
        client.ConnectToHost(Named());
        // The folder name contains a blank, and CWD takes it as a path relative to the current
        // folder.
        client.MakeDirectory(QStringLiteral("new dir"));
        client.Cwd(QStringLiteral("new dir"));
        client.Pwd();
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QVERIFY(QFileInfo(m_server.FilePath(QStringLiteral("new dir"))).isDir());
        QCOMPARE(client.CurrentDirectory(), QStringLiteral("/new dir"));

        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("new dir/inner.txt")), "1"));
        // An absolute path lists that folder whatever the current folder is.
        client.List(QStringLiteral("/new dir"));
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QCOMPARE(client.LastListing().Items.size(), 1);
        QCOMPARE(client.LastListing().Items.first().Name, QStringLiteral("inner.txt"));

        client.Cdup();
        client.Pwd();
        client.Rename(QStringLiteral("old.txt"), QStringLiteral("renamed.txt"));
        // The decimal literal 640 is read as the digits of the mode, giving owner read-write and
        // group read, as the mask check below expects.
        client.Chmod(640, QStringLiteral("renamed.txt"));
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QCOMPARE(client.CurrentDirectory(), QStringLiteral("/"));
        QVERIFY(!QFileInfo::exists(m_server.FilePath(QStringLiteral("old.txt"))));
        const QFileInfo renamed(m_server.FilePath(QStringLiteral("renamed.txt")));
        QVERIFY(renamed.exists());
        // Only the User, Group and Other bits are compared; Qt's Owner flags are left out of the
        // mask.
        QCOMPARE(renamed.permissions() & (QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup
                                          | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                          | QFile::ExeOther),
                 QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);

        client.RemoveDirectory(QStringLiteral("new dir"));
        QVERIFY(!RunClient(client));
        // The server's reply text is passed through unchanged as the error.
        QCOMPARE(client.ErrorString(), QStringLiteral("550 Directory not empty."));
        client.Remove(QStringLiteral("renamed.txt"));
        // The inner file must be removed before RMD, or the folder is still not empty.
        client.Remove(QStringLiteral("new dir/inner.txt"));
        client.RemoveDirectory(QStringLiteral("new dir"));
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QVERIFY(!QFileInfo::exists(m_server.FilePath(QStringLiteral("renamed.txt"))));
        QVERIFY(!QFileInfo::exists(m_server.FilePath(QStringLiteral("new dir"))));
    }

    void failedCommandsReportTheServerReply_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error");
        // Each row names one command that fails on this server and the exact reply text expected
        // as the error.
        QTest::newRow("SIZE of a missing file") << "size" << "550 /missing.txt is not retrievable.";
        QTest::newRow("CWD into a missing folder") << "cwd" << "550 No such file or directory.";
        QTest::newRow("RETR of a missing file") << "retr" << "550 No such file or directory.";
        QTest::newRow("rename of a missing file") << "rename" << "550 No such file or directory.";
        QTest::newRow("SITE CHMOD of a missing file") << "chmod" << "550 No such file or directory.";
        QTest::newRow("MKD of an existing folder") << "mkd" << "550 File exists.";
    }

    void failedCommandsReportTheServerReply()
    {
        QFETCH(QString, what);
        TFtpClient client;
        client.ConnectToHost(Named());
        QVERIFY(RunClient(client));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // Each branch queues one command that fails. The mkd branch uses the comma operator to
        // create the folder before queuing MKD, so that MKD finds it already there.
        if (what == QLatin1String("size"))
            client.Size(QStringLiteral("missing.txt"));
        else if (what == QLatin1String("cwd"))
            client.Cwd(QStringLiteral("missing"));
        else if (what == QLatin1String("retr"))
            client.Get(QStringLiteral("missing.txt"), &sink);
        else if (what == QLatin1String("chmod"))
            client.Chmod(644, QStringLiteral("missing.txt"));
        else if (what == QLatin1String("mkd"))
            QDir(m_server.Root()).mkpath(QStringLiteral("exists")), client.MakeDirectory(QStringLiteral("exists"));
        else
            client.Rename(QStringLiteral("missing.txt"), QStringLiteral("x.txt"));
        // The id returned for the queued NOOP is checked against every CommandFinished below.
        const int dropped = client.Noop(); // queued after the failure: dropped with it
        // The spy is created before RunClient so that it sees every command finished during the
        // run.
        QSignalSpy finished(&client, &TFtpClient::CommandFinished);
        QVERIFY(!RunClient(client));
        QTEST(client.ErrorString(), "error");
        // A fresh client reports -1 and keeps it when the command fails.
        QCOMPARE(client.LastSize(), qint64(-1));
        for (const QList<QVariant> &args : finished)
            QVERIFY(args.at(0).toInt() != dropped);
        // The session goes on.
        QVERIFY(client.IsConnected());
        // A failed command leaves the control connection usable; a new NOOP queued afterwards runs
        // normally.
        client.Noop();
        QVERIFY(RunClient(client));
    }

    void keepAliveRefusalDropsNothing()
    {
        // The server refuses "REST 0" in ASCII mode; a keep-alive must not take the user's next
        // command down with it.
        TFtpClient client;
        LogRecorder log(client);
        client.ConnectToHost(Named());
        client.List();
        QVERIFY(RunClient(client));
        const int listed = int(client.LastListing().Items.size());
        // Only the background list sees it.
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("appeared later.txt")), "x"));
        // Background commands are queued ahead of the user's PWD; the 501 for REST 0 must not
        // cancel PWD.
        client.BackgroundCommand(QStringLiteral("REST 0"));
        client.BackgroundList();
        client.Pwd();
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString()));
        QVERIFY(std::any_of(log.Lines.cbegin(), log.Lines.cend(), [](const QString &l) { return l.startsWith(QStringLiteral("501")); }));
        QVERIFY(log.Lines.contains(QStringLiteral("COMMAND:> PWD")));
        QCOMPARE(client.CurrentDirectory(), QStringLiteral("/"));
        // The background listing sees the new file, but LastListing keeps the earlier count.
        QCOMPARE(int(client.LastListing().Items.size()), listed);
        // Removed so that later tests see the root as it was.
        QFile::remove(m_server.FilePath(QStringLiteral("appeared later.txt")));
    }

    void lineBreaksInNamesAreRefused()
    {
        TFtpClient client;
        LogRecorder log(client);
        client.ConnectToHost(Named());
        QVERIFY(RunClient(client));
        // The embedded CRLF would let a second DELE reach the server; the client rejects the whole
        // name instead.
        client.Remove(QStringLiteral("a.txt\r\nDELE b.txt"));
        QVERIFY(!RunClient(client));
        QCOMPARE(client.ErrorString(), QStringLiteral("A name sent to the server may not contain a line break"));
        // Nothing with DELE was logged, so nothing was sent.
        QVERIFY(log.Lines.filter(QStringLiteral("DELE")).isEmpty());
        TFtpConnectionSettings s = Named();
        // A line break in the user name is refused in the same way during ConnectToHost.
        s.User += QStringLiteral("\nSITE x");
        client.ConnectToHost(s);
        QVERIFY(!RunClient(client));
        QCOMPARE(client.ErrorString(), QStringLiteral("A name sent to the server may not contain a line break"));
    }

    void silentServerTimesOut()
    {
        // Accepts connections but never writes, so the client waits for a greeting that never
        // comes.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        // Accepted sockets are kept in held and stay open, so the client sees silence rather than
        // a closed connection.
        connect(&silent, &QTcpServer::newConnection, this, [&] { held << silent.nextPendingConnection(); });
        TFtpClient client;
        // Only the middle limit is short; the error text below names 0.3 seconds, so that is the
        // limit that fires.
        client.SetTimeouts({2000, 300, 2000});
        TFtpConnectionSettings s = Named();
        s.Port = silent.serverPort();
        QElapsedTimer timer;
        timer.start();
        client.ConnectToHost(s);
        QVERIFY(!RunClient(client, 5000));
        QVERIFY(timer.elapsed() < 3000);
        // Exactly one connection was made, so the client did not retry after the time-out.
        QCOMPARE(held.size(), 1);
        QCOMPARE(client.ErrorString(), QStringLiteral("The server did not greet within 0.3 seconds"));
        QVERIFY(!client.IsConnected());
    }

    void refusedConnectionIsAnError()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        // Closing the listener leaves a port with nothing behind it, so the connection is refused.
        probe.close();
        TFtpClient client;
        TFtpConnectionSettings s = Named();
        s.Port = port;
        client.ConnectToHost(s);
        QVERIFY(!RunClient(client, 5000));
        QVERIFY2(client.ErrorString().startsWith(QStringLiteral("Cannot connect to 127.0.0.1:%1").arg(port)),
                 qPrintable(client.ErrorString()));
    }

    void commandsWithoutConnectionFail()
    {
        TFtpClient client;
        // No ConnectToHost was queued, so the NOOP fails at once.
        client.Noop();
        QVERIFY(!RunClient(client, 2000));
        QCOMPARE(client.ErrorString(), QStringLiteral("Not connected"));
    }

    void serverDisappearingMidDownloadIsAClearError()
    {
        FtpTestServer slow;
        // A separate server, so that killing it does not affect m_server.
        QVERIFY2(slow.Start(64 * 1024), qPrintable(slow.Error()));
        QVERIFY(TestEnv::writeFile(slow.FilePath(QStringLiteral("large.bin")), Pattern(2 * 1024 * 1024)));
        QTemporaryDir local;
        TFtpClient client;
        client.SetTransferType(TFtpTransferType::ttBinary);
        client.ConnectToHost(MakeFtpConnectionSettings(QStringLiteral("127.0.0.1"), slow.Port(), FtpTestServer::User(),
                                                       FtpTestServer::Password(), true, false, {}));
        client.GetFile(QStringLiteral("large.bin"), local.filePath(QStringLiteral("large.bin")), false);
        QSignalSpy progress(&client, &TFtpClient::TransferProgress);
        // Waiting runs the event loop, which drives the queued commands, so at least one progress
        // signal means the download is under way.
        QVERIFY(progress.wait(5000));
        slow.Kill();
        QVERIFY(!RunClient(client, 5000));
        const QString error = client.ErrorString();
        // Whichever socket notices the loss first decides which of the two messages is reported.
        QVERIFY2(error == QStringLiteral("The connection to the server was lost") || error.startsWith(QStringLiteral("The data connection")),
                 qPrintable(error));
        QVERIFY(!client.IsConnected());
    }

    void abortCancelsARunningTransfer()
    {
        FtpTestServer slow;
        QVERIFY2(slow.Start(32 * 1024), qPrintable(slow.Error()));
        QVERIFY(TestEnv::writeFile(slow.FilePath(QStringLiteral("large.bin")), Pattern(1024 * 1024)));
        TFtpClient client;
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        client.ConnectToHost(MakeFtpConnectionSettings(QStringLiteral("127.0.0.1"), slow.Port(), FtpTestServer::User(),
                                                       FtpTestServer::Password(), true, false, {}));
        client.Get(QStringLiteral("large.bin"), &sink);
        QSignalSpy progress(&client, &TFtpClient::TransferProgress);
        QVERIFY(progress.wait(5000));
        QSignalSpy end(&client, &TFtpClient::TransferEnd);
        // Abort finishes its work before returning: the error, the idle and disconnected state,
        // and the one TransferEnd are all checked without running the event loop.
        client.Abort();
        QCOMPARE(client.ErrorString(), QStringLiteral("Cancelled"));
        QVERIFY(!client.IsBusy());
        QVERIFY(!client.IsConnected());
        QCOMPARE(end.count(), 1);
    }

    void keepAliveSendsACommandAndStopsWhenDisconnected()
    {
        TFtpClient client;
        LogRecorder log(client);
        TFtpKeepAlive keepAlive(&client);
        // A 50 ms interval makes a keep-alive command fire within the 2 s wait.
        keepAlive.SetFixedIntervalMs(50);
        client.ConnectToHost(Named());
        QVERIFY(RunClient(client));
        keepAlive.Start();
        QVERIFY(keepAlive.IsActive());
        QSignalSpy sent(&keepAlive, &TFtpKeepAlive::CommandSent);
        QVERIFY(sent.wait(2000));
        keepAlive.Stop();
        // Runs whatever the keep-alive queued before it was stopped, so that the last logged
        // command can be checked.
        QVERIFY2(RunClient(client), qPrintable(client.ErrorString() + log.Lines.join(QLatin1Char('|'))));
        const QString last = log.Lines.filter(QStringLiteral("COMMAND:> ")).last();
        // The keep-alive may send any one of these four commands.
        QVERIFY2(QStringList({QStringLiteral("COMMAND:> LIST -la"), QStringLiteral("COMMAND:> PWD"),
                              QStringLiteral("COMMAND:> REST 0"), QStringLiteral("COMMAND:> NOOP")})
                     .contains(last),
                 qPrintable(last));
        // With no fixed interval, the interval is expected to lie between 30 and 59 seconds.
        keepAlive.SetFixedIntervalMs(0);
        keepAlive.Start();
        QVERIFY(keepAlive.IsActive());
        QVERIFY(keepAlive.IntervalMs() >= 30000 && keepAlive.IntervalMs() <= 59000);
        client.Quit();
        QVERIFY(RunClient(client));
        // Disconnecting through Quit also deactivates the keep-alive.
        QVERIFY(!keepAlive.IsActive());
    }
};

QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_TFtpClient.moc"
