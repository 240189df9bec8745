/*
 * Tests TFtpAccountManager, which keeps remote accounts in one INI file with one section per
 * account GUID. The local helpers read the file's raw text themselves, without the manager, so the
 * checks see what is really on disk: key order, 0/1 flags, enciphered secrets and lines left
 * untouched. The tests cover defaults for missing keys, files without protocol keys,
 * protocol-specific defaults in ConnectionSettings, certificate trust, stored password shape,
 * anonymous login, listing order, deletion and file permissions. init removes the file before each
 * test.
 */
#include "../tests/support/TestEnv.h"

#include "ftp/TFtpAccountManager.h"
#include "security/tvSecurity.h"
#include "ini/TIniFileEx.h"
#include "util/tvPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString ReadText(const QString &path)
{
    QFile f(path);
    // Gives an empty string when the file can't be opened, so a missing file reads as having no
    // sections.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// "key=value" lines of one section, in file order, straight from the file.
QStringList SectionLines(const QString &path, const QString &section)
{
    // A header is compared without regard to case, so a GUID written in either case is found. Any
    // later header ends the section. Blank lines are left out, so the counts cover only key lines.
    QStringList lines;
    bool inside = false;
    for (QString line : ReadText(path).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inside = line.compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

QString RawValue(const QString &path, const QString &section, const QString &key)
{
    // The first line with the key wins.
    for (const QString &line : SectionLines(path, section))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    // The "<missing>" text stays distinct from an empty value, so a key written with nothing after
    // '=' can be told from one that is absent.
    return QStringLiteral("<missing>");
}

} // namespace

class TestAccountManager : public QObject
{
    Q_OBJECT
private:
    // The directory lives as long as the test object. Only the file inside it is reset between
    // tests.
    QTemporaryDir m_dir;
    QString FileName() const { return m_dir.filePath(QStringLiteral("accounts.dat")); }

private slots:
    void init()
    {
        QFile::remove(FileName());
    }

    void missingKeysReadAsDefaults()
    {
        // The section name is in upper case, while the lookup further down uses lower case, so the
        // GUID match must ignore case.
        WriteRaw(QStringLiteral("[{6F1E2C3A-0000-4000-8000-00000000000A}]\nHost=ftp.example.com\n"));
        TFtpAccountManager store(FileName());
        const TFtpAccount a = store.ReadAccount(QUuid(QStringLiteral("{6f1e2c3a-0000-4000-8000-00000000000a}")));
        QCOMPARE(a.Name, QString());
        QCOMPARE(a.Host, QStringLiteral("ftp.example.com"));
        // Defaults for missing keys: remote directory "/", port 21, passive mode on and proxy off.
        QCOMPARE(a.Rdir, QStringLiteral("/"));
        QCOMPARE(a.User, QString());
        QCOMPARE(a.Pass, QString());
        QCOMPARE(a.Port, 21);
        QCOMPARE(a.Pasv, true);
        QCOMPARE(a.Prxy, false);
        const QList<TFtpAccountListEntry> list = store.ListAccounts();
        QCOMPARE(list.size(), 1);
        // An account without a name is listed as "Untitled".
        QCOMPARE(list.first().Name, QStringLiteral("Untitled"));
        // The host name for a GUID that has no section falls back to "ftp".
        QCOMPARE(store.HostName(QUuid::createUuid()), QStringLiteral("ftp"));
    }

    void writeOrderEncipheringAndRoundTrip()
    {
        TFtpAccountManager store(FileName());
        TFtpAccount a;
        a.Guid = QUuid::createUuid();
        a.Name = QStringLiteral("My site");
        a.Host = QStringLiteral("ftp.example.com");
        a.Rdir = QStringLiteral("/www");
        a.User = QStringLiteral("joe");
        a.Pass = QStringLiteral("s3cret!");
        a.Port = 2121;
        a.Pasv = false;
        a.Prxy = true;
        QVERIFY(store.WriteAccount(a));

        const QString section = GUIDToString(a.Guid);
        QStringList keys;
        for (const QString &line : SectionLines(FileName(), section))
            keys << line.section(QLatin1Char('='), 0, 0);
        // The keys are written in this fixed order, and every one is present even when its value
        // is empty.
        QCOMPARE(keys, QStringList({"Name", "Host", "Rdir", "User", "Pass", "Port", "Pasv", "Prxy", "Protocol", "Auth",
                                    "KeyFile", "Phrase", "TrustedCert"}));
        QCOMPARE(RawValue(FileName(), section, QStringLiteral("Pasv")), QStringLiteral("0"));
        QCOMPARE(RawValue(FileName(), section, QStringLiteral("Prxy")), QStringLiteral("1"));
        const QString storedPass = RawValue(FileName(), section, QStringLiteral("Pass"));
        QVERIFY(!ReadText(FileName()).contains(QStringLiteral("s3cret!")));
        // The password is stored as the output of EncryptText and never as plain text, and
        // DecryptText gives it back.
        QCOMPARE(storedPass, EncryptText(QStringLiteral("s3cret!")));
        QCOMPARE(DecryptText(storedPass), QStringLiteral("s3cret!"));

        // A second store on the same file sees everything as written.
        TFtpAccountManager again(FileName());
        const TFtpAccount b = again.ReadAccount(a.Guid);
        QCOMPARE(b.Name, a.Name);
        QCOMPARE(b.Rdir, a.Rdir);
        QCOMPARE(b.User, a.User);
        QCOMPARE(b.Pass, a.Pass);
        QCOMPARE(b.Port, 2121);
        QCOMPARE(b.Pasv, false);
        QCOMPARE(b.Prxy, true);
    }

    // Files from before the protocol choice, and accounts of each protocol written and read back.
    void protocolsAndOldFiles_data()
    {
        QTest::addColumn<QString>("raw");         // the section's body as found on disk; empty = written
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("auth");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");        // what a connection sends
        QTest::addColumn<bool>("proxied");
        QTest::addColumn<QString>("trusted");
        // A section in the older layout, with no Protocol, Port or Auth keys. User and Pass are
        // enciphered.
        const QString old = QStringLiteral("Name=Old\nHost=ftp.example.com\nRdir=/\nUser=%1\nPass=%2\nPasv=1\nPrxy=1\n")
                                .arg(EncryptText(QStringLiteral("joe")), EncryptText(QStringLiteral("pw")));
        QTest::newRow("old file: FTP, port 21") << old << int(TRemoteProtocol::rpFtp) << int(TSftpAuth::saPassword) << 21
                                                << "joe" << true << "";
        // A protocol name that is not recognised reads as FTP, while an explicit Port is still
        // used.
        QTest::newRow("unknown protocol reads as FTP") << old + QStringLiteral("Protocol=gopher\nPort=2121\n")
                                                       << int(TRemoteProtocol::rpFtp) << int(TSftpAuth::saPassword) << 2121
                                                       << "joe" << true << "";
        // The protocol name is matched without regard to case. SFTP defaults to port 22, and its
        // connection has no proxy even though Prxy=1.
        QTest::newRow("SFTP without a port: 22, no proxy")
            << QStringLiteral("Host=h\nProtocol=SFTP\nAuth=agent\nPrxy=1\n") << int(TRemoteProtocol::rpSftp)
            << int(TSftpAuth::saAgent) << 22 << "" << false << "";
        // The fingerprint is normalised: colons are removed and letters lowered, so "AB:cd:01"
        // becomes "abcd01". An empty user connects as "anonymous".
        QTest::newRow("FTPS with a trusted certificate typed with colons")
            << QStringLiteral("Host=h\nProtocol=ftps\nTrustedCert=AB:cd:01\n") << int(TRemoteProtocol::rpFtps)
            << int(TSftpAuth::saPassword) << 21 << "anonymous" << false << "abcd01";
        QTest::newRow("written SFTP key account") << QString() << int(TRemoteProtocol::rpSftp) << int(TSftpAuth::saKeyFile)
                                                  << 2222 << "deploy" << false << "";
        QTest::newRow("written FTPS account") << QString() << int(TRemoteProtocol::rpFtps) << int(TSftpAuth::saPassword)
                                              << 990 << "deploy" << true << "00ff";
    }

    void protocolsAndOldFiles()
    {
        QFETCH(QString, raw);
        QFETCH(int, protocol);
        QFETCH(int, auth);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(bool, proxied);
        QFETCH(QString, trusted);
        // Every row uses the same fixed GUID, so raw sections and written accounts are looked up
        // in the same way.
        const QUuid guid(QStringLiteral("{6f1e2c3a-0000-4000-8000-00000000000b}"));
        if (!raw.isEmpty()) {
            WriteRaw(QLatin1Char('[') + GUIDToString(guid) + QStringLiteral("]\n") + raw);
        } else {
            TFtpAccountManager writer(FileName());
            TFtpAccount a;
            a.Guid = guid;
            a.Host = QStringLiteral("h");
            a.User = user;
            a.Protocol = TRemoteProtocol(protocol);
            a.Auth = TSftpAuth(auth);
            a.Port = port;
            a.Prxy = proxied;
            a.KeyFile = QStringLiteral("/home/u/.ssh/id_ed25519");
            a.Passphrase = QStringLiteral("open sesame");
            a.TrustedCertificate = trusted;
            QVERIFY(writer.WriteAccount(a));
            // The passphrase must also be enciphered on disk.
            QVERIFY(!ReadText(FileName()).contains(QStringLiteral("open sesame")));
        }
        TFtpAccountManager store(FileName());
        const TFtpAccount a = store.ReadAccount(guid);
        QCOMPARE(int(a.Protocol), protocol);
        QCOMPARE(int(a.Auth), auth);
        QCOMPARE(a.Port, port);
        QCOMPARE(a.TrustedCertificate, trusted);
        // The proxy is passed in from outside. The account's Prxy flag, together with its
        // protocol, decides whether the connection uses it.
        const TFtpProxySettings proxy{TFtpProxyType::ptSite, QStringLiteral("proxy"), 8021, QString(), QString()};
        const TFtpConnectionSettings s = store.ConnectionSettings(guid, proxy);
        QCOMPARE(int(s.Protocol), protocol);
        QCOMPARE(int(s.Port), port);
        QCOMPARE(s.User, user);
        QCOMPARE(s.Proxy.Type, proxied ? TFtpProxyType::ptSite : TFtpProxyType::ptNone);
        QCOMPARE(s.TrustedFingerprint, trusted);
        // Key file and passphrase are checked only for the written SFTP row, because the raw rows
        // set neither.
        if (raw.isEmpty() && a.Protocol == TRemoteProtocol::rpSftp) {
            QCOMPARE(s.KeyFile, QStringLiteral("/home/u/.ssh/id_ed25519"));
            QCOMPARE(s.Passphrase, QStringLiteral("open sesame"));
        }
    }

    void trustingACertificateTouchesNothingElse()
    {
        TFtpAccountManager store(FileName());
        TFtpAccount a;
        a.Guid = QUuid::createUuid();
        a.Protocol = TRemoteProtocol::rpFtps;
        a.Pass = QStringLiteral("pw");
        QVERIFY(store.WriteAccount(a));
        const QStringList before = SectionLines(FileName(), GUIDToString(a.Guid));
        // The colons and upper case are stored normalised as "aabb".
        QVERIFY(store.TrustCertificate(a.Guid, QStringLiteral("AA:BB")));
        QStringList after = SectionLines(FileName(), GUIDToString(a.Guid));
        QCOMPARE(after.size(), before.size());
        QCOMPARE(RawValue(FileName(), GUIDToString(a.Guid), QStringLiteral("TrustedCert")), QStringLiteral("aabb"));
        after.removeAll(QStringLiteral("TrustedCert=aabb"));
        // TrustedCert is the last key in the write order, so removing it from both lists leaves
        // the other lines unchanged and in the same order.
        QCOMPARE(after, QStringList(before.mid(0, before.size() - 1)));
    }

    void storedPasswordLengths_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("padding");
        // An empty password is stored as an empty value.
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("one byte") << "a" << 4 << "==";
        QTest::newRow("two bytes") << "ab" << 4 << "=";
        QTest::newRow("three bytes") << "abc" << 4 << "";
        // The stored text has Base64's shape, 4 characters for each 3 bytes started. For example,
        // 10 bytes need 4 groups, which is 16 characters, and the 1 byte left over gives "==".
        QTest::newRow("ten bytes") << "0123456789" << 16 << "==";
    }

    void storedPasswordLengths()
    {
        QFETCH(QString, password);
        QFETCH(int, length);
        QFETCH(QString, padding);
        TFtpAccountManager store(FileName());
        TFtpAccount first, second;
        first.Guid = QUuid::createUuid();
        second.Guid = QUuid::createUuid();
        first.Pass = second.Pass = password;
        QVERIFY(store.WriteAccount(first));
        QVERIFY(store.WriteAccount(second));
        const QString stored = RawValue(FileName(), GUIDToString(first.Guid), QStringLiteral("Pass"));
        QCOMPARE(stored.size(), length);
        // Checks the exact number of '=' characters, not just that the text ends with some.
        QCOMPARE(stored.endsWith(padding) && !stored.endsWith(padding + QLatin1Char('=')), true);
        // No salt: the same password always gives the same text.
        QCOMPARE(RawValue(FileName(), GUIDToString(second.Guid), QStringLiteral("Pass")), stored);
        QCOMPARE(store.ReadAccount(first.Guid).Pass, password);
    }

    void emptyUserAndPasswordLogInAnonymously()
    {
        TFtpAccountManager store(FileName());
        TFtpAccount a;
        a.Guid = QUuid::createUuid();
        a.Host = QStringLiteral("127.0.0.1");
        a.Prxy = true;
        QVERIFY(store.WriteAccount(a));
        const QString section = GUIDToString(a.Guid);
        // Empty user and password are written as present but empty values, not left out.
        QCOMPARE(RawValue(FileName(), section, QStringLiteral("User")), QString());
        QCOMPARE(RawValue(FileName(), section, QStringLiteral("Pass")), QString());
        QCOMPARE(store.ReadAccount(a.Guid).User, QString());

        const TFtpProxySettings proxy{TFtpProxyType::ptOpen, QStringLiteral("proxy"), 8021, QString(), QString()};
        TFtpConnectionSettings s = store.ConnectionSettings(a.Guid, proxy);
        // Only the connection settings replace the empty login with "anonymous" and the password
        // "guestuser@". The stored account keeps its empty user.
        QCOMPARE(s.User, QStringLiteral("anonymous"));
        QCOMPARE(s.Password, QStringLiteral("guestuser@"));
        QCOMPARE(s.Proxy.Type, TFtpProxyType::ptOpen);
        a.Prxy = false;
        QVERIFY(store.WriteAccount(a));
        s = store.ConnectionSettings(a.Guid, proxy);
        // Clearing Prxy and writing again switches the connection to no proxy, even though the
        // same proxy settings are passed in.
        QCOMPARE(s.Proxy.Type, TFtpProxyType::ptNone);
    }

    void listInFileOrderSkippingForeignSections()
    {
        // The sections are out of GUID order, and [General] is not a GUID, so it must be skipped.
        WriteRaw(QStringLiteral("[{00000000-0000-4000-8000-000000000002}]\nName=Zeta\n"
                                "[General]\nName=not an account\n"
                                "[{00000000-0000-4000-8000-000000000001}]\nHost=h\n"));
        TFtpAccountManager store(FileName());
        TFtpAccount added;
        added.Guid = QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000000}"));
        added.Name = QStringLiteral("Alpha");
        QVERIFY(store.WriteAccount(added));
        QStringList names;
        for (const TFtpAccountListEntry &e : store.ListAccounts())
            names << e.Name + QLatin1Char(' ') + GUIDToString(e.Guid).right(4);
        // The accounts are listed in file order, and the newly written account comes after the
        // existing ones.
        QCOMPARE(names, QStringList({"Zeta 002}", "Untitled 001}", "Alpha 000}"}));
    }

    void deleteRemovesTheWholeSectionAtOnce()
    {
        TFtpAccountManager store(FileName());
        TFtpAccount keep, gone;
        keep.Guid = QUuid::createUuid();
        gone.Guid = QUuid::createUuid();
        keep.Name = QStringLiteral("keep");
        gone.Name = QStringLiteral("gone");
        // The account to delete is written first, so keep's section follows it in the file.
        QVERIFY(store.WriteAccount(gone));
        QVERIFY(store.WriteAccount(keep));
        QVERIFY(store.DeleteAccount(gone.Guid));
        const QString text = ReadText(FileName());
        QVERIFY(!text.contains(GUIDToString(gone.Guid), Qt::CaseInsensitive));
        // The whole section goes, including its Name value, not just the GUID header.
        QVERIFY(!text.contains(QStringLiteral("gone")));
        QCOMPARE(store.ListAccounts().size(), 1);
        QCOMPARE(store.ListAccounts().first().Guid, keep.Guid);
        QVERIFY(!store.AccountExists(gone.Guid));
        QVERIFY(store.AccountExists(keep.Guid));
    }

    void fileIsCreatedForItsOwnerOnly()
    {
        TFtpAccountManager store(FileName());
        // A file that does not exist yet lists no accounts. The write that follows creates the
        // file.
        QVERIFY(store.ListAccounts().isEmpty());
        TFtpAccount a;
        a.Guid = QUuid::createUuid();
        a.Pass = QStringLiteral("pw");
        QVERIFY(store.WriteAccount(a));
        const QFileInfo info(FileName());
        QVERIFY(info.exists());
        // Group and others get neither read nor write permission, while the owner can read the
        // file.
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(info.permissions() & QFile::ReadOwner);
    }

private:
    void WriteRaw(const QString &text)
    {
        // Writes the file as UTF-8 directly, without the manager, to set up exact on-disk
        // contents.
        QVERIFY(TestEnv::writeFile(FileName(), text.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestAccountManager)
#include "tst_TFtpAccountManager.moc"
