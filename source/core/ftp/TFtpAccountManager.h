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

// One FTP account as stored in "accounts.dat" (user name and password already deciphered).
struct TFtpAccount
{
    QUuid Guid;
    QString Name;            // "Name"; empty when missing (the account lists show "Untitled")
    QString Host;            // "Host"
    QString Rdir = QStringLiteral("/"); // "Rdir"
    QString User;            // "User", stored enciphered; empty = not set
    QString Pass;            // "Pass", stored enciphered; empty = not set
    int Port = 21;           // "Port"
    bool Pasv = true;        // "Pasv"
    bool Prxy = false;       // "Prxy"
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
    // Writes "Name", "Host", "Rdir", "User", "Pass", "Port", "Pasv", "Prxy" in this order under
    // account.Guid. Fails with the first write that did not reach the file (the others are still
    // tried).
    TResult<void> WriteAccount(const TFtpAccount &account);
    TResult<void> DeleteAccount(const QUuid &guid); // erases the whole section
    // Every account in file order. Sections whose name is not a GUID (hand-edited files) are skipped.
    QList<TFtpAccountListEntry> ListAccounts() const;
    bool AccountExists(const QUuid &guid) const;
    // The host shown in a remote document's caption: "Host", "ftp" when missing.
    QString HostName(const QUuid &guid) const;
    // What a connection to the account needs: unset user name and password become the anonymous
    // log-in; the proxy is used only when the account's "Prxy" is on.
    TFtpConnectionSettings ConnectionSettings(const QUuid &guid, const TFtpProxySettings &proxy) const;

private:
    std::unique_ptr<TIniFileEx> m_ini;
};

// The program's account store (UserFolder() + "accounts.dat"), made and registered by its owner
// (TServices, or a test through TCurrentInstance); the program stops with a message without one.
TFtpAccountManager &GetFtpAccountManager();

// The FTP proxy of the program's settings (type, host, port, deciphered user name and password).
TFtpProxySettings ProxySettingsFrom(const TConfiguration &settings);
