#include "PeerServers.h"

#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <unistd.h>

namespace {

bool RunQuietly(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    // A time-out, a crash and a non-zero exit all count as failure; the message joins the
    // program's standard error with QProcess's own error text.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2%3").arg(program, QString::fromLocal8Bit(p.readAllStandardError()), p.errorString());
        return false;
    }
    return true;
}

// Waits until something accepts connections on the port (the servers print nothing when ready).
bool WaitForPort(quint16 port, QProcess &process, QString *error)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return true;
        }
        // This is checked between probes, so a server that dies at start-up is reported at once
        // with its output instead of after the full 10 s.
        if (process.waitForFinished(50) || process.state() != QProcess::Running) {
            *error = QStringLiteral("the server ended: %1%2").arg(QString::fromLocal8Bit(process.readAllStandardError()),
                                                                 QString::fromLocal8Bit(process.readAllStandardOutput()));
            return false;
        }
    }
    *error = QStringLiteral("the server did not listen on port %1 within 10 s").arg(port);
    return false;
}

// Sends SIGTERM first, and SIGKILL only if the process is still running 3 s later.
void EndProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

void KillProcessTree(qint64 pid)
{
    if (pid <= 0)
        return;
    QList<qint64> tree{pid};
    // Breadth-first: tree grows while it is walked, and each member gets one pass over /proc for
    // processes whose parent it is. For 100 with child 101 and grandchild 102, the list becomes
    // 100, 101, 102. Nothing is signalled until the walk ends.
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 child = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces, so count from its end.
            const QByteArray text = stat.readAll();
            // After ") " the fields are the state and then the parent pid, so index 1 is the
            // parent.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toLongLong() == tree.at(i) && !tree.contains(child))
                tree << child;
        }
    }
    for (const qint64 p : tree)
        ::kill(pid_t(p), SIGKILL);
}

// Port 0 lets the kernel choose; the server closes when it goes out of scope, leaving the number
// for the caller to bind. The result is 0 if listening failed.
quint16 FreeLocalPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// ---- vsftpd ----

VsftpdTestServer::VsftpdTestServer() = default;

VsftpdTestServer::~VsftpdTestServer()
{
    Stop();
}

QString VsftpdTestServer::Missing()
{
    if (!QFile::exists(QStringLiteral("/usr/sbin/vsftpd")))
        return QStringLiteral("vsftpd is not installed");
    // Start writes a PAM service into this folder, so this is checked up front.
    if (!QFileInfo(QStringLiteral("/etc/pam.d")).isWritable())
        return QStringLiteral("vsftpd log-ins need a PAM service, and /etc/pam.d is not writable here");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import cryptography")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("python3-cryptography (for the test certificate) is not installed");
    return QString();
}

bool VsftpdTestServer::Start(const TOptions &o)
{
    const QString dir = m_dir.path();
    QDir(dir).mkpath(QStringLiteral("root"));
    QDir(dir).mkpath(QStringLiteral("empty"));
    if (!RunQuietly(QStringLiteral("/usr/bin/python3"),
                    {TestEnv::sourceDir() + QStringLiteral("/tests/support/make_cert.py"), CertificateFile(),
                     m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("--days-from"), QString::number(o.CertDaysFrom),
                     QStringLiteral("--days-to"), QString::number(o.CertDaysTo)},
                    &m_error))
        return false;
    // pam_permit: vsftpd cannot check a password without the system's user database, and the
    // tests need no particular one; a wrong password is refused by the other servers.
    // Short: vsftpd refuses every log-in when the service name is long.
    static int serial = 0;
    // The process id keeps names apart between test processes running at once, and the counter
    // keeps them apart between servers within one process.
    m_pamService = QStringLiteral("ambrixt%1-%2").arg(::getpid()).arg(++serial);
    if (!TestEnv::writeFile(QStringLiteral("/etc/pam.d/") + m_pamService,
                            "auth required pam_permit.so\naccount required pam_permit.so\nsession required pam_permit.so\n")) {
        m_error = QStringLiteral("cannot write the PAM service");
        return false;
    }
    m_port = FreeLocalPort();
    // Example: port 21234 gives passive ports 41234 to 41284; the modulo keeps the range within
    // 40000 to 60049.
    const int pasv = 40000 + int(m_port % 20000);
    // Each arg call fills the lowest placeholders still open: %1 port, %2 folder, %3 PAM service,
    // %4 and %5 passive range, %6 both time-outs, %7 write access.
    QString conf = QStringLiteral(
                       "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                       "anonymous_enable=NO\nlocal_enable=YES\nwrite_enable=%7\nchmod_enable=YES\nlocal_umask=022\n"
                       "file_open_mode=0644\nlocal_root=%2/root\nchroot_local_user=YES\nallow_writeable_chroot=YES\npam_service_name=%3\nsecure_chroot_dir=%2/empty\n"
                       "seccomp_sandbox=NO\npasv_enable=YES\npasv_min_port=%4\npasv_max_port=%5\n"
                       "utf8_filesystem=YES\nxferlog_enable=NO\nlog_ftp_protocol=YES\nvsftpd_log_file=%2/vsftpd.log\n"
                       "idle_session_timeout=%6\ndata_connection_timeout=%6\n")
                       .arg(m_port).arg(dir, m_pamService).arg(pasv).arg(pasv + 50).arg(o.IdleSeconds)
                       .arg(o.Writable ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (o.MaxRateBytes > 0)
        conf += QStringLiteral("local_max_rate=%1\n").arg(o.MaxRateBytes);
    // With Tls, both log-ins and data must use TLS; RequireReuse decides whether a data connection
    // must resume the control connection's TLS session.
    if (o.Tls)
        conf += QStringLiteral("ssl_enable=YES\nrsa_cert_file=%1\nrsa_private_key_file=%2/key.pem\n"
                               "force_local_logins_ssl=YES\nforce_local_data_ssl=YES\nrequire_ssl_reuse=%3\n"
                               "ssl_tlsv1=YES\nssl_ciphers=HIGH\n")
                    .arg(CertificateFile(), dir, o.RequireReuse ? QStringLiteral("YES") : QStringLiteral("NO"));
    const QString confFile = m_dir.filePath(QStringLiteral("vsftpd.conf"));
    if (!TestEnv::writeFile(confFile, conf.toUtf8())) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    // vsftpd reports configuration errors on descriptor 0: send them where they can be read.
    m_process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec /usr/sbin/vsftpd \"$0\" 0>&2"), confFile});
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    return WaitForPort(m_port, m_process, &m_error);
}

// Ends the server and its sessions by SIGKILL at once; the PAM service file stays until Stop,
// which the destructor calls.
void VsftpdTestServer::Kill()
{
    KillProcessTree(m_process.processId());
    m_process.waitForFinished(3000);
}

void VsftpdTestServer::Stop()
{
    if (m_process.state() != QProcess::NotRunning)
        KillProcessTree(m_process.processId()); // the sessions are processes of their own
    // Waits for the server to exit after its tree is signalled; clearing the name below keeps a
    // second Stop, such as the destructor's, from removing the file again.
    EndProcess(m_process);
    if (!m_pamService.isEmpty())
        QFile::remove(QStringLiteral("/etc/pam.d/") + m_pamService);
    m_pamService.clear();
}

QString VsftpdTestServer::Fingerprint() const
{
    // Returns the lowercase hex SHA-256 of the first certificate's DER bytes, with no separators,
    // or empty when the file holds no certificate.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(CertificateFile());
    if (certs.isEmpty())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(certs.first().toDer(), QCryptographicHash::Sha256).toHex());
}

QString VsftpdTestServer::Log() const
{
    QFile f(m_dir.filePath(QStringLiteral("vsftpd.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ---- sshd ----

SshdTestServer::SshdTestServer() = default;

SshdTestServer::~SshdTestServer()
{
    Stop();
}

QString SshdTestServer::Missing()
{
    if (!QFile::exists(QStringLiteral("/usr/sbin/sshd")))
        return QStringLiteral("OpenSSH's sshd is not installed");
    if (TestEnv::findProgram(QStringLiteral("ssh-keygen")).isEmpty())
        return QStringLiteral("ssh-keygen is not installed");
    return QString();
}

QString SshdTestServer::User() const
{
    // Uses the USER variable, or root when it is unset or empty.
    return QString::fromLocal8Bit(qgetenv("USER")).isEmpty() ? QStringLiteral("root") : QString::fromLocal8Bit(qgetenv("USER"));
}

bool SshdTestServer::Start(bool readOnly)
{
    const QString dir = m_dir.path();
    QDir(dir).mkpath(QStringLiteral("root"));
    QDir().mkpath(QStringLiteral("/run/sshd")); // the privilege separation folder
    const QString keygen = TestEnv::findProgram(QStringLiteral("ssh-keygen"));
    const QString hostKey = m_dir.filePath(QStringLiteral("host_ed25519"));
    // Makes four ed25519 keys: the served host key, a second host key that is never served, a user
    // key with an empty passphrase, and one protected by KeyPassphrase.
    if (!RunQuietly(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                             QStringLiteral("-f"), hostKey}, &m_error)
        || !RunQuietly(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                                QStringLiteral("-f"), m_dir.filePath(QStringLiteral("other_host"))}, &m_error)
        || !RunQuietly(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                                QStringLiteral("-f"), KeyFile()}, &m_error)
        || !RunQuietly(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                                KeyPassphrase(), QStringLiteral("-f"), ProtectedKeyFile()}, &m_error))
        return false;
    QFile a(KeyFile() + QStringLiteral(".pub")), b(ProtectedKeyFile() + QStringLiteral(".pub"));
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("the user keys were not made");
        return false;
    }
    // Both user public keys are authorised, so tests can log in with either.
    TestEnv::writeFile(m_dir.filePath(QStringLiteral("authorized_keys")), a.readAll() + b.readAll());

    QProcess fp;
    fp.start(keygen, {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"), QStringLiteral("-f"), hostKey + QStringLiteral(".pub")});
    fp.waitForFinished(10000);
    // ssh-keygen -l prints bits, fingerprint, comment and type separated by spaces, so the second
    // field is the "SHA256:..." fingerprint.
    m_hostFingerprint = QString::fromLatin1(fp.readAllStandardOutput()).section(QLatin1Char(' '), 1, 1);

    m_port = FreeLocalPort();
    // StrictModes no skips sshd's ownership and permission checks on the key files and folders,
    // root may log in only by key, readOnly appends -R so internal-sftp refuses writes, and
    // MaxStartups 50 allows many unauthenticated connections at once.
    const QString conf = QStringLiteral(
                             "Port %1\nListenAddress 127.0.0.1\nHostKey %2\nAuthorizedKeysFile %3/authorized_keys\n"
                             "StrictModes no\nUsePAM no\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                             "PermitRootLogin prohibit-password\nPidFile %3/sshd.pid\nSubsystem sftp internal-sftp%4\n"
                             "LogLevel VERBOSE\nMaxStartups 50\n")
                             .arg(m_port).arg(hostKey, dir, readOnly ? QStringLiteral(" -R") : QString());
    const QString confFile = m_dir.filePath(QStringLiteral("sshd_config"));
    TestEnv::writeFile(confFile, conf.toUtf8());
    // -D keeps sshd in the foreground so QProcess tracks the listener itself, and -E sends its log
    // to a file in the folder.
    m_process.start(QStringLiteral("/usr/sbin/sshd"),
                    {QStringLiteral("-D"), QStringLiteral("-f"), confFile, QStringLiteral("-E"), m_dir.filePath(QStringLiteral("sshd.log"))});
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    return WaitForPort(m_port, m_process, &m_error);
}

void SshdTestServer::Stop()
{
    if (m_process.state() != QProcess::NotRunning)
        KillProcessTree(m_process.processId()); // the sessions are processes of their own
    m_process.waitForFinished(3000);
}

// Same as Stop without the state check; KillProcessTree ignores the pid 0 that QProcess gives when
// nothing runs.
void SshdTestServer::Kill()
{
    KillProcessTree(m_process.processId());
    m_process.waitForFinished(3000);
}

QString SshdTestServer::HostKeyLine() const
{
    QFile f(m_dir.filePath(QStringLiteral("host_ed25519.pub")));
    f.open(QIODevice::ReadOnly);
    return QStringLiteral("[127.0.0.1]:%1 %2").arg(m_port).arg(QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 1));
}

// Uses the same form with the key sshd never serves, for tests that need a host key mismatch.
QString SshdTestServer::OtherHostKeyLine() const
{
    QFile f(m_dir.filePath(QStringLiteral("other_host.pub")));
    f.open(QIODevice::ReadOnly);
    return QStringLiteral("[127.0.0.1]:%1 %2").arg(m_port).arg(QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 1));
}
