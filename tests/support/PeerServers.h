#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Real servers for the remote-protocol tests, each started by the test on 127.0.0.1 on a free
// high port in a temporary folder of its own and ended with the object. Start() fails with
// Error(); Missing() names the program when it is not installed (the only reason to skip).

// vsftpd with explicit TLS required for log-ins and data, data connections required to resume
// the control connection's TLS session, and a self-signed certificate made for the run. vsftpd
// authenticates local users through PAM only, so the run gets a PAM service of its own that
// lets "root" in (the tests run as root); the service file is removed again at the end.
class VsftpdTestServer
{
public:
    struct TOptions
    {
        bool Tls = true;              // false: AUTH TLS is refused
        bool RequireReuse = true;     // require_ssl_reuse
        int CertDaysFrom = -1;        // validity of the certificate, in days from now
        int CertDaysTo = 30;
        int MaxRateBytes = 0;         // local_max_rate, 0 = unlimited
        int IdleSeconds = 300;        // idle_session_timeout
        bool Writable = true;         // false: every upload is refused (550 Permission denied)
    };
    VsftpdTestServer();
    ~VsftpdTestServer();

    static QString Missing();        // empty when vsftpd, /etc/pam.d and python's cryptography exist
    bool Start(const TOptions &options);
    bool Start() { return Start(TOptions()); }
    void Stop();
    void Kill(); // SIGKILL to the server and its sessions: connections drop without a word
    quint16 Port() const { return m_port; }
    QString Root() const { return m_dir.filePath(QStringLiteral("root")); }
    QString FilePath(const QString &name) const { return Root() + QLatin1Char('/') + name; }
    QString CertificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString Fingerprint() const;     // SHA-256 of the certificate's DER, lower-case hex
    QString Error() const { return m_error; }
    QString Log() const;             // the protocol log
    static QString User() { return QStringLiteral("root"); }
    static QString Password() { return QStringLiteral("secret"); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_pamService;
    quint16 m_port = 0;
    QString m_error;
};

// OpenSSH's sshd with its own configuration and host key, key log-in only for the user running
// the tests (a key made for the run, AuthorizedKeysFile in the temporary folder), and the
// internal SFTP server. The user's key is written twice: without a passphrase and with
// KeyPassphrase().
class SshdTestServer
{
public:
    SshdTestServer();
    ~SshdTestServer();

    static QString Missing();
    bool Start(bool readOnly = false);            // readOnly: the SFTP server refuses every write
    void Stop();
    void Kill();                                 // SIGKILL to the server and its sessions
    quint16 Port() const { return m_port; }
    QString Root() const { return m_dir.filePath(QStringLiteral("root")); }
    QString FilePath(const QString &name) const { return Root() + QLatin1Char('/') + name; }
    QString KeyFile() const { return m_dir.filePath(QStringLiteral("id_user")); }
    QString ProtectedKeyFile() const { return m_dir.filePath(QStringLiteral("id_user_protected")); }
    static QString KeyPassphrase() { return QStringLiteral("correct horse"); }
    QString HostKeyFingerprint() const { return m_hostFingerprint; } // "SHA256:..."
    QString HostKeyLine() const;                 // "[127.0.0.1]:port ssh-ed25519 AAAA..." for a known_hosts file
    QString OtherHostKeyLine() const;            // the same host with a different key
    QString User() const;                        // the user running the tests
    QString Error() const { return m_error; }
    // Folder for scratch files beside the server's.
    QString ScratchPath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QString m_hostFingerprint;
};

// SIGKILL to the process and every process below it (found through /proc by parent id).
void KillProcessTree(qint64 pid);

// A free TCP port on 127.0.0.1 (nothing listens there right after the call).
quint16 FreeLocalPort();
