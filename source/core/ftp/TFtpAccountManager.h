#pragma once

// Unit tvAccountManager.

#include "TFtpTypes.h"
#include "base/TResult.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

class TConfiguration;
class TIniFileEx;

// One remote account as stored in "accounts.dat" (user name and password already deciphered).
// Accounts written before the protocol choice have none of the keys after "Prxy" and read as
// plain FTP.
struct TFtpAccount
{
    QUuid Guid;
    QString Name;            // "Name"; empty when missing (the account lists show "Untitled")
    QString Host;            // "Host"
    QString Rdir = QStringLiteral("/"); // "Rdir"
    QString User;            // "User", stored enciphered; empty = not set
    QString Pass;            // "Pass", stored enciphered; empty = not set
    int Port = 21;           // "Port"; when missing, the protocol's default port
    bool Pasv = true;        // "Pasv"
    bool Prxy = false;       // "Prxy" (FTP and FTP with TLS only)
    TRemoteProtocol Protocol = TRemoteProtocol::rpFtp; // "Protocol": "FTP", "FTPS", "SFTP"
    TSftpAuth Auth = TSftpAuth::saPassword;            // "Auth": "password", "key", "agent"
    QString KeyFile;         // "KeyFile": the private key for TSftpAuth::saKeyFile
    QString Passphrase;      // "Phrase", stored enciphered; empty = ask when connecting
    // "TrustedCert": the fingerprint (NormalizeFingerprint form) of the TLS certificate the user
    // accepted for this account; a different certificate is shown again.
    QString TrustedCertificate;
};

struct TFtpAccountListEntry
{
    QUuid Guid;
    QString Name; // "Untitled" when the account has none
};

// The FTP account store: one section per account, named by the account's GUID in registry form.
// The file holds enciphered passwords, so it is created readable and writable by its owner only.
class TFtpAccountManager
{
public:
    explicit TFtpAccountManager(const QString &fileName);
    ~TFtpAccountManager();
    TFtpAccountManager(const TFtpAccountManager &) = delete;
    TFtpAccountManager &operator=(const TFtpAccountManager &) = delete;

    // The open "accounts.dat", for the few places that read a key directly.
    TIniFileEx &IniFile() const { return *m_ini; }

    TFtpAccount ReadAccount(const QUuid &guid) const;
    // Writes "Name", "Host", "Rdir", "User", "Pass", "Port", "Pasv", "Prxy", "Protocol", "Auth",
    // "KeyFile", "Phrase", "TrustedCert" in this order under account.Guid. Fails with the first write that did not reach the file (the others are still
    // tried).
    TResult<void> WriteAccount(const TFtpAccount &account);
    TResult<void> DeleteAccount(const QUuid &guid); // erases the whole section
    // Every account in file order. Sections whose name is not a GUID (hand-edited files) are skipped.
    QList<TFtpAccountListEntry> ListAccounts() const;
    bool AccountExists(const QUuid &guid) const;
    // The host shown in a remote document's caption: "Host", "ftp" when missing.
    QString HostName(const QUuid &guid) const;
    // What a connection to the account needs: for FTP and FTP with TLS unset user name and
    // password become the anonymous log-in and the proxy is used only when the account's "Prxy"
    // is on; see MakeConnectionSettings.
    TFtpConnectionSettings ConnectionSettings(const QUuid &guid, const TFtpProxySettings &proxy) const;
    // Remembers the certificate the user accepted for the account (writes "TrustedCert" only).
    TResult<void> TrustCertificate(const QUuid &guid, const QString &fingerprint);

private:
    std::unique_ptr<TIniFileEx> m_ini;
};

// The settings a connection to 'account' uses (see TFtpAccountManager::ConnectionSettings).
TFtpConnectionSettings MakeConnectionSettings(const TFtpAccount &account, const TFtpProxySettings &proxy);

// The program's account store (UserFolder() + "accounts.dat"), made and registered by its owner
// (TServices, or a test through TCurrentInstance); the program stops with a message without one.
TFtpAccountManager &GetFtpAccountManager();

// The FTP proxy of the program's settings (type, host, port, deciphered user name and password).
TFtpProxySettings ProxySettingsFrom(const TConfiguration &settings);
