/*
 * Qt test that drives the FTP explorer window against local peers, first FTP with TLS or SFTP and
 * then plain FTP, and checks that connect, folder creation and delete reach the peer's files on
 * disk and show in the browser rows. AddAccount stores an account built from a started peer's
 * settings. Each command starts through an Exec method, and the test blocks in WaitFor until
 * CommandEnded reports that command's name. The test prompter's callbacks answer the dialogs the
 * commands raise, and cleanup clears them after each test function. initTestCase runs once before
 * the tests to isolate user config and set up folders.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "RemotePeers.h"
#include "TestEnv.h"

#include "Remote/tvFtpBrowserFrame.h"
#include "Remote/tvFtpExplorerForm.h"
#include "Widgets/IPrompter.h"
#include "ftp/TFtpAccountManager.h"
#include "ftp/TFtpTransferLog.h"
#include "ftp/TSftpSession.h"
#include "util/tvPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// The FTP explorer on FTP with TLS and SFTP accounts: the same window, the same commands, the
// session chosen by the account's protocol.
class TestRemoteExplorerProtocols : public QObject
{
    Q_OBJECT

    TTestPrompter m_prompter;

    // Copies the peer's connection settings into a new account with a fresh GUID and its remote
    // directory taken from RemotePath with an empty name. Returns a null QUuid when WriteAccount
    // fails, which callers can verify.
    QUuid AddAccount(const RemotePeer &peer, const QString &name)
    {
        const TFtpConnectionSettings s = peer.Settings();
        TFtpAccount a;
        a.Guid = QUuid::createUuid();
        a.Name = name;
        a.Protocol = peer.Protocol;
        a.Host = s.Host;
        a.Port = s.Port;
        a.User = s.User;
        a.Pass = s.Password;
        a.Auth = s.Auth;
        a.KeyFile = s.KeyFile;
        a.Rdir = peer.RemotePath(QString());
        // The TLS peer's fingerprint is stored as the trusted certificate, as for a certificate
        // the user accepted before.
        if (peer.Vsftpd)
            a.TrustedCertificate = s.TrustedFingerprint;
        if (peer.Sshd) // the host key as if the user had accepted it before
            TestEnv::writeFile(TSftpSession::DefaultKnownHostsFile(), peer.Sshd->HostKeyLine().toUtf8() + '\n');
        if (!GetFtpAccountManager().WriteAccount(a))
            return QUuid();
        return a.Guid;
    }

    // Column 0 text of each browser item, sorted so comparisons do not depend on listing order.
    static QStringList Rows(TFtpExplorerForm &explorer)
    {
        QStringList names;
        for (QTreeWidgetItem *item : explorer.FtpBrowser->Items())
            names << item->text(0);
        names.sort();
        return names;
    }

    // Returns whether a CommandEnded for this command name arrived within 30 s. *ok is written
    // only on that match, so on timeout it keeps the caller's value.
    static bool WaitFor(TFtpExplorerForm &explorer, const QString &command, bool *ok)
    {
        bool ended = false;
        const auto c = connect(&explorer, &TFtpExplorerForm::CommandEnded, &explorer,
                               [&](const QString &done, bool success) {
                                   if (done == command) {
                                       ended = true;
                                       *ok = success;
                                   }
                               });
        // qWaitFor runs the event loop while polling, which lets the explorer's asynchronous work
        // proceed and emit the signal.
        const bool finished = QTest::qWaitFor([&] { return ended; }, 30000);
        // The lambda captures locals by reference, so the connection must not outlive this call.
        disconnect(c);
        return finished;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        TestServices::Get();
    }

    void cleanup()
    {
        // Reset so a later test's prompts are not answered by this test's lambdas.
        m_prompter.OnText = {};
        m_prompter.OnMessage = {};
    }

    void browseMakeAndDelete_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::newRow("FTP with TLS") << int(TRemoteProtocol::rpFtps);
        QTest::newRow("SFTP") << int(TRemoteProtocol::rpSftp);
    }

    // Connect, list, make a folder and delete a file through the explorer's own commands; then
    // the same window connects to a plain FTP account.
    void browseMakeAndDelete()
    {
        QFETCH(int, protocol);
        RemotePeer peer;
        START_PEER(peer, TRemoteProtocol(protocol));
        QVERIFY(TestEnv::writeFile(peer.FilePath(QStringLiteral("index.pl")), "print 1;\n"));
        QVERIFY(QDir(peer.Root()).mkdir(QStringLiteral("cgi-bin")));
        const QUuid account = AddAccount(peer, QStringLiteral("Remote %1").arg(protocol));
        QVERIFY(!account.isNull());

        TFtpExplorerForm explorer(TestServices::Get().RemoteFiles());
        explorer.show();
        explorer.SelectAccount(account);
        bool ok = false;
        explorer.ExecConnectFTP();
        QVERIFY(WaitFor(explorer, QStringLiteral("connect"), &ok));
        // On failure the message is the browser log, one line per entry.
        QVERIFY2(ok && explorer.IsConnected(), qPrintable(explorer.FtpBrowser->Log().Lines().join(QLatin1Char('\n'))));
        QCOMPARE(Rows(explorer), (QStringList{QStringLiteral("cgi-bin"), QStringLiteral("index.pl")}));
        QVERIFY(explorer.windowTitle().startsWith(RemoteProtocolScheme(TRemoteProtocol(protocol)) + QStringLiteral("://")));

        // Answers the folder-name prompt raised by MKD with "images" and accepts it.
        m_prompter.OnText = [](const QString &, const QString &, QString &value) {
            value = QStringLiteral("images");
            return true;
        };
        explorer.ExecMKD();
        QVERIFY(WaitFor(explorer, QStringLiteral("mkd"), &ok));
        QVERIFY(ok);
        QVERIFY(QFileInfo(peer.FilePath(QStringLiteral("images"))).isDir());
        QVERIFY(Rows(explorer).contains(QStringLiteral("images")));

        // Answers Yes to every message, including the delete confirmation.
        m_prompter.OnMessage = [](TMessageKind, const QString &, const QString &, bool) { return TMessageAnswer::Yes; };
        // Only index.pl must be selected, so the delete touches just that file.
        explorer.FtpBrowser->RemoteView->clearSelection();
        explorer.FtpBrowser->FindItem(QStringLiteral("index.pl"))->setSelected(true);
        explorer.ExecDelete();
        QVERIFY(WaitFor(explorer, QStringLiteral("delete"), &ok));
        QVERIFY(!QFile::exists(peer.FilePath(QStringLiteral("index.pl"))));
        QCOMPARE(Rows(explorer), (QStringList{QStringLiteral("cgi-bin"), QStringLiteral("images")}));

        // Disconnect, then a plain FTP account in the same window.
        explorer.ExecConnectFTP();
        // Polls until the disconnect takes effect.
        QTRY_VERIFY(!explorer.IsConnected());
        RemotePeer plain;
        START_PEER(plain, TRemoteProtocol::rpFtp);
        QVERIFY(TestEnv::writeFile(plain.FilePath(QStringLiteral("plain.txt")), "x"));
        explorer.SelectAccount(AddAccount(plain, QStringLiteral("Plain %1").arg(protocol)));
        explorer.ExecConnectFTP();
        QVERIFY(WaitFor(explorer, QStringLiteral("connect"), &ok));
        QVERIFY(ok);
        // Only the plain peer's file is listed, none of the first peer's rows.
        QCOMPARE(Rows(explorer), QStringList{QStringLiteral("plain.txt")});
    }
};

QTEST_MAIN(TestRemoteExplorerProtocols)
#include "tst_remoteExplorerProtocols.moc"
