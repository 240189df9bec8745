#pragma once

#include "ftp/TRemoteTypes.h"

#include <QString>

// The proxy modes in the order of the proxy type setting.
enum class TFtpProxyType {
    ptNone = 0,        // direct connection
    ptUserSite = 1,    // USER user@host
    ptSite = 2,        // SITE host
    ptOpen = 3,        // OPEN host
    ptUserPass = 4,    // USER user@proxy-user@host, PASS password@proxy-password
    ptTransparent = 5, // USER user after the proxy log-in
};

// The proxy as the settings hold it (user and password already deciphered).
struct TFtpProxySettings
{
    TFtpProxyType Type = TFtpProxyType::ptNone;
    QString Host;
    quint16 Port = 21;
    QString User;
    QString Password;
    bool PasswordInKeyring = false; // Password is empty here: it is in the desktop keyring
};

// Everything a connection needs, for every protocol; filled from an account (see
// tvAccountManager) or by hand (the command-line tool).
struct TFtpConnectionSettings
{
    TRemoteProtocol Protocol = TRemoteProtocol::rpFtp;
    QString Host;
    quint16 Port = 21;
    QString User;      // as sent: the anonymous defaults are applied by whoever fills this
    QString Password;  // FTP, FTP with TLS, and SFTP with TSftpAuth::saPassword
    bool Passive = true;
    TFtpProxySettings Proxy; // ptNone when the account does not use the proxy (never for SFTP)
    // The certificate (FTP with TLS) or host key (SFTP) the user accepted after seeing it, in
    // NormalizeFingerprint form; empty when none. Only a peer that failed verification and shows
    // exactly this fingerprint is let through; anything else fails with the peer's identity.
    QString TrustedFingerprint;
    // SFTP
    TSftpAuth Auth = TSftpAuth::saPassword;
    QString KeyFile;    // saKeyFile: the private key
    QString Passphrase; // saKeyFile: empty when the key has none
};

// Every wait of the client ends; a dead or silent server gives an error instead of a hang.
struct TFtpTimeouts
{
    int ConnectMs = 30000; // control and data connections
    int ReplyMs = 60000;   // from a command to the end of its reply
    int DataMs = 60000;    // longest pause in a running transfer
};

enum class TFtpTransferType { ttAscii, ttBinary };
