/*
 * Tests the remote file sessions for FTP, FTPS and SFTP against real local peers started for each
 * test. Every command is run and its effect is checked in the peer's own files. Uploads through
 * the file service must keep the target's mode and leave no temporary file. Failures, from wrong
 * credentials and unverified peers to dropped connections and a full disk, must end with a clear
 * message. Session commands return an id and finish asynchronously, and Wait runs the event loop
 * until the CommandFinished signal for that id, so each step starts only after the previous one
 * has ended; the service tests instead wait on the service's callback with QTRY.
 */
#include "RemotePeers.h"
#include "TestEnv.h"

#include "ftp/TFtpPermissions.h"
#include "ftp/TRemoteFileService.h"
#include "ftp/TFtpAccountManager.h"
#include "ftp/TRemoteSession.h"
#include "ftp/TSftpSession.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

// Deterministic bytes that depend on position and salt; the i / 251 term shifts the values every
// 251 bytes, so the pattern does not recur every 256 and a dropped or reordered block changes the
// content.
QByteArray Pattern(int size, char salt)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + salt + i / 251) & 0xFF);
    return data;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as the text <missing>, so a failed comparison shows that instead of an
    // empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs the event loop until command 'id' ends; the error text when it failed, "" when it
// succeeded, "<time-out>" when it did not end.
QString Wait(TRemoteSession &session, int id, int ms = 30000)
{
    bool finished = false;
    bool failed = false;
    QString error;
    // The lambda copies the id and ignores reports for other ids, so a command that finished
    // earlier cannot end this wait.
    const auto c = QObject::connect(&session, &TRemoteSession::CommandFinished, &session,
                                    [&, id](int done, bool err) {
                                        if (done != id)
                                            return;
                                        finished = true;
                                        failed = err;
                                        if (err)
                                            error = session.ErrorString();
                                    });
    const bool ended = QTest::qWaitFor([&] { return finished; }, ms);
    // The lambda captures locals of this call by reference, so it must be disconnected before they
    // go away; a later emission would otherwise write to a dead frame.
    QObject::disconnect(c);
    if (!ended)
        return QStringLiteral("<time-out>");
    // A failure with an empty ErrorString still yields a non-empty text, so callers comparing with
    // an empty string never take it for success.
    return failed ? (error.isEmpty() ? QStringLiteral("<failed without a message>") : error) : QString();
}

// Returns a pointer into the given listing's Items, or nullptr when no item has that name.
const TFtpListItem *Find(const TFtpListing &listing, const QString &name)
{
    for (const TFtpListItem &item : listing.Items)
        if (item.Name == name)
            return &item;
    return nullptr;
}

// Turns the file's permission bits into the decimal spelling of an octal mode, e.g. rwxr-x--x
// gives 400+200+100+40+10+1 = 751, the form Chmod takes.
int ServerMode(const QString &path)
{
    const QFile::Permissions p = QFileInfo(path).permissions();
    int mode = 0;
    const std::pair<QFile::Permission, int> bits[] = {{QFile::ReadOwner, 400}, {QFile::WriteOwner, 200}, {QFile::ExeOwner, 100},
                                                       {QFile::ReadGroup, 40},  {QFile::WriteGroup, 20}, {QFile::ExeGroup, 10},
                                                       {QFile::ReadOther, 4},   {QFile::WriteOther, 2},  {QFile::ExeOther, 1}};
    for (const auto &[bit, weight] : bits)
        if (p & bit)
            mode += weight;
    return mode;
}

} // namespace

class TestRemoteSessions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void everyCommandOnARealServer_data()
    {
        QTest::addColumn<int>("protocol");
        for (TRemoteProtocol p : {TRemoteProtocol::rpFtp, TRemoteProtocol::rpFtps, TRemoteProtocol::rpSftp})
            QTest::newRow(ProtocolRow(p)) << int(p);
    }

    // Log in, make a folder, upload, size, chmod, list (names in UTF-8), rename, download,
    // delete, remove the folder: the server's own files checked at each step.
    void everyCommandOnARealServer()
    {
        QFETCH(int, protocol);
        RemotePeer peer;
        START_PEER(peer, TRemoteProtocol(protocol));
        // The session is created for the row's protocol, so the same steps run against all three
        // peers.
        std::unique_ptr<TRemoteSession> session(CreateRemoteSession(TRemoteProtocol(protocol)));
        // Binary transfer, so the pattern bytes reach the server unchanged.
        session->SetTransferType(TFtpTransferType::ttBinary);
        // ConnectToHost returns the command id that Wait follows; an empty result means success.
        QCOMPARE(Wait(*session, session->ConnectToHost(peer.Settings())), QString());
        QVERIFY(session->IsConnected());

        // RemotePath gives a place as the session addresses it and FilePath the same place on the
        // local disk, so each step can be checked in the server's own files.
        const QString dir = peer.RemotePath(QStringLiteral("site"));
        QCOMPARE(Wait(*session, session->MakeDirectory(dir)), QString());
        QVERIFY(QFileInfo(peer.FilePath(QStringLiteral("site"))).isDir());
        QCOMPARE(Wait(*session, session->Cwd(dir)), QString());
        QCOMPARE(Wait(*session, session->Pwd()), QString());
        // Pwd updates CurrentDirectory, which must equal the folder just entered.
        QCOMPARE(session->CurrentDirectory(), dir);

        // 700 KiB plus 17 bytes: large, and not a round size, so a short or padded upload shows.
        const QByteArray bytes = Pattern(700 * 1024 + 17, 3);
        QCOMPARE(Wait(*session, session->Put(bytes, QStringLiteral("run.cgi"))), QString());
        QCOMPARE(ReadFile(peer.FilePath(QStringLiteral("site/run.cgi"))), bytes);
        QCOMPARE(Wait(*session, session->Size(QStringLiteral("run.cgi"))), QString());
        QCOMPARE(session->LastSize(), qint64(bytes.size()));
        // The mode is given as the decimal spelling of its octal digits; 751 is rwxr-x--x, which
        // ServerMode reads back in the same form.
        QCOMPARE(Wait(*session, session->Chmod(751, QStringLiteral("run.cgi"))), QString());
        QCOMPARE(ServerMode(peer.FilePath(QStringLiteral("site/run.cgi"))), 751);

        const QString unicode = QStringLiteral("Grüße €.txt");
        QCOMPARE(Wait(*session, session->Put("x", unicode)), QString());
        QVERIFY(QFile::exists(peer.FilePath(QStringLiteral("site/") + unicode)));
        QCOMPARE(Wait(*session, session->List()), QString());
        const TFtpListItem *run = Find(session->LastListing(), QStringLiteral("run.cgi"));
        QVERIFY2(run, qPrintable(session->LastListingText()));
        // The listing's permission text must match the mode set above: 7 is rwx, 5 is r-x, 1 is
        // --x.
        QCOMPARE(run->Permissions, QStringLiteral("rwxr-x--x"));
        QCOMPARE(run->Size, qint64(bytes.size()));
        QVERIFY2(Find(session->LastListing(), unicode), qPrintable(session->LastListingText()));
        // ListIfExists on a file gives just that entry; on a missing name it succeeds with an
        // empty listing.
        QCOMPARE(Wait(*session, session->ListIfExists(QStringLiteral("run.cgi"))), QString());
        QCOMPARE(session->LastListing().Items.size(), 1);
        QCOMPARE(ModeNumberFromPermissions(session->LastListing().Items.first().Permissions), 751);
        QCOMPARE(Wait(*session, session->ListIfExists(QStringLiteral("missing"))), QString());
        QVERIFY(session->LastListing().Items.isEmpty());

        // The rename replaces the small file already under that name, so the download below must
        // return run.cgi's bytes.
        QCOMPARE(Wait(*session, session->Rename(QStringLiteral("run.cgi"), unicode)), QString());
        QVERIFY(!QFile::exists(peer.FilePath(QStringLiteral("site/run.cgi"))));
        // Get writes into any QIODevice; an in-memory buffer keeps the download off the disk.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(Wait(*session, session->Get(unicode, &buffer)), QString());
        QCOMPARE(buffer.data(), bytes);

        QCOMPARE(Wait(*session, session->Remove(unicode)), QString());
        QVERIFY(!QFile::exists(peer.FilePath(QStringLiteral("site/") + unicode)));
        // Leave the folder before removing it.
        QCOMPARE(Wait(*session, session->Cdup()), QString());
        QCOMPARE(Wait(*session, session->RemoveDirectory(dir)), QString());
        QVERIFY(!QFileInfo::exists(peer.FilePath(QStringLiteral("site"))));
        // Quit must also drop the connection.
        QCOMPARE(Wait(*session, session->Quit()), QString());
        QVERIFY(!session->IsConnected());
    }

    // The one upload rule on every protocol: the server's bytes are the new ones, the target's
    // mode survives the rename, no temporary file is left, and only then is it reported saved.
    void saveKeepsTheModeAndLeavesNoTemporaryFile_data()
    {
        QTest::addColumn<int>("protocol");
        for (TRemoteProtocol p : {TRemoteProtocol::rpFtp, TRemoteProtocol::rpFtps, TRemoteProtocol::rpSftp})
            QTest::newRow(ProtocolRow(p)) << int(p);
    }

    void saveKeepsTheModeAndLeavesNoTemporaryFile()
    {
        QFETCH(int, protocol);
        RemotePeer peer;
        START_PEER(peer, TRemoteProtocol(protocol));
        const QString target = peer.FilePath(QStringLiteral("form.pl"));
        QVERIFY(TestEnv::writeFile(target, "#!/usr/bin/perl\nprint 1;\n"));
        // The target is set to mode 755 beforehand; the save must not reset it.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        QTemporaryDir user;
        // The account store and known-hosts file live in a temporary folder, so the service reads
        // nothing from the user's own files.
        TFtpAccountManager accounts(user.filePath(QStringLiteral("accounts.dat")));
        TRemoteFileService service(accounts);
        service.SetKnownHostsFile(user.filePath(QStringLiteral("known_hosts")));
        QStringList warnings;
        // Any warning emitted during the save makes the check below fail.
        connect(&service, &TRemoteFileService::Warning, this, [&warnings](int, const QString &text) { warnings << text; });
        const QByteArray bytes = "#!/usr/bin/perl\nprint \"saved\";\n" + Pattern(200 * 1024, 9);
        bool done = false;
        QString error = QStringLiteral("<none>");
        // The checks inside the callback run at the moment success is reported, so the server must
        // already hold the final bytes and mode by then.
        service.UploadWith(peer.Settings(), peer.RemotePath(QStringLiteral("form.pl")), bytes, [&](const TResult<void> &r) {
            done = true;
            error = r.error();
            // Reported only when everything is in place, the mode included.
            QCOMPARE(ServerMode(target), 755);
            QCOMPARE(ReadFile(target), bytes);
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QCOMPARE(error, QString());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        // Hidden files are listed too, so a leftover dot-named temporary file would show; only
        // form.pl may remain.
        QCOMPARE(QDir(peer.Root()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("form.pl")});

        // And back down through the same service.
        done = false;
        QByteArray down;
        service.DownloadWith(peer.Settings(), peer.RemotePath(QStringLiteral("form.pl")), [&](const TResult<QByteArray> &r) {
            done = true;
            // On failure the error text is stored as bytes, so the comparison below shows it.
            down = r.ok() ? r.value() : r.error().toUtf8();
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QCOMPARE(down, bytes);
    }

    // Every fault ends in a clear message, and a peer that could not be verified is shown.
    void faults_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");    // part of ErrorString()
        QTest::addColumn<int>("identity");       // TPeerIdentity::TKind expected
        QTest::addColumn<bool>("trustable");
        // Identity kinds are stored as int to fit the table; rows expecting None skip the identity
        // checks.
        const int none = int(TPeerIdentity::TKind::None);
        const int cert = int(TPeerIdentity::TKind::Certificate);
        const int key = int(TPeerIdentity::TKind::HostKey);
        QTest::newRow("FTP wrong password") << int(TRemoteProtocol::rpFtp) << "password" << "Log-in failed: 530" << none << false;
        QTest::newRow("SFTP wrong password") << int(TRemoteProtocol::rpSftp) << "password" << "refused password" << none << false;
        QTest::newRow("SFTP wrong passphrase") << int(TRemoteProtocol::rpSftp) << "passphrase" << "wrong passphrase" << none << false;
        QTest::newRow("SFTP key without its passphrase") << int(TRemoteProtocol::rpSftp) << "no passphrase" << "needs a passphrase" << none << false;
        // Rows that show a trustable identity go on, at the end of the test, to trust it and log
        // in.
        QTest::newRow("SFTP unknown host key") << int(TRemoteProtocol::rpSftp) << "untrusted" << "is not known" << key << true;
        QTest::newRow("SFTP changed host key") << int(TRemoteProtocol::rpSftp) << "changed key" << "has changed" << key << false;
        QTest::newRow("FTPS self-signed certificate") << int(TRemoteProtocol::rpFtps) << "untrusted" << "certificate was not accepted" << cert << true;
        QTest::newRow("FTPS expired certificate") << int(TRemoteProtocol::rpFtps) << "expired" << "expired" << cert << true;
        QTest::newRow("FTPS another certificate trusted") << int(TRemoteProtocol::rpFtps) << "other trusted" << "not the certificate trusted" << cert << true;
        QTest::newRow("FTPS AUTH TLS refused") << int(TRemoteProtocol::rpFtps) << "no tls" << "password was not sent" << none << false;
        for (TRemoteProtocol p : {TRemoteProtocol::rpFtp, TRemoteProtocol::rpFtps, TRemoteProtocol::rpSftp}) {
            // Three rows per protocol; an empty message accepts any non-empty error.
            QTest::addRow("%s line break in a name", ProtocolRow(p)) << int(p) << "line break" << "line break" << none << false;
            QTest::addRow("%s silent server", ProtocolRow(p)) << int(p) << "silent" << "" << none << false;
            QTest::addRow("%s missing file", ProtocolRow(p)) << int(p) << "missing" << "" << none << false;
        }
    }

    void faults()
    {
        QFETCH(int, protocol);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(int, identity);
        QFETCH(bool, trustable);
        QTemporaryDir user;
        std::unique_ptr<TRemoteSession> session(CreateRemoteSession(TRemoteProtocol(protocol)));
        // Only the SFTP session gets a known-hosts file, placed in the temporary folder.
        if (auto *sftp = qobject_cast<TSftpSession *>(session.get()))
            sftp->SetKnownHostsFile(user.filePath(QStringLiteral("known_hosts")));

        if (fault == QLatin1String("silent")) {
            // Accepts the connection and never says a word.
            QTcpServer silent;
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            // Time-outs of 2000 ms keep the silent case well under the 15 s limit checked below.
            session->SetTimeouts({2000, 2000, 2000});
            TFtpConnectionSettings s;
            s.Protocol = TRemoteProtocol(protocol);
            s.Host = QStringLiteral("127.0.0.1");
            s.Port = silent.serverPort();
            s.User = QStringLiteral("u");
            s.Password = QStringLiteral("p");
            QElapsedTimer timer;
            timer.start();
            const QString error = Wait(*session, session->ConnectToHost(s));
            // Any of the three time-out wordings is accepted.
            QVERIFY2(error.contains(QLatin1String("within")) || error.contains(QLatin1String("imeout"))
                         || error.contains(QLatin1String("timed out")),
                     qPrintable(error));
            QVERIFY(timer.elapsed() < 15000);
            QVERIFY(!session->IsConnected());
            return;
        }

        VsftpdTestServer::TOptions tls;
        // The FTPS peer uses TLS except in the row that tests a refused AUTH TLS.
        tls.Tls = fault != QLatin1String("no tls");
        if (fault == QLatin1String("expired")) {
            // The certificate is valid from 30 days ago until yesterday, so it has already
            // expired.
            tls.CertDaysFrom = -30;
            tls.CertDaysTo = -1;
        }
        RemotePeer peer;
        START_PEER(peer, TRemoteProtocol(protocol), tls);
        TFtpConnectionSettings s = peer.Settings();
        // Each branch spoils one part of the peer's otherwise working settings.
        if (fault == QLatin1String("password")) {
            s.Password = QStringLiteral("wrong");
            s.Auth = TSftpAuth::saPassword;
        } else if (fault == QLatin1String("passphrase")) {
            s.KeyFile = peer.Sshd->ProtectedKeyFile();
            s.Passphrase = QStringLiteral("not it");
        } else if (fault == QLatin1String("no passphrase")) {
            s.KeyFile = peer.Sshd->ProtectedKeyFile();
        } else if (fault == QLatin1String("untrusted") || fault == QLatin1String("expired")) {
            // With no trusted fingerprint, the peer's certificate cannot be accepted without being
            // shown.
            s.TrustedFingerprint.clear();
        } else if (fault == QLatin1String("other trusted")) {
            // A fingerprint that matches no real certificate.
            s.TrustedFingerprint = QStringLiteral("00:11:22");
        } else if (fault == QLatin1String("changed key")) {
            s.TrustedFingerprint.clear();
            // A known_hosts entry with another key for this host makes the real key look changed.
            QVERIFY(TestEnv::writeFile(user.filePath(QStringLiteral("known_hosts")), peer.Sshd->OtherHostKeyLine().toUtf8() + '\n'));
        }

        if (fault == QLatin1String("line break") || fault == QLatin1String("missing")) {
            QCOMPARE(Wait(*session, session->ConnectToHost(s)), QString());
            // The name carries a CR LF and a delete command for b; b must still hold its content
            // afterwards, showing the name was never sent as two commands.
            const QString name = fault == QLatin1String("missing") ? QStringLiteral("missing.txt") : QStringLiteral("a\r\nDELE b");
            QVERIFY(TestEnv::writeFile(peer.FilePath(QStringLiteral("b")), "keep"));
            const QString error = fault == QLatin1String("missing") ? Wait(*session, session->Remove(peer.RemotePath(name)))
                                                                     : Wait(*session, session->Put("x", name));
            QVERIFY2(!error.isEmpty() && (message.isEmpty() || error.contains(message)), qPrintable(error));
            QCOMPARE(ReadFile(peer.FilePath(QStringLiteral("b"))), QByteArray("keep"));
            QVERIFY(session->IsConnected());
            // For the missing file, the failure must be marked as the server refusing.
            if (fault == QLatin1String("missing"))
                QVERIFY(session->LastFailureWasRefusal());
            // The session goes on after a refusal.
            QCOMPARE(Wait(*session, session->Pwd()), QString());
            return;
        }

        const QString error = Wait(*session, session->ConnectToHost(s));
        // Case-insensitive, so any capitalisation of the expected words matches.
        QVERIFY2(error.contains(message, Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(!session->IsConnected());
        const TPeerIdentity peerId = session->PeerIdentity();
        QCOMPARE(int(peerId.Kind), identity);
        // Rows with no identity end here: there is nothing to trust.
        if (identity == int(TPeerIdentity::TKind::None))
            return;
        QCOMPARE(peerId.Trustable, trustable);
        QVERIFY(!peerId.Describe().isEmpty());
        if (peerId.Kind == TPeerIdentity::TKind::HostKey) {
            // The fingerprint shown must be the peer's real one, so the user compares the right
            // value.
            QCOMPARE(peerId.Fingerprint, peer.Sshd->HostKeyFingerprint());
        } else {
            QCOMPARE(peerId.Fingerprint, peer.Vsftpd->Fingerprint());
            QVERIFY(peerId.Subject.contains(QLatin1String("127.0.0.1")));
            QVERIFY(peerId.NotAfter.isValid());
        }
        if (!trustable)
            return;
        // Trusting what was shown lets the log-in through; for SFTP the key is remembered.
        s.TrustedFingerprint = peerId.Fingerprint;
        QCOMPARE(Wait(*session, session->ConnectToHost(s)), QString());
        QCOMPARE(Wait(*session, session->List()), QString());
        // The second connect gives no fingerprint, so it can succeed only if the key trusted
        // before was written to known_hosts.
        if (peerId.Kind == TPeerIdentity::TKind::HostKey) {
            QCOMPARE(Wait(*session, session->Quit()), QString());
            s.TrustedFingerprint.clear();
            QCOMPARE(Wait(*session, session->ConnectToHost(s)), QString());
        }
    }

    // Saving into a server that refuses or goes away: a clear message, the target as it was, and
    // no temporary file left behind where the connection still allowed its removal.
    void uploadFaults_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        for (TRemoteProtocol p : {TRemoteProtocol::rpFtp, TRemoteProtocol::rpFtps, TRemoteProtocol::rpSftp}) {
            QTest::addRow("%s connection dropped mid-upload", ProtocolRow(p)) << int(p) << "drop" << "";
            // The refusal wording differs: FTP answers with reply code 550, SFTP with a
            // permission-denied status.
            QTest::addRow("%s permission denied", ProtocolRow(p))
                << int(p) << "read-only" << (p == TRemoteProtocol::rpSftp ? "permission denied" : "550");
        }
        // Only the FTP peer takes the disk-full argument; 552 is FTP's storage-exceeded reply.
        QTest::newRow("FTP disk full") << int(TRemoteProtocol::rpFtp) << "disk full" << "552";
    }

    void uploadFaults()
    {
        QFETCH(int, protocol);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const bool drop = fault == QLatin1String("drop");
        RemotePeer peer;
        VsftpdTestServer::TOptions tls;
        if (drop) {
            // In the drop rows transfers are limited to 256 KiB per second, so the upload is still
            // running when the peer is killed.
            peer.FtpThrottle = 256 * 1024;
            tls.MaxRateBytes = 256 * 1024;
        }
        if (fault == QLatin1String("read-only")) {
            // The TLS peer is made unwritable and the SFTP peer read-only; the plain FTP peer is
            // covered by logging in as anonymous below.
            tls.Writable = false;
            peer.SftpReadOnly = true;
        }
        if (fault == QLatin1String("disk full"))
            peer.FtpArguments << QStringLiteral("--disk-full");
        START_PEER(peer, TRemoteProtocol(protocol), tls);
        const QByteArray old = "#!/usr/bin/perl\nprint 'old';\n";
        QVERIFY(TestEnv::writeFile(peer.FilePath(QStringLiteral("page.pl")), old));
        TFtpConnectionSettings s = peer.Settings();
        if (fault == QLatin1String("read-only") && peer.Ftp) {
            s.User = QStringLiteral("anonymous"); // pyftpdlib's anonymous user may only read
            s.Password = QStringLiteral("guest@");
        }
        QTemporaryDir user;
        TFtpAccountManager accounts(user.filePath(QStringLiteral("accounts.dat")));
        TRemoteFileService service(accounts);
        // Time-outs of 5000 ms let a dead server end the save well within the 60 s wait below.
        service.SetTimeouts({5000, 5000, 5000});
        bool killed = false;
        if (drop)
            connect(&service, &TRemoteFileService::Progress, this, [&](int, const QString &text, qint64 done, qint64) {
                if (!killed && text.startsWith(QLatin1String("Uploading")) && done > 0) {
                    killed = true;
                    peer.Kill();
                }
            });
        bool done = false;
        QString error;
        // Large enough that the server is gone long before the end.
        const QByteArray bytes = Pattern(drop ? 48 * 1024 * 1024 : 4096, 5);
        service.UploadWith(s, peer.RemotePath(QStringLiteral("page.pl")), bytes, [&](const TResult<void> &r) {
            done = true;
            error = r.ok() ? QStringLiteral("<saved>") : r.error();
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        QVERIFY2(error != QLatin1String("<saved>") && (message.isEmpty() || error.contains(message, Qt::CaseInsensitive)),
                 qPrintable(error));
        // The message must name the file that failed.
        QVERIFY(error.contains(QLatin1String("page.pl")));
        // Whatever the fault, the target keeps its old content.
        QCOMPARE(ReadFile(peer.FilePath(QStringLiteral("page.pl"))), old);
        // After a drop the temporary file may be beyond reach, so only the other faults require
        // page.pl to be the only file left.
        if (!drop)
            QCOMPARE(QDir(peer.Root()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.pl")});
    }

    // Closing a window while its SFTP session still waits for a silent server must not hang the
    // window: libssh's connect cannot be interrupted, so the session leaves its thread behind.
    void closingAConnectingSftpSessionDoesNotWait()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // A raw new, because the test times the delete itself.
        auto *session = new TSftpSession;
        // The delete must return in under 1 s, well before the 3000 ms time-outs would end the
        // connect.
        session->SetTimeouts({3000, 3000, 3000});
        bool started = false;
        connect(session, &TRemoteSession::CommandStarted, this, [&started] { started = true; });
        TFtpConnectionSettings s;
        s.Protocol = TRemoteProtocol::rpSftp;
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = silent.serverPort();
        session->ConnectToHost(s);
        QTRY_VERIFY(started);
        // The silent server has a pending connection only once the worker's connect has reached
        // it, so the delete happens while that connect is blocked.
        QTRY_VERIFY(silent.hasPendingConnections()); // the worker is inside its connect
        QElapsedTimer timer;
        timer.start();
        delete session;
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    void authTlsRefusedNeverSendsThePassword()
    {
        VsftpdTestServer::TOptions plain;
        // The server offers no TLS, so AUTH TLS is refused.
        plain.Tls = false;
        RemotePeer peer;
        START_PEER(peer, TRemoteProtocol::rpFtps, plain);
        std::unique_ptr<TRemoteSession> session(CreateRemoteSession(TRemoteProtocol::rpFtps));
        QStringList log;
        connect(session.get(), &TRemoteSession::LogLine, this, [&log](const QString &line) { log << line; });
        // Connecting must fail.
        QVERIFY(!Wait(*session, session->ConnectToHost(peer.Settings())).isEmpty());
        // The client did ask for TLS, as its log shows.
        QVERIFY(log.filter(QStringLiteral("AUTH TLS")).size() > 0);
        // Neither USER nor PASS may appear among the commands the client logged as sent.
        QVERIFY2(log.filter(QStringLiteral("COMMAND:> PASS")).isEmpty() && log.filter(QStringLiteral("COMMAND:> USER")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        // The FTPS peer's own log is checked too, so a password that reached the server outside
        // the client's log would still be caught.
        QVERIFY(!peer.Vsftpd->Log().contains(QLatin1String("FTP command: Client \"127.0.0.1\", \"PASS")));
    }
};

QTEST_GUILESS_MAIN(TestRemoteSessions)
#include "tst_RemoteSessions.moc"
