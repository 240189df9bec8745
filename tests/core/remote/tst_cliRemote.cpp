/*
 * Drives the ambrix-cli "remote" command as separate processes against peers started by
 * START_PEER, and checks both the files on the peer's disk and the CLI's exit code and output. Run
 * builds each process with an isolated HOME and config folder, and passes a password only through
 * AMBRIX_PASSWORD. Access turns a started peer into the URL prefix, password and trust options
 * that the server-facing tests prepend to each command. The exit codes are checked as 0 for
 * success, 1 for a refusal by the server or an untrusted peer, and 2 for bad usage; Run itself
 * reports -1 for a time-out or a crash.
 */
#include "RemotePeers.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray ReadFile(const QString &path)
{
    // A file that can't be opened yields a marker instead of empty bytes, so a QCOMPARE against
    // expected content fails with something readable.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct CliRun
{
    // Stays -1 when the process timed out or did not exit normally, so a test can't mistake either
    // case for a real exit code.
    int Exit = -1;
    QByteArray Out;
    QString Err;
};

} // namespace

// ambrix-cli remote as a user's script runs it: real processes against real servers.
class TestCliRemote : public QObject
{
    Q_OBJECT
private:
    // Serves as HOME and, through its config subfolder, XDG_CONFIG_HOME for every CLI run, so
    // nothing the CLI stores lands in the real user's folders; initTestCase checks that it was
    // created.
    QTemporaryDir m_home;

    CliRun Run(const QStringList &args, const QString &password = QString(), const QString &workDir = QString())
    {
        QProcess p;
        // Starts from the real environment, then removes SSH_AUTH_SOCK so a running SSH agent
        // plays no part in the login. AMBRIX_PASSWORD is set only when a password is given, so an
        // inherited value can't supply one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("SSH_AUTH_SOCK"));
        if (!password.isEmpty())
            env.insert(QStringLiteral("AMBRIX_PASSWORD"), password);
        else
            env.remove(QStringLiteral("AMBRIX_PASSWORD"));
        p.setProcessEnvironment(env);
        // Without a working directory, runs start in the temporary home; a get with no local
        // target writes into this folder.
        p.setWorkingDirectory(workDir.isEmpty() ? m_home.path() : workDir);
        p.start(TestEnv::binary(QStringLiteral("ambrix-cli")), QStringList{QStringLiteral("remote")} + args);
        CliRun r;
        // Each run gets sixty seconds; on time-out the process is killed and reaped before
        // returning, Exit stays -1 and Err marks the time-out.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            r.Err = QStringLiteral("<time-out>");
            return r;
        }
        // A crash reports -1 rather than whatever exitCode happens to hold.
        r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = p.readAllStandardOutput();
        r.Err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The URL prefix, the credentials and the trust options for the peer.
    QStringList Access(const RemotePeer &peer, QString *base, QString *password)
    {
        const TFtpConnectionSettings s = peer.Settings();
        *base = QStringLiteral("%1://%2@127.0.0.1:%3").arg(RemoteProtocolScheme(peer.Protocol), s.User).arg(peer.Port());
        *password = s.Password;
        QStringList options;
        // For a Vsftpd peer, --trust and its fingerprint are the first two entries, which
        // untrustedPeerIsShownNotAccepted relies on. SSH peers also get --identity with the key
        // file from the settings.
        if (peer.Vsftpd)
            options << QStringLiteral("--trust") << FingerprintForDisplay(peer.Vsftpd->Fingerprint()); // with colons
        if (peer.Sshd)
            options << QStringLiteral("--trust") << peer.Sshd->HostKeyFingerprint() << QStringLiteral("--identity") << s.KeyFile;
        return options;
    }

private slots:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void everyCommand_data()
    {
        QTest::addColumn<int>("protocol");
        // One row per protocol, so every command below runs over plain FTP, FTPS and SFTP.
        for (TRemoteProtocol p : {TRemoteProtocol::rpFtp, TRemoteProtocol::rpFtps, TRemoteProtocol::rpSftp})
            QTest::newRow(ProtocolRow(p)) << int(p);
    }

    void everyCommand()
    {
        QFETCH(int, protocol);
        RemotePeer peer;
        START_PEER(peer, TRemoteProtocol(protocol));
        QString base, password;
        const QStringList access = Access(peer, &base, &password);
        const QString url = base + peer.RemotePath(QStringLiteral("site"));
        QTemporaryDir work;

        // The steps build on each other: mkdir makes the folder that put writes into, and ls, get
        // and rm then work on the same index.cgi.
        CliRun r = Run(access + QStringList{QStringLiteral("mkdir"), url}, password);
        QVERIFY2(r.Exit == 0, qPrintable(r.Err));
        QVERIFY(QFileInfo(peer.FilePath(QStringLiteral("site"))).isDir());

        // put keeps the mode of the file it replaces
        const QString target = peer.FilePath(QStringLiteral("site/index.cgi"));
        QVERIFY(TestEnv::writeFile(target, "old"));
        // Mode 0750 on the old file; after put, the checks below expect group execute kept and
        // other-read still absent.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup));
        QByteArray bytes = "#!/usr/bin/perl\nprint \"new\";\n";
        // 300 KiB of padding after the script text makes the upload far larger than the three-byte
        // old file, so a truncated transfer fails the comparison.
        bytes += QByteArray(300 * 1024, 'x');
        QVERIFY(TestEnv::writeFile(work.filePath(QStringLiteral("index.cgi")), bytes));
        r = Run(access + QStringList{QStringLiteral("put"), url + QStringLiteral("/index.cgi"), work.filePath(QStringLiteral("index.cgi"))}, password);
        QVERIFY2(r.Exit == 0, qPrintable(r.Err));
        QCOMPARE(ReadFile(target), bytes);
        QVERIFY(QFileInfo(target).permissions() & QFile::ExeGroup);
        QVERIFY(!(QFileInfo(target).permissions() & QFile::ReadOther));

        r = Run(access + QStringList{QStringLiteral("ls"), url}, password);
        QVERIFY2(r.Exit == 0, qPrintable(r.Err));
        // rwxr-x--- is 0750 as set above, so the listing must show the mode that put kept,
        // followed by the file name.
        QVERIFY2(r.Out.contains("rwxr-x--- ") && r.Out.contains(" index.cgi\n"), r.Out.constData());

        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("down"))));
        // With no local path, get writes the file under its remote name into the working
        // directory, so this run starts in down.
        r = Run(access + QStringList{QStringLiteral("get"), url + QStringLiteral("/index.cgi")}, password, work.filePath(QStringLiteral("down")));
        QVERIFY2(r.Exit == 0, qPrintable(r.Err));
        QCOMPARE(ReadFile(work.filePath(QStringLiteral("down/index.cgi"))), bytes);
        // A local path of - sends the file's bytes to standard output.
        r = Run(access + QStringList{QStringLiteral("get"), url + QStringLiteral("/index.cgi"), QStringLiteral("-")}, password);
        QCOMPARE(r.Out, bytes);

        r = Run(access + QStringList{QStringLiteral("rm"), url + QStringLiteral("/index.cgi")}, password);
        QVERIFY2(r.Exit == 0, qPrintable(r.Err));
        QVERIFY(!QFile::exists(target));

        // The server's refusal: 1, with its message.
        r = Run(access + QStringList{QStringLiteral("rm"), url + QStringLiteral("/index.cgi")}, password);
        QCOMPARE(r.Exit, 1);
        QVERIFY(!r.Err.isEmpty());
        // A failed download must leave no local file behind, not even an empty one.
        r = Run(access + QStringList{QStringLiteral("get"), url + QStringLiteral("/missing.txt"), work.filePath(QStringLiteral("m.txt"))}, password);
        QCOMPARE(r.Exit, 1);
        QVERIFY(!QFile::exists(work.filePath(QStringLiteral("m.txt"))));
    }

    // Without --trust the peer is shown and refused; the fingerprint printed is the one to pass.
    void untrustedPeerIsShownNotAccepted_data()
    {
        QTest::addColumn<int>("protocol");
        for (TRemoteProtocol p : {TRemoteProtocol::rpFtps, TRemoteProtocol::rpSftp})
            QTest::newRow(ProtocolRow(p)) << int(p);
    }

    void untrustedPeerIsShownNotAccepted()
    {
        QFETCH(int, protocol);
        RemotePeer peer;
        START_PEER(peer, TRemoteProtocol(protocol));
        QString base, password;
        QStringList access = Access(peer, &base, &password);
        // For FTPS and SFTP, Access puts --trust and the fingerprint first. Removing that pair
        // leaves only the --identity options for SFTP and nothing at all for FTPS.
        const QString fingerprint = access.at(1);
        access.remove(0, 2);
        const CliRun r = Run(access + QStringList{QStringLiteral("ls"), base + peer.RemotePath(QString())}, password);
        QCOMPARE(r.Exit, 1);
        // The FTPS fingerprint was passed in colon form, but the CLI prints it normalized, so the
        // expected text goes through NormalizeFingerprint; the SSH fingerprint is printed as
        // given.
        const QString expected = peer.Sshd ? fingerprint : NormalizeFingerprint(fingerprint);
        QVERIFY2(r.Err.contains(QStringLiteral("--trust ") + expected), qPrintable(r.Err));
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("cat"), QStringLiteral("ftp://h/x")};
        QTest::newRow("put without a local file") << QStringList{QStringLiteral("put"), QStringLiteral("ftp://h/x")};
        QTest::newRow("unknown scheme") << QStringList{QStringLiteral("ls"), QStringLiteral("http://h/")};
        QTest::newRow("password in the URL") << QStringList{QStringLiteral("ls"), QStringLiteral("ftp://u:pw@h/")};
        QTest::newRow("unknown account") << QStringList{QStringLiteral("--account"), QStringLiteral("nope"), QStringLiteral("ls"), QStringLiteral("ftp://h/")};
        QTest::newRow("missing key file") << QStringList{QStringLiteral("--identity"), QStringLiteral("/nonexistent/key"), QStringLiteral("ls"), QStringLiteral("sftp://h/")};
        QTest::newRow("unreadable local file") << QStringList{QStringLiteral("put"), QStringLiteral("ftp://h/x"), QStringLiteral("/nonexistent/file")};
    }

    // Each row must fail as usage, with exit 2 and a usage line, even rows that name a host. None
    // of them may be reported as a server or connection error (1); the runs are made with no
    // password.
    void badUsage()
    {
        QFETCH(QStringList, args);
        const CliRun r = Run(args);
        QCOMPARE(r.Exit, 2);
        QVERIFY(r.Err.contains(QLatin1String("usage:")));
    }
};

QTEST_GUILESS_MAIN(TestCliRemote)
#include "tst_cliRemote.moc"
