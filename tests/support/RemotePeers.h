#pragma once

// One fixture for the three protocols: starts the matching real server and gives the settings
// that reach it, so that the session and command-line tests run the same cases on each.

#include "FtpTestServer.h"
#include "PeerServers.h"

#include "ftp/TFtpTypes.h"

#include <QTest>

#include <memory>

struct RemotePeer
{
    TRemoteProtocol Protocol = TRemoteProtocol::rpFtp;
    std::unique_ptr<FtpTestServer> Ftp;
    std::unique_ptr<VsftpdTestServer> Vsftpd;
    std::unique_ptr<SshdTestServer> Sshd;
    // Set before Start: pyftpdlib's extra arguments and bytes per second, sshd's read-only SFTP.
    QStringList FtpArguments;
    int FtpThrottle = 0;
    bool SftpReadOnly = false;

    // Empty when started; else why not (Skip true: a program is missing).
    QString Start(TRemoteProtocol protocol, bool *skip, const VsftpdTestServer::TOptions &tls = {})
    {
        Protocol = protocol;
        *skip = false;
        switch (protocol) {
        case TRemoteProtocol::rpFtp:
            Ftp = std::make_unique<FtpTestServer>();
            Ftp->SetExtraArguments(FtpArguments);
            return Ftp->Start(FtpThrottle) ? QString() : Ftp->Error();
        case TRemoteProtocol::rpFtps: {
            const QString missing = VsftpdTestServer::Missing();
            if (!missing.isEmpty()) {
                *skip = true;
                return missing;
            }
            Vsftpd = std::make_unique<VsftpdTestServer>();
            return Vsftpd->Start(tls) ? QString() : Vsftpd->Error();
        }
        case TRemoteProtocol::rpSftp: {
            const QString missing = SshdTestServer::Missing();
            if (!missing.isEmpty()) {
                *skip = true;
                return missing;
            }
            Sshd = std::make_unique<SshdTestServer>();
            return Sshd->Start(SftpReadOnly) ? QString() : Sshd->Error();
        }
        }
        return QStringLiteral("unknown protocol");
    }

    QString Root() const
    {
        return Ftp ? Ftp->Root() : Vsftpd ? Vsftpd->Root() : Sshd->Root();
    }
    QString FilePath(const QString &name) const { return Root() + QLatin1Char('/') + name; }
    // The server goes away without a word, its open connections with it.
    void Kill()
    {
        if (Ftp)
            Ftp->Kill();
        else if (Vsftpd)
            Vsftpd->Kill();
        else
            Sshd->Kill();
    }
    quint16 Port() const { return Ftp ? Ftp->Port() : Vsftpd ? Vsftpd->Port() : Sshd->Port(); }

    // Settings that log in; FTP with TLS trusts the test's self-signed certificate, SFTP uses
    // the key file. The FTP servers show their folder as "/"; SFTP shows the real path.
    TFtpConnectionSettings Settings() const
    {
        TFtpConnectionSettings s;
        s.Protocol = Protocol;
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = Port();
        if (Ftp) {
            s.User = FtpTestServer::User();
            s.Password = FtpTestServer::Password();
        } else if (Vsftpd) {
            s.User = VsftpdTestServer::User();
            s.Password = VsftpdTestServer::Password();
            s.TrustedFingerprint = Vsftpd->Fingerprint();
        } else {
            s.User = Sshd->User();
            s.Auth = TSftpAuth::saKeyFile;
            s.KeyFile = Sshd->KeyFile();
            s.TrustedFingerprint = Sshd->HostKeyFingerprint();
        }
        return s;
    }
    // A path on the server for a name in the server's root folder.
    QString RemotePath(const QString &name) const
    {
        return Sshd ? Root() + QLatin1Char('/') + name : QLatin1Char('/') + name;
    }
};

inline const char *ProtocolRow(TRemoteProtocol p)
{
    return p == TRemoteProtocol::rpFtp ? "FTP" : p == TRemoteProtocol::rpFtps ? "FTP with TLS" : "SFTP";
}

#define START_PEER(peer, protocol, ...)                                                   \
    do {                                                                                  \
        bool skip_ = false;                                                               \
        const QString why_ = (peer).Start(protocol, &skip_ __VA_OPT__(, ) __VA_ARGS__);   \
        if (skip_)                                                                        \
            QSKIP(qPrintable(why_));                                                      \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                       \
    } while (false)
