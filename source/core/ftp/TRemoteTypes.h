#pragma once

// The vocabulary shared by the account store, the remote sessions and their callers: which
// protocol an account speaks, how an SFTP account proves who it is, and what a caller is shown
// when the server's identity could not be verified.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

enum class TRemoteProtocol {
    rpFtp = 0,  // plain FTP: everything, the password too, crosses the network in the clear
    rpFtps = 1, // FTP with explicit TLS: AUTH TLS, PBSZ 0, PROT P; data connections in TLS
    rpSftp = 2, // SSH file transfer
};

enum class TSftpAuth {
    saPassword = 0,
    saKeyFile = 1, // a private key file, with its passphrase when it has one
    saAgent = 2,   // the user's ssh-agent (SSH_AUTH_SOCK)
};

// The name the account dialog shows: "FTP", "FTP with TLS", "SFTP".
QString RemoteProtocolName(TRemoteProtocol protocol);
// 21, 21, 22.
int DefaultRemotePort(TRemoteProtocol protocol);
// URL schemes: "ftp", "ftps" (explicit TLS), "sftp".
QString RemoteProtocolScheme(TRemoteProtocol protocol);
std::optional<TRemoteProtocol> RemoteProtocolFromScheme(const QString &scheme);

// The form accounts.dat stores ("FTP", "FTPS", "SFTP"); anything else, a missing key included,
// reads as FTP so that accounts written before there was a choice load as they were.
QString RemoteProtocolKey(TRemoteProtocol protocol);
TRemoteProtocol RemoteProtocolFromKey(const QString &key);
QString SftpAuthKey(TSftpAuth auth);        // "password", "key", "agent"
TSftpAuth SftpAuthFromKey(const QString &key); // unknown: password

// A fingerprint as the user may type or paste it, reduced to the form the sessions compare:
// a host key fingerprint keeps OpenSSH's "SHA256:" + unpadded base64 (case matters there);
// a certificate fingerprint becomes lower-case hex without colons or spaces. Empty stays empty.
QString NormalizeFingerprint(const QString &fingerprint);
// Hex as people read it: upper case, pairs separated by colons.
QString FingerprintForDisplay(const QString &normalizedHex);

// What the server showed of itself when it could not be verified: a TLS certificate (chain or
// host name did not check out against the system's CA store) or an SSH host key (unknown, or
// different from the one remembered). The connection has failed; the caller shows this and,
// when Trustable, may connect again with Fingerprint as the account's trusted fingerprint.
struct TPeerIdentity
{
    enum class TKind { None, Certificate, HostKey };
    TKind Kind = TKind::None;
    QString Host;             // as the user named it
    int Port = 0;
    // Certificate
    QString Subject;          // "CN=..., O=..."
    QString Issuer;
    QDateTime NotBefore;
    QDateTime NotAfter;
    // Host key
    QString KeyType;          // "ssh-ed25519", ...
    // Both: a certificate's SHA-256 of its DER bytes (normalized hex), or a host key's
    // OpenSSH form "SHA256:...".
    QString Fingerprint;
    QStringList Problems;     // why it did not verify, one sentence each
    // False for a changed host key: that is refused outright, never accepted from a prompt.
    bool Trustable = true;

    bool IsValid() const { return Kind != TKind::None; }
    // Several lines for a message box or standard error.
    QString Describe() const;
};
