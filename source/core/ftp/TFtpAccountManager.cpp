#include "TFtpAccountManager.h"

#include "TFtpLogin.h"
#include "security/tvSecurity.h"
#include "ini/TIniFileEx.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"
#include "util/TCurrentInstance.h"

namespace {

const QString cName = QStringLiteral("Name");
const QString cHost = QStringLiteral("Host");
const QString cRdir = QStringLiteral("Rdir");
const QString cUser = QStringLiteral("User");
const QString cPass = QStringLiteral("Pass");
const QString cPortKey = QStringLiteral("Port");
const QString cPasv = QStringLiteral("Pasv");
const QString cPrxy = QStringLiteral("Prxy");
const QString cProtocol = QStringLiteral("Protocol");
const QString cAuth = QStringLiteral("Auth");
const QString cKeyFile = QStringLiteral("KeyFile");
const QString cPhrase = QStringLiteral("Phrase");
const QString cTrustedCert = QStringLiteral("TrustedCert");

QString Decipher(const QString &stored)
{
    return stored.isEmpty() ? QString() : DecryptText(stored);
}

} // namespace

TFtpAccountManager::TFtpAccountManager(const QString &fileName)
    : m_ini(std::make_unique<TIniFileEx>(fileName, 0600))
{
}

TFtpAccountManager::~TFtpAccountManager() = default;

TFtpAccount TFtpAccountManager::ReadAccount(const QUuid &guid) const
{
    const QString section = GUIDToString(guid);
    TFtpAccount a;
    a.Guid = guid;
    a.Name = m_ini->ReadString(section, cName, QString());
    a.Host = m_ini->ReadString(section, cHost, QString());
    a.Rdir = m_ini->ReadString(section, cRdir, QStringLiteral("/"));
    a.User = Decipher(m_ini->ReadString(section, cUser, QString()));
    a.Pass = Decipher(m_ini->ReadString(section, cPass, QString()));
    a.Protocol = RemoteProtocolFromKey(m_ini->ReadString(section, cProtocol, QString()));
    a.Port = m_ini->ReadInteger(section, cPortKey, DefaultRemotePort(a.Protocol));
    a.Pasv = m_ini->ReadBool(section, cPasv, true);
    a.Prxy = m_ini->ReadBool(section, cPrxy, false);
    a.Auth = SftpAuthFromKey(m_ini->ReadString(section, cAuth, QString()));
    a.KeyFile = m_ini->ReadString(section, cKeyFile, QString());
    a.Passphrase = Decipher(m_ini->ReadString(section, cPhrase, QString()));
    a.TrustedCertificate = NormalizeFingerprint(m_ini->ReadString(section, cTrustedCert, QString()));
    return a;
}

TResult<void> TFtpAccountManager::WriteAccount(const TFtpAccount &a)
{
    const QString section = GUIDToString(a.Guid);
    TResult<void> result;
    auto keepFirstFailure = [&result](TResult<void> written) {
        if (result && !written)
            result = std::move(written);
    };
    keepFirstFailure(m_ini->WriteString(section, cName, a.Name));
    keepFirstFailure(m_ini->WriteString(section, cHost, a.Host));
    keepFirstFailure(m_ini->WriteString(section, cRdir, a.Rdir));
    keepFirstFailure(m_ini->WriteString(section, cUser, EncryptText(a.User)));
    keepFirstFailure(m_ini->WriteString(section, cPass, EncryptText(a.Pass)));
    keepFirstFailure(m_ini->WriteInteger(section, cPortKey, a.Port));
    keepFirstFailure(m_ini->WriteBool(section, cPasv, a.Pasv));
    keepFirstFailure(m_ini->WriteBool(section, cPrxy, a.Prxy));
    keepFirstFailure(m_ini->WriteString(section, cProtocol, RemoteProtocolKey(a.Protocol)));
    keepFirstFailure(m_ini->WriteString(section, cAuth, SftpAuthKey(a.Auth)));
    keepFirstFailure(m_ini->WriteString(section, cKeyFile, a.KeyFile));
    keepFirstFailure(m_ini->WriteString(section, cPhrase, EncryptText(a.Passphrase)));
    keepFirstFailure(m_ini->WriteString(section, cTrustedCert, NormalizeFingerprint(a.TrustedCertificate)));
    return result;
}

TResult<void> TFtpAccountManager::TrustCertificate(const QUuid &guid, const QString &fingerprint)
{
    return m_ini->WriteString(GUIDToString(guid), cTrustedCert, NormalizeFingerprint(fingerprint));
}

TResult<void> TFtpAccountManager::DeleteAccount(const QUuid &guid)
{
    return m_ini->EraseSection(GUIDToString(guid));
}

QList<TFtpAccountListEntry> TFtpAccountManager::ListAccounts() const
{
    QList<TFtpAccountListEntry> result;
    for (const QString &section : m_ini->ReadSections()) {
        const std::optional<QUuid> guid = StringToGUID(section);
        if (!guid)
            continue;
        result.append({*guid, m_ini->ReadString(section, cName, QStringLiteral("Untitled"))});
    }
    return result;
}

bool TFtpAccountManager::AccountExists(const QUuid &guid) const
{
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
        s.Port = quint16(a.Port > 0 && a.Port < 65536 ? a.Port : 22);
        s.User = a.User;
        s.Password = a.Pass;
        s.Auth = a.Auth;
        s.KeyFile = a.KeyFile;
        s.Passphrase = a.Passphrase;
    } else {
        s = MakeFtpConnectionSettings(a.Host, a.Port, a.User, a.Pass, a.Pasv, a.Prxy, proxy);
        s.TrustedFingerprint = a.TrustedCertificate;
    }
    s.Protocol = a.Protocol;
    return s;
}

TFtpAccountManager &GetFtpAccountManager()
{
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
    proxy.User = c.ProxyUser();
    proxy.Password = c.ProxyPass();
    return proxy;
}
