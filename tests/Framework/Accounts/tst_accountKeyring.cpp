// Account passwords and the desktop keyring, through the account dialog: without a keyring the
// file keeps them enciphered as before; with one (a session bus and a keyring daemon this test
// starts itself) a saved account's password leaves accounts.dat for the keyring, an older file
// still loads, and a transfer logs in with the password read back from the keyring.
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "FtpTestServer.h"
#include "TestEnv.h"
#include "Accounts/tvFtpAccountForm.h"
#include "Accounts/tvFtpManagerForm.h"
#include "Host/TServices.h"
#include "ftp/TFtpAccountManager.h"
#include "ftp/TRemoteFileService.h"
#include "security/ISecretStore.h"
#include "security/tvSecurity.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of one account's section of accounts.dat.
QByteArray Section(const QByteArray &file, const QUuid &guid)
{
    const QByteArray head = '[' + guid.toString(QUuid::WithBraces).toUpper().toLatin1() + ']';
    const qsizetype start = file.indexOf(head);
    if (start < 0)
        return QByteArray();
    const qsizetype end = file.indexOf("\n[", start);
    return file.mid(start, end < 0 ? -1 : end - start);
}

// A private session bus and a gnome-keyring daemon with an unlocked login keyring, in a folder
// of their own; both end with the object.
class TKeyringSession
{
public:
    ~TKeyringSession()
    {
        for (QProcess *p : {&m_keyring, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill(), p->waitForFinished(3000);
            }
        }
    }

    // Starts both and returns the bus address; empty (with Error()) when a step failed.
    QString Start()
    {
        const QString busPath = m_dir.filePath(QStringLiteral("bus"));
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--address=unix:path=") + busPath});
        if (!m_bus.waitForStarted(5000))
            return Fail(QStringLiteral("dbus-daemon: ") + m_bus.errorString());
        QByteArray line;
        QDeadlineTimer deadline(10000);
        while (!line.contains('\n') && !deadline.hasExpired() && m_bus.state() == QProcess::Running) {
            m_bus.waitForReadyRead(200);
            line += m_bus.readAllStandardOutput();
        }
        const QString address = QString::fromUtf8(line.trimmed());
        if (address.isEmpty())
            return Fail(QStringLiteral("dbus-daemon printed no address: ") + QString::fromLocal8Bit(m_bus.readAllStandardError()));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted(5000))
            return Fail(QStringLiteral("gnome-keyring-daemon: ") + m_keyring.errorString());
        m_keyring.write("test-keyring-password");
        m_keyring.closeWriteChannel();
        return address;
    }
    QString Error() const { return m_error; }

private:
    QString Fail(const QString &error)
    {
        m_error = error;
        return QString();
    }
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_error;
};

} // namespace

class tst_accountKeyring : public QObject
{
    Q_OBJECT

    TTestPrompter m_prompter;
    FtpTestServer m_server;
    QStringList m_boxes;
    std::unique_ptr<TKeyringSession> m_session;

    static QString AccountsFile() { return UserFolder() + QStringLiteral("accounts.dat"); }

    // The account dialog as the user fills it, Apply pressed; true once the dialog accepted.
    bool SaveFromDialog(const QUuid &guid, const QString &password)
    {
        TFtpAccountForm form;
        form.LoadAccount(guid);
        form.AccName->setText(QStringLiteral("Keyring site"));
        form.AccHost->setText(QStringLiteral("127.0.0.1"));
        form.AccRdir->setText(QStringLiteral("/"));
        form.AccUser->setText(FtpTestServer::User());
        if (!QTest::qWaitFor([&] { return form.AccPass->isEnabled(); }, 10000))
            return false;
        form.AccPass->setText(password);
        form.AccPort->setValue(m_server.Port());
        form.findChild<QPushButton *>(QStringLiteral("Apply"))->click();
        return QTest::qWaitFor([&] { return form.result() == QDialog::Accepted; }, 15000);
    }

    // What the dialog shows in the password field once it has read the account.
    QString PasswordShown(const QUuid &guid)
    {
        TFtpAccountForm form;
        form.LoadAccount(guid);
        if (!QTest::qWaitFor([&] { return form.AccPass->isEnabled(); }, 10000))
            return QStringLiteral("<still reading>");
        return form.AccPass->text();
    }

    // Downloads a file of the account's server through the program's remote-file service.
    QString Download(const QUuid &guid)
    {
        bool done = false;
        QString result;
        TestServices::Get().RemoteFiles().DownloadRemoteFile(guid, QStringLiteral("/hello.txt"), [&](const TResult<QByteArray> &bytes) {
            done = true;
            result = bytes ? QString::fromLatin1(bytes.value()) : bytes.error();
        });
        return QTest::qWaitFor([&] { return done; }, 20000) ? result : QStringLiteral("<no answer>");
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_boxes << text;
            return TMessageAnswer::Ok;
        };
        QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("hello.txt")), "hello"));
    }

    // No session bus: the dialog writes the password into accounts.dat, enciphered, as before.
    void withoutAKeyringTheFileKeepsThePassword()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        TestServices::End();
        QVERIFY(!TestServices::Get().Keyring());
        const QUuid guid = QUuid::createUuid();
        QVERIFY(SaveFromDialog(guid, FtpTestServer::Password()));
        const QByteArray raw = ReadAll(AccountsFile());
        QVERIFY(raw.contains("Pass="));
        QVERIFY2(!raw.contains(FtpTestServer::Password().toLatin1()), raw.constData());
        QVERIFY(!raw.contains("Secrets="));
        QCOMPARE(PasswordShown(guid), FtpTestServer::Password());
        QCOMPARE(Download(guid), QStringLiteral("hello"));
        QCOMPARE(m_boxes, QStringList());
    }

    void withAKeyringThePasswordLeavesTheFile()
    {
        if (TestEnv::findProgram(QStringLiteral("dbus-daemon")).isEmpty()
            || TestEnv::findProgram(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            QSKIP("dbus-daemon or gnome-keyring-daemon is not installed");
        // An account stored before there was a keyring, with its enciphered password.
        TFtpAccount old;
        old.Guid = QUuid::createUuid();
        old.Name = QStringLiteral("Older account");
        old.Host = QStringLiteral("127.0.0.1");
        old.Port = m_server.Port();
        old.User = FtpTestServer::User();
        old.Pass = FtpTestServer::Password();
        QVERIFY(GetFtpAccountManager().WriteAccount(old));
        old.Name = QStringLiteral("Keyring site"); // what SaveFromDialog types
        TestServices::End();

        m_session = std::make_unique<TKeyringSession>();
        const QString address = m_session->Start();
        QVERIFY2(!address.isEmpty(), qPrintable(m_session->Error()));
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        // The daemon takes its name on the bus a moment after it starts.
        QTRY_VERIFY_WITH_TIMEOUT(TKeyringProbe(), 10000);
        TServices &services = TestServices::Get();
        QVERIFY(services.Keyring());
        QVERIFY(services.Keyring()->IsKeyring());

        // The older file loads unchanged and still logs in.
        QCOMPARE(PasswordShown(old.Guid), FtpTestServer::Password());
        QCOMPARE(Download(old.Guid), QStringLiteral("hello"));
        QVERIFY(Section(ReadAll(AccountsFile()), old.Guid).contains("Pass="));

        // Saved from the dialog: the password moves into the keyring, the file keeps none.
        QVERIFY(SaveFromDialog(old.Guid, FtpTestServer::Password()));
        const QByteArray raw = ReadAll(AccountsFile());
        const QByteArray section = Section(raw, old.Guid);
        QVERIFY2(!section.isEmpty() && !section.contains("Pass="), raw.constData());
        QVERIFY(section.contains("Secrets=keyring"));
        QVERIFY2(!raw.contains(FtpTestServer::Password().toLatin1()), raw.constData());
        bool read = false;
        QString inKeyring;
        services.Keyring()->ReadSecret(TFtpAccountManager::PasswordKey(old.Guid), this, [&](const TResult<QString> &secret) {
            read = true;
            inKeyring = secret ? secret.value() : secret.error();
        });
        QTRY_VERIFY_WITH_TIMEOUT(read, 10000);
        QCOMPARE(inKeyring, FtpTestServer::Password());

        // A new run reads it back from the keyring: the dialog shows it, a transfer logs in.
        TestServices::End();
        QVERIFY(TestServices::Get().Keyring());
        QVERIFY(GetFtpAccountManager().ReadAccount(old.Guid).Pass.isEmpty()); // not in the file
        QCOMPARE(Download(old.Guid), QStringLiteral("hello"));
        QCOMPARE(PasswordShown(old.Guid), FtpTestServer::Password());
        QCOMPARE(m_boxes, QStringList());

        // Deleting the account takes its keyring item too.
        QVERIFY(GetFtpAccountManager().DeleteAccount(old.Guid));
        QTRY_VERIFY_WITH_TIMEOUT(KeyringHolds(TFtpAccountManager::PasswordKey(old.Guid)) == QString(), 10000);
    }

    // The proxy page with a keyring: the password goes there, the settings keep none, and a
    // connection through the proxy gets it back.
    void proxyPasswordGoesToTheKeyring()
    {
        if (!m_session)
            QSKIP("no keyring session");
        {
            TFtpManagerForm form;
            form.show();
            form.ProxyOptions();
            form.ProxyTypeBox->setCurrentIndex(int(TFtpProxyType::ptUserPass));
            form.ProxyHostEdit->setText(QStringLiteral("proxy.local"));
            form.ProxyUserEdit->setText(QStringLiteral("agent"));
            form.ProxyPassEdit->setText(QStringLiteral("proxy-secret"));
            form.findChild<QPushButton *>(QStringLiteral("Apply"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(!form.ProxyPageShown(), 10000);
        }
        QVERIFY(GetConfiguration().ProxyPassInKeyring);
        QVERIFY(GetConfiguration().StoredProxyPass().isEmpty());
        TestServices::End(); // the settings are written
        const QByteArray settings = ReadAll(UserFolder() + QStringLiteral("settings.dat"));
        QVERIFY(!settings.isEmpty());
        QVERIFY2(!settings.contains(EncryptText(QStringLiteral("proxy-secret")).toLatin1()), settings.constData());

        TestServices::Get();
        TFtpManagerForm form;
        form.show();
        form.ProxyOptions();
        QTRY_COMPARE_WITH_TIMEOUT(form.ProxyPassEdit->text(), QStringLiteral("proxy-secret"), 10000);

        TFtpAccount viaProxy;
        viaProxy.Guid = QUuid::createUuid();
        viaProxy.Host = QStringLiteral("ftp.example.org");
        viaProxy.User = QStringLiteral("someone");
        viaProxy.Pass = QStringLiteral("pw");
        viaProxy.Prxy = true;
        QVERIFY(GetFtpAccountManager().WriteAccount(viaProxy));
        bool loaded = false;
        QString proxyPassword;
        GetFtpAccountManager().LoadConnectionSettings(viaProxy.Guid, ProxySettingsFrom(GetConfiguration()), this,
                                                      [&](const TResult<TFtpConnectionSettings> &s) {
                                                          loaded = true;
                                                          proxyPassword = s ? s->Proxy.Password : s.error();
                                                      });
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 10000);
        QCOMPARE(proxyPassword, QStringLiteral("proxy-secret"));
        QVERIFY(GetFtpAccountManager().DeleteAccount(viaProxy.Guid));
        QCOMPARE(m_boxes, QStringList());
    }

    void cleanupTestCase()
    {
        TestServices::End();
        m_session.reset();
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    static bool TKeyringProbe();
    QString KeyringHolds(const QString &key)
    {
        bool read = false;
        QString value;
        TestServices::Get().Keyring()->ReadSecret(key, this, [&](const TResult<QString> &secret) {
            read = true;
            value = secret ? secret.value() : QStringLiteral("<error>");
        });
        return QTest::qWaitFor([&] { return read; }, 10000) ? value : QStringLiteral("<no answer>");
    }
};

#include "TKeyringSecretStore.h"

bool tst_accountKeyring::TKeyringProbe() { return TKeyringSecretStore::SessionHasKeyring(); }

QTEST_MAIN(tst_accountKeyring)
#include "tst_accountKeyring.moc"
