#pragma once

// Unit tvAccountManager.

#include "TFtpTypes.h"
#include "base/TResult.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class ISecretStore;
class QObject;
class TConfiguration;
class TFileSecretStore;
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
    // "Secrets=keyring": the password (and a kept passphrase) is in the desktop keyring, not in
    // the file. Set by the store; an account written with it off gets them back into the file.
    bool SecretsInKeyring = false;
};

struct TFtpAccountListEntry
{
    QUuid Guid;
    QString Name; // "Untitled" when the account has none
};

// The FTP account store: one section per account, named by the account's GUID in registry form.
// The file may hold enciphered passwords, so it is created readable and writable by its owner only.
//
// Passwords: with a keyring (the desktop's, handed in by the program's services) an account
// saved through SaveAccount keeps its password there and the file keeps none; without one, and
// for every account not saved that way since (older files load unchanged), the file holds it
// enciphered as before. LoadAccount and LoadConnectionSettings find the password wherever it is;
// the keyring answers asynchronously, so they report later, never at once.
class TFtpAccountManager
{
public:
    using TLoaded = std::function<void(const TResult<TFtpAccount> &account)>;
    using TSettingsLoaded = std::function<void(const TResult<TFtpConnectionSettings> &settings)>;
    // A success may carry a warning (empty when there is none).
    using TSaved = std::function<void(const TResult<QString> &warning)>;

    // keyring: the desktop keyring, or null when the session has none.
    explicit TFtpAccountManager(const QString &fileName, ISecretStore *keyring = nullptr);
    ~TFtpAccountManager();
    TFtpAccountManager(const TFtpAccountManager &) = delete;
    TFtpAccountManager &operator=(const TFtpAccountManager &) = delete;

    // The open "accounts.dat", for the few places that read a key directly.
    TIniFileEx &IniFile() const { return *m_ini; }

    // Where SaveAccount puts passwords: the keyring when there is one, else this file.
    ISecretStore &Secrets() const;
    bool UsesKeyring() const { return m_keyring != nullptr; }

    // The account as the file holds it; a password kept in the keyring is filled in only when
    // this run has already read or written it (else empty: use LoadAccount).
    TFtpAccount ReadAccount(const QUuid &guid) const;
    // The account with its password from wherever it is kept; reports once, later, unless
    // context is gone by then.
    void LoadAccount(const QUuid &guid, QObject *context, TLoaded done) const;
    void LoadConnectionSettings(const QUuid &guid, const TFtpProxySettings &proxy, QObject *context,
                                TSettingsLoaded done) const;
    // Stores the account as the account dialog does: with a keyring the password goes there
    // first and the file then holds none; should the keyring refuse, the file keeps it
    // enciphered and the warning says so.
    void SaveAccount(const TFtpAccount &account, QObject *context, TSaved done);
    // Writes "Name", "Host", "Rdir", "User", "Pass", "Port", "Pasv", "Prxy", "Protocol", "Auth",
    // "KeyFile", "Phrase", "TrustedCert" in this order under account.Guid ("Secrets=keyring" and
    // no "Pass" or "Phrase" when account.SecretsInKeyring). Fails with the first write that did
    // not reach the file (the others are still tried).
    TResult<void> WriteAccount(const TFtpAccount &account);
    TResult<void> DeleteAccount(const QUuid &guid); // erases the whole section and its keyring items
    // Every account in file order. Sections whose name is not a GUID (hand-edited files) are skipped.
    QList<TFtpAccountListEntry> ListAccounts() const;
    bool AccountExists(const QUuid &guid) const;
    // The host shown in a remote document's caption: "Host", "ftp" when missing.
    QString HostName(const QUuid &guid) const;
    // What a connection to the account needs: for FTP and FTP with TLS unset user name and
    // password become the anonymous log-in and the proxy is used only when the account's "Prxy"
    // is on; see MakeConnectionSettings. A password in the keyring is there only when this run
    // has read it: connections use LoadConnectionSettings.
    TFtpConnectionSettings ConnectionSettings(const QUuid &guid, const TFtpProxySettings &proxy) const;
    // Remembers the certificate the user accepted for the account (writes "TrustedCert" only).
    TResult<void> TrustCertificate(const QUuid &guid, const QString &fingerprint);

    // The keys of an account's password and key passphrase in a secret store.
    static QString PasswordKey(const QUuid &guid);
    static QString PassphraseKey(const QUuid &guid);
    // The key of the FTP proxy's password (kept in the settings, enciphered, without a keyring).
    static QString ProxyPasswordKey();

private:
    std::unique_ptr<TIniFileEx> m_ini;
    std::unique_ptr<TFileSecretStore> m_fileSecrets;
    ISecretStore *m_keyring = nullptr;
    // Passwords and passphrases read from or written to the keyring in this run, by account.
    struct TKept
    {
        QString Pass;
        QString Passphrase;
    };
    mutable QHash<QUuid, TKept> m_keyringSecrets;
};

// The settings a connection to 'account' uses (see TFtpAccountManager::ConnectionSettings).
TFtpConnectionSettings MakeConnectionSettings(const TFtpAccount &account, const TFtpProxySettings &proxy);

// The program's account store (UserFolder() + "accounts.dat"), made and registered by its owner
// (TServices, or a test through TCurrentInstance); the program stops with a message without one.
TFtpAccountManager &GetFtpAccountManager();

// The FTP proxy of the program's settings (type, host, port, deciphered user name and password).
TFtpProxySettings ProxySettingsFrom(const TConfiguration &settings);
