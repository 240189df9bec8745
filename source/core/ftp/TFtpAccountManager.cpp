/*
 * Stores remote accounts in an INI file with one section per account, named by its GUID, keeping
 * the user name and any file-held secrets enciphered; passwords and passphrases may go to a
 * desktop keyring instead. ReadAccount and WriteAccount work on the file synchronously.
 * LoadAccount, LoadConnectionSettings and SaveAccount add the keyring's reads and writes and
 * answer through a callback; when no keyring round trip is needed, that answer is queued to the
 * context object or the application. m_keyringSecrets caches secrets after each successful keyring
 * read or write, so ReadAccount and later loads can supply them without asking again.
 * MakeConnectionSettings turns an account into what a session connects with.
 */
#include "TFtpAccountManager.h"

#include "TFtpLogin.h"
#include "security/ISecretStore.h"
#include "security/TFileSecretStore.h"
#include "security/tvSecurity.h"
#include "ini/TIniFileEx.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"
#include "util/TCurrentInstance.h"

#include <QCoreApplication>
#include <QObject>

namespace {

const QString cName = QStringLiteral("Name");
const QString cHost = QStringLiteral("Host");
const QString cRdir = QStringLiteral("Rdir");
const QString cUser = QStringLiteral("User");
const QString cPass = QStringLiteral("Pass");
const QString cPortKey = QStringLiteral("Port");
const QString cPasv = QStringLiteral("Pasv");
const QString cPrxy = QStringLiteral("Prxy");
const QString cSecrets = QStringLiteral("Secrets");
const QString cKeyring = QStringLiteral("keyring");
const QString cProtocol = QStringLiteral("Protocol");
const QString cAuth = QStringLiteral("Auth");
const QString cKeyFile = QStringLiteral("KeyFile");
const QString cPhrase = QStringLiteral("Phrase");
const QString cTrustedCert = QStringLiteral("TrustedCert");

// An empty stored value stays empty instead of going through DecryptText, so a missing key reads
// as "not set".
QString Decipher(const QString &stored)
{
    return stored.isEmpty() ? QString() : DecryptText(stored);
}

} // namespace

// The file is opened with mode 0600, and a keyring is kept only when it reports itself as one;
// otherwise m_keyring stays null and every keyring branch below falls back to the file.
TFtpAccountManager::TFtpAccountManager(const QString &fileName, ISecretStore *keyring)
    : m_ini(std::make_unique<TIniFileEx>(fileName, 0600))
    , m_fileSecrets(std::make_unique<TFileSecretStore>(*m_ini, QStringLiteral("accounts")))
    , m_keyring(keyring && keyring->IsKeyring() ? keyring : nullptr)
{
}

ISecretStore &TFtpAccountManager::Secrets() const
{
    // Without a keyring the file-backed store, which writes into the same INI file under
    // "accounts", is used.
    return m_keyring ? *m_keyring : static_cast<ISecretStore &>(*m_fileSecrets);
}

QString TFtpAccountManager::PasswordKey(const QUuid &guid)
{
    // The password and passphrase keys share the account's GUID part and differ only in the last
    // part, which lets DeleteAccount remove both by GUID.
    return SecretKey(QStringLiteral("accounts"), GUIDToString(guid), cPass);
}

QString TFtpAccountManager::ProxyPasswordKey()
{
    // A single fixed key, not one per account: all accounts share one proxy password.
    return SecretKey(QStringLiteral("settings"), QStringLiteral("FtpClient"), QStringLiteral("ProxyPass"));
}

QString TFtpAccountManager::PassphraseKey(const QUuid &guid)
{
    return SecretKey(QStringLiteral("accounts"), GUIDToString(guid), cPhrase);
}

TFtpAccountManager::~TFtpAccountManager() = default;

TFtpAccount TFtpAccountManager::ReadAccount(const QUuid &guid) const
{
    const QString section = GUIDToString(guid);
    TFtpAccount a;
    a.Guid = guid;
    a.Name = m_ini->ReadString(section, cName, QString());
    a.Host = m_ini->ReadString(section, cHost, QString());
    // A missing remote directory reads as the root "/".
    a.Rdir = m_ini->ReadString(section, cRdir, QStringLiteral("/"));
    a.User = Decipher(m_ini->ReadString(section, cUser, QString()));
    // Only the exact value "keyring" counts; any other value, or none, means the secrets are in
    // the file.
    a.SecretsInKeyring = m_ini->ReadString(section, cSecrets, QString()) == cKeyring;
    // value() gives an empty TKept when this run has not cached the account, so keyring secrets
    // read as empty strings instead of failing.
    const TKept kept = m_keyringSecrets.value(guid);
    // With the keyring flag set, a "Pass" left in the file is ignored.
    a.Pass = a.SecretsInKeyring ? kept.Pass : Decipher(m_ini->ReadString(section, cPass, QString()));
    a.Protocol = RemoteProtocolFromKey(m_ini->ReadString(section, cProtocol, QString()));
    // The default port depends on the protocol read just before, so this order is needed: a
    // missing Port on an SFTP account gives DefaultRemotePort(rpSftp).
    a.Port = m_ini->ReadInteger(section, cPortKey, DefaultRemotePort(a.Protocol));
    a.Pasv = m_ini->ReadBool(section, cPasv, true);
    a.Prxy = m_ini->ReadBool(section, cPrxy, false);
    a.Auth = SftpAuthFromKey(m_ini->ReadString(section, cAuth, QString()));
    a.KeyFile = m_ini->ReadString(section, cKeyFile, QString());
    a.Passphrase = a.SecretsInKeyring ? kept.Passphrase : Decipher(m_ini->ReadString(section, cPhrase, QString()));
    // The fingerprint is normalised both here and on writing, so the client compares it in one
    // form whatever form the file holds.
    a.TrustedCertificate = NormalizeFingerprint(m_ini->ReadString(section, cTrustedCert, QString()));
    return a;
}

TResult<void> TFtpAccountManager::WriteAccount(const TFtpAccount &a)
{
    const QString section = GUIDToString(a.Guid);
    TResult<void> result;
    // result starts as success and takes only the first failed write; later failures are dropped
    // but every write is still tried. If Host and Port both fail, Host's error is returned.
    auto keepFirstFailure = [&result](TResult<void> written) {
        if (result && !written)
            result = std::move(written);
    };
    keepFirstFailure(m_ini->WriteString(section, cName, a.Name));
    keepFirstFailure(m_ini->WriteString(section, cHost, a.Host));
    keepFirstFailure(m_ini->WriteString(section, cRdir, a.Rdir));
    keepFirstFailure(m_ini->WriteString(section, cUser, EncryptText(a.User)));
    // In keyring mode any old enciphered Pass is removed so the file no longer holds it; the
    // ValueExists check avoids a delete when there is nothing to delete.
    if (a.SecretsInKeyring) {
        if (m_ini->ValueExists(section, cPass))
            keepFirstFailure(m_ini->DeleteKey(section, cPass));
    } else {
        keepFirstFailure(m_ini->WriteString(section, cPass, EncryptText(a.Pass)));
    }
    keepFirstFailure(m_ini->WriteInteger(section, cPortKey, a.Port));
    keepFirstFailure(m_ini->WriteBool(section, cPasv, a.Pasv));
    keepFirstFailure(m_ini->WriteBool(section, cPrxy, a.Prxy));
    keepFirstFailure(m_ini->WriteString(section, cProtocol, RemoteProtocolKey(a.Protocol)));
    keepFirstFailure(m_ini->WriteString(section, cAuth, SftpAuthKey(a.Auth)));
    keepFirstFailure(m_ini->WriteString(section, cKeyFile, a.KeyFile));
    if (a.SecretsInKeyring) {
        if (m_ini->ValueExists(section, cPhrase))
            keepFirstFailure(m_ini->DeleteKey(section, cPhrase));
    } else {
        keepFirstFailure(m_ini->WriteString(section, cPhrase, EncryptText(a.Passphrase)));
    }
    keepFirstFailure(m_ini->WriteString(section, cTrustedCert, NormalizeFingerprint(a.TrustedCertificate)));
    // The marker is written after the secret keys, and in file mode it is removed so that
    // ReadAccount reads Pass and Phrase from the file again.
    if (a.SecretsInKeyring)
        keepFirstFailure(m_ini->WriteString(section, cSecrets, cKeyring));
    else if (m_ini->ValueExists(section, cSecrets))
        keepFirstFailure(m_ini->DeleteKey(section, cSecrets));
    return result;
}

TResult<void> TFtpAccountManager::TrustCertificate(const QUuid &guid, const QString &fingerprint)
{
    // Writes only the fingerprint key and leaves every other key of the section as it is.
    return m_ini->WriteString(GUIDToString(guid), cTrustedCert, NormalizeFingerprint(fingerprint));
}

void TFtpAccountManager::LoadAccount(const QUuid &guid, QObject *context, TLoaded done) const
{
    TFtpAccount account = ReadAccount(guid);
    // Without a context, the application object receives the queued callback, so it still runs and
    // does so in that object's thread.
    QObject *receiver = context ? context : QCoreApplication::instance();
    // The file alone answers when the secrets are not in the keyring; otherwise the cache answers,
    // but only while a keyring exists, since the flag alone does not make cached values current.
    if (!account.SecretsInKeyring || (m_keyringSecrets.contains(guid) && m_keyring)) {
        // Queued even though everything is at hand, so done never runs inside the LoadAccount call
        // itself.
        QMetaObject::invokeMethod(receiver, [account, done = std::move(done)] { done(account); }, Qt::QueuedConnection);
        return;
    }
    // An account marked for the keyring in a session without one fails instead of returning an
    // empty password.
    if (!m_keyring) {
        const QString error = QStringLiteral("The password of the account %1 is kept in the desktop keyring, which this "
                                             "session does not have")
                                  .arg(account.Name);
        QMetaObject::invokeMethod(receiver, [error, done = std::move(done)] { done(TFailure(error)); }, Qt::QueuedConnection);
        return;
    }
    // The password, then the passphrase: two items of the keyring.
    m_keyring->ReadSecret(PasswordKey(guid), context, [this, context, account, done = std::move(done)](const TResult<QString> &pass) mutable {
        if (!pass) {
            done(TFailure(pass.error()));
            return;
        }
        account.Pass = pass.value();
        m_keyring->ReadSecret(PassphraseKey(account.Guid), context,
                              [this, account, done = std::move(done)](const TResult<QString> &phrase) mutable {
                                  if (!phrase) {
                                      done(TFailure(phrase.error()));
                                      return;
                                  }
                                  account.Passphrase = phrase.value();
                                  // Both secrets are cached together and only after both reads
                                  // succeed, so a cached entry is never half filled.
                                  m_keyringSecrets.insert(account.Guid, {account.Pass, account.Passphrase});
                                  done(account);
                              });
    });
}

void TFtpAccountManager::LoadConnectionSettings(const QUuid &guid, const TFtpProxySettings &proxy, QObject *context,
                                                TSettingsLoaded done) const
{
    LoadAccount(guid, context, [this, context, proxy, done = std::move(done)](const TResult<TFtpAccount> &account) mutable {
        if (!account) {
            done(TFailure(account.error()));
            return;
        }
        // The proxy password matters only when the account uses the proxy, is not SFTP (no FTP
        // proxy over SSH) and a proxy type is set; only then is the keyring setting consulted.
        const bool proxyPassInKeyring = account->Prxy && account->Protocol != TRemoteProtocol::rpSftp
                                        && proxy.Type != TFtpProxyType::ptNone && proxy.PasswordInKeyring;
        if (!proxyPassInKeyring) {
            // In every other case the password already in proxy is used as given.
            done(MakeConnectionSettings(account.value(), proxy));
            return;
        }
        if (!m_keyring) {
            done(TFailure(QStringLiteral("The proxy password is kept in the desktop keyring, which this session does not have")));
            return;
        }
        const TFtpAccount a = account.value();
        // The proxy password is not cached, so each load that needs it reads the keyring again.
        m_keyring->ReadSecret(ProxyPasswordKey(), context, [a, proxy, done = std::move(done)](const TResult<QString> &secret) mutable {
            if (!secret) {
                done(TFailure(secret.error()));
                return;
            }
            TFtpProxySettings withPassword = proxy;
            withPassword.Password = secret.value();
            done(MakeConnectionSettings(a, withPassword));
        });
    });
}

void TFtpAccountManager::SaveAccount(const TFtpAccount &account, QObject *context, TSaved done)
{
    QObject *receiver = context ? context : QCoreApplication::instance();
    // Without a keyring the flag is forced off, so WriteAccount puts Pass and Phrase back into the
    // file enciphered; success carries an empty warning.
    if (!m_keyring) {
        TFtpAccount a = account;
        a.SecretsInKeyring = false;
        const TResult<void> written = WriteAccount(a);
        QMetaObject::invokeMethod(receiver, [written, done = std::move(done)] {
            done(written ? TResult<QString>(QString()) : TResult<QString>(TFailure(written.error())));
        }, Qt::QueuedConnection);
        return;
    }
    // Both secrets reach the keyring before the file lets go of them.
    const auto finish = [this](TFtpAccount a, const TResult<void> &stored, const TSaved &done) {
        a.SecretsInKeyring = stored.ok();
        if (stored)
            m_keyringSecrets.insert(a.Guid, {a.Pass, a.Passphrase});
        const TResult<void> written = WriteAccount(a);
        if (!written)
            done(TFailure(written.error()));
        else if (!stored)
            done(QStringLiteral("%1 The password is kept enciphered in accounts.dat instead.").arg(stored.error()));
        else
            done(QString());
    };
    m_keyring->WriteSecret(PasswordKey(account.Guid), account.Pass, context,
                           [this, context, account, finish, done = std::move(done)](const TResult<void> &pass) {
                               // A refused password skips the passphrase step; finish then stores
                               // both secrets in the file.
                               if (!pass) {
                                   finish(account, pass, done);
                                   return;
                               }
                               // The passphrase step's outcome, whether a write or a delete,
                               // decides through finish whether both secrets count as kept in the
                               // keyring.
                               const auto then = [account, finish, done](const TResult<void> &phrase) {
                                   finish(account, phrase, done);
                               };
                               // An empty passphrase is one the user did not ask to keep.
                               if (account.Passphrase.isEmpty())
                                   m_keyring->DeleteSecret(PassphraseKey(account.Guid), context, then);
                               else
                                   m_keyring->WriteSecret(PassphraseKey(account.Guid), account.Passphrase, context, then);
                           });
}

TResult<void> TFtpAccountManager::DeleteAccount(const QUuid &guid)
{
    // Keyring items are removed only when the file marks the account as using the keyring; the
    // null context and empty callback mean no one waits for the result.
    if (m_keyring && m_ini->ReadString(GUIDToString(guid), cSecrets, QString()) == cKeyring)
        for (const QString &key : {PasswordKey(guid), PassphraseKey(guid)})
            m_keyring->DeleteSecret(key, nullptr, {}); // an item left behind harms nothing
    // Dropping the cache keeps a later section with the same GUID from showing this account's old
    // secrets.
    m_keyringSecrets.remove(guid);
    return m_ini->EraseSection(GUIDToString(guid));
}

QList<TFtpAccountListEntry> TFtpAccountManager::ListAccounts() const
{
    QList<TFtpAccountListEntry> result;
    for (const QString &section : m_ini->ReadSections()) {
        // A section name that does not parse as a GUID yields no entry.
        const std::optional<QUuid> guid = StringToGUID(section);
        if (!guid)
            continue;
        result.append({*guid, m_ini->ReadString(section, cName, QStringLiteral("Untitled"))});
    }
    return result;
}

bool TFtpAccountManager::AccountExists(const QUuid &guid) const
{
    // A null GUID is rejected before any lookup.
    return !guid.isNull() && m_ini->SectionExists(GUIDToString(guid));
}

QString TFtpAccountManager::HostName(const QUuid &guid) const
{
    return m_ini->ReadString(GUIDToString(guid), cHost, QStringLiteral("ftp"));
}

TFtpConnectionSettings TFtpAccountManager::ConnectionSettings(const QUuid &guid, const TFtpProxySettings &proxy) const
{
    return MakeConnectionSettings(ReadAccount(guid), proxy);
}

TFtpConnectionSettings MakeConnectionSettings(const TFtpAccount &a, const TFtpProxySettings &proxy)
{
    TFtpConnectionSettings s;
    if (a.Protocol == TRemoteProtocol::rpSftp) {
        // No anonymous log-in and no FTP proxy over SSH; an empty user is the local user's name.
        s.Host = a.Host;
        // A port outside 1..65535 becomes 22: an account with Port 0 or 70000 connects to 22.
        s.Port = quint16(a.Port > 0 && a.Port < 65536 ? a.Port : 22);
        s.User = a.User;
        s.Password = a.Pass;
        s.Auth = a.Auth;
        s.KeyFile = a.KeyFile;
        s.Passphrase = a.Passphrase;
    } else {
        // For FTP and FTP with TLS the shared helper builds the settings; only these protocols
        // carry the trusted certificate fingerprint.
        s = MakeFtpConnectionSettings(a.Host, a.Port, a.User, a.Pass, a.Pasv, a.Prxy, proxy);
        s.TrustedFingerprint = a.TrustedCertificate;
    }
    // Set after both branches, since the FTP branch replaces s as a whole.
    s.Protocol = a.Protocol;
    return s;
}

TFtpAccountManager &GetFtpAccountManager()
{
    // The instance is the one registered through TCurrentInstance; qFatal ends the program when
    // none is registered.
    TFtpAccountManager *store = TCurrentInstance<TFtpAccountManager>::Current();
    if (!store)
        qFatal("GetFtpAccountManager: no account store; the application's services make it");
    return *store;
}

TFtpProxySettings ProxySettingsFrom(const TConfiguration &c)
{
    TFtpProxySettings proxy;
    proxy.Type = TFtpProxyType(c.ProxyType);
    proxy.Host = c.ProxyHost;
    proxy.Port = quint16(c.ProxyPort);
    // User name and password come through the configuration's accessors; the other fields are
    // copied as they are.
    proxy.User = c.ProxyUser();
    proxy.Password = c.ProxyPass();
    proxy.PasswordInKeyring = c.ProxyPassInKeyring;
    return proxy;
}
