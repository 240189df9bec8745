#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs tests/support/ftp_server.py (pyftpdlib under /usr/bin/python3) on 127.0.0.1 with a
// fresh home folder. User "tester", password "secret", every permission; anonymous read-only.
class FtpTestServer
{
public:
    FtpTestServer();
    ~FtpTestServer();

    // Starts the server; false (with Error()) when it did not report its port within 10 s.
    bool Start(int throttleBytesPerSecond = 0);
    // Arguments added to the next Start, e.g. "--dot-entries" (list "." and ".." in every folder).
    void SetExtraArguments(const QStringList &arguments) { m_extraArguments = arguments; }
    void Kill();                   // SIGKILL: the server disappears without a word
    quint16 Port() const { return m_port; }
    QString Root() const { return m_root.path(); }
    QString FilePath(const QString &name) const { return m_root.filePath(name); }
    QString Error() const { return m_error; }
    // "LOGIN <user> <password>" lines printed so far.
    QStringList Logins();

    static QString User() { return QStringLiteral("tester"); }
    static QString Password() { return QStringLiteral("secret"); }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QStringList m_extraArguments;
    QByteArray m_output;
};
