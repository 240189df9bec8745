// The account dialog's protocol choice and its "Test connection", against real servers the test
// starts on 127.0.0.1: pyftpdlib for plain FTP, vsftpd with TLS and a self-signed certificate,
// OpenSSH's sshd with a host key made for the run, and a listener that never answers.
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "FtpTestServer.h"
#include "PeerServers.h"
#include "TestEnv.h"
#include "Accounts/tvFtpAccountForm.h"
#include "ftp/TFtpAccountManager.h"
#include "util/tvPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

// Drives TFtpAccountForm directly. Message boxes go through m_prompter, and the plain FTP server
// in m_ftp is started once for all tests.
class tst_accountConnection : public QObject
{
    Q_OBJECT

    TTestPrompter m_prompter;
    // Texts of every message box shown. The list is cleared before each test, and the tests expect
    // it to stay empty, since results are reported inside the dialog.
    QStringList m_boxes;
    // Started once in initTestCase and shared by every test; its root holds hello.pl and a cgi-bin
    // folder.
    FtpTestServer m_ftp;

    // Sets every field that Test connection and Apply need. The protocol is set before the port,
    // because changing the protocol can replace the port with the new protocol's default.
    static void Fill(TFtpAccountForm &form, TRemoteProtocol protocol, quint16 port, const QString &user,
                     const QString &password, const QString &folder = QStringLiteral("/"))
    {
        form.AccName->setText(QStringLiteral("Test site"));
        form.AccHost->setText(QStringLiteral("127.0.0.1"));
        form.SetProtocol(protocol);
        form.AccPort->setValue(port);
        form.AccRdir->setText(folder);
        form.AccUser->setText(user);
        form.AccPass->setText(password);
    }

    // Presses "Test connection" and waits for the test to end; the report.
    static QString RunTest(TFtpAccountForm &form)
    {
        // The click only starts the test. The wait keeps the event loop turning for up to 30
        // seconds until IsTesting turns false.
        form.TestButton->click();
        // A timeout returns a marker string, so the callers' contains checks fail and print it
        // instead of hanging.
        if (!QTest::qWaitFor([&] { return !form.IsTesting(); }, 30000))
            return QStringLiteral("<still testing>");
        return form.TestReport();
    }

private slots:
    void initTestCase()
    {
        // User configuration is sent to an isolated folder before SetUpFolders, so accounts.dat
        // and settings are written there.
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        // Called for its side effect; the returned object is not kept.
        TestServices::Get();
        // Every box is recorded and answered Ok, so none blocks the run.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_boxes << text;
            return TMessageAnswer::Ok;
        };
        // On failure the server's own error text is printed.
        QVERIFY2(m_ftp.Start(), qPrintable(m_ftp.Error()));
        QVERIFY(TestEnv::writeFile(m_ftp.FilePath(QStringLiteral("hello.pl")), "print 1;\n"));
        // With hello.pl this gives the root two entries, which the listing row of
        // testConnectionReports expects.
        QVERIFY(QDir(m_ftp.Root()).mkdir(QStringLiteral("cgi-bin")));
    }
    // Boxes from one test must not count against the next.
    void init() { m_boxes.clear(); }

    // The port follows the protocol's default until the user sets one of his own.
    void portFollowsTheProtocol_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("expected");
        // Each row gives the protocol before, the port set, the protocol after and the port
        // expected. A default port moves with the protocol: 21 on FTP becomes 22 on SFTP.
        QTest::newRow("FTP to SFTP") << int(TRemoteProtocol::rpFtp) << 21 << int(TRemoteProtocol::rpSftp) << 22;
        QTest::newRow("SFTP to FTP with TLS") << int(TRemoteProtocol::rpSftp) << 22 << int(TRemoteProtocol::rpFtps) << 21;
        // A port that is not the old protocol's default is the user's own and is kept: 2121 stays
        // 2121 on SFTP.
        QTest::newRow("own port stays") << int(TRemoteProtocol::rpFtp) << 2121 << int(TRemoteProtocol::rpSftp) << 2121;
        // Port 21 is not SFTP's default of 22, so it counts as the user's own and is kept on the
        // switch to FTP.
        QTest::newRow("own port on SFTP stays") << int(TRemoteProtocol::rpSftp) << 21 << int(TRemoteProtocol::rpFtp) << 21;
    }
    void portFollowsTheProtocol()
    {
        QFETCH(int, from);
        QFETCH(int, port);
        QFETCH(int, to);
        QFETCH(int, expected);
        TFtpAccountForm form;
        // A fresh UUID matches no stored account, so the form starts from a new account.
        form.LoadAccount(QUuid::createUuid());
        form.SetProtocol(TRemoteProtocol(from));
        // The port is set between the two protocol changes, so the second SetProtocol must decide
        // whether it is still a default.
        form.AccPort->setValue(port);
        form.SetProtocol(TRemoteProtocol(to));
        QCOMPARE(form.AccPort->value(), expected);
        // Passive mode and the proxy are FTP's; the SSH log-in is SFTP's.
        const bool sftp = TRemoteProtocol(to) == TRemoteProtocol::rpSftp;
        // isVisibleTo checks visibility relative to the form, so it works although the form is
        // never shown.
        QCOMPARE(form.AccPasv->isEnabled(), !sftp);
        QCOMPARE(form.SftpBox->isVisibleTo(&form), sftp);
        QCOMPARE(form.TlsBox->isVisibleTo(&form), TRemoteProtocol(to) == TRemoteProtocol::rpFtps);
    }

    // An SFTP account with a key: no password asked for, and the passphrase stored only when the
    // user asks to keep it.
    void keyAccountIsStored_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("passphrase kept") << true;
        QTest::newRow("passphrase asked for") << false;
    }
    void keyAccountIsStored()
    {
        QFETCH(bool, keep);
        TFtpAccountForm form;
        const QUuid guid = QUuid::createUuid();
        form.LoadAccount(guid);
        // The password is left empty: with key log-in the password field is disabled and must not
        // be marked invalid.
        Fill(form, TRemoteProtocol::rpSftp, 2222, QStringLiteral("deploy"), QString());
        form.AccAuth->setCurrentIndex(form.AccAuth->findData(int(TSftpAuth::saKeyFile)));
        QVERIFY(!form.AccPass->isEnabled());
        // The first Apply has no key file, so it must be refused with only the key field marked.
        form.DoApply();
        QVERIFY(IsMarkedInvalid(form.AccKeyFile)); // a key log-in needs its key
        QVERIFY(!IsMarkedInvalid(form.AccPass));
        form.AccKeyFile->setText(QStringLiteral("/home/deploy/.ssh/id_ed25519"));
        form.AccPassphrase->setText(QStringLiteral("correct horse"));
        form.AccKeepPassphrase->setChecked(keep);
        form.DoApply();
        // Polled rather than compared once, so acceptance may arrive later in the event loop.
        QTRY_COMPARE(form.result(), int(QDialog::Accepted));

        const TFtpAccount stored = GetFtpAccountManager().ReadAccount(guid);
        QCOMPARE(stored.Protocol, TRemoteProtocol::rpSftp);
        QCOMPARE(stored.Port, 2222);
        QCOMPARE(stored.Auth, TSftpAuth::saKeyFile);
        QCOMPARE(stored.KeyFile, QStringLiteral("/home/deploy/.ssh/id_ed25519"));
        // A kept passphrase is read back as typed; one not kept reads as empty.
        QCOMPARE(stored.Passphrase, keep ? QStringLiteral("correct horse") : QString());
        QFile file(UserFolder() + QStringLiteral("accounts.dat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // In neither row may the passphrase appear in clear in accounts.dat.
        QVERIFY(!file.readAll().contains("correct horse"));

        // Shown again as stored.
        TFtpAccountForm again;
        again.LoadAccount(guid);
        QCOMPARE(again.Protocol(), TRemoteProtocol::rpSftp);
        QCOMPARE(again.AccPort->value(), 2222);
        // The keep checkbox is restored from the stored account.
        QCOMPARE(again.AccKeepPassphrase->isChecked(), keep);
        // Deleted so that later tests see no leftover account.
        QVERIFY(GetFtpAccountManager().DeleteAccount(guid));
    }

    // What the test reports for a plain FTP server, step by step.
    void testConnectionReports_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");   // each appears in the report
        QTest::addColumn<QStringList>("unexpected"); // none does
        // Each listed text must appear somewhere in the report, and no text from the last column
        // may appear.
        QTest::newRow("listing of the start folder")
            << FtpTestServer::Password() << "/"
            << QStringList{"Connecting to 127.0.0.1 port", "(FTP)", "Connected and logged in.", "Remote directory: /",
                           "2 entries: ", "cgi-bin/", "hello.pl", "The connection works."}
            << QStringList{"Not connected"};
        // A refused log-in reports "Not connected: " followed by a reason, and none of the success
        // lines.
        QTest::newRow("wrong password") << "wrong" << "/" << QStringList{"Not connected: "}
                                        << QStringList{"Connected and logged in.", "The connection works."};
        // The log-in succeeds but the start folder cannot be opened: both lines appear, and the
        // final success line does not.
        QTest::newRow("missing start folder")
            << FtpTestServer::Password() << "/nowhere"
            << QStringList{"Connected and logged in.", "Connected, but the remote directory cannot be opened: "}
            << QStringList{"The connection works."};
    }
    void testConnectionReports()
    {
        QFETCH(QString, password);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, unexpected);
        TFtpAccountForm form;
        form.LoadAccount(QUuid::createUuid());
        form.show();
        Fill(form, TRemoteProtocol::rpFtp, m_ftp.Port(), FtpTestServer::User(), password, folder);
        const QString report = RunTest(form);
        // A failed check prints the text that was looked for together with the whole report.
        for (const QString &text : expected)
            QVERIFY2(report.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + report));
        for (const QString &text : unexpected)
            QVERIFY2(!report.contains(text), qPrintable(text + QStringLiteral(" in:\n") + report));
        // Plain FTP offers no certificate to trust, so the trust button stays hidden.
        QVERIFY(form.TrustButton->isHidden());
        // Once the test has ended, the button's caption is back to starting a test.
        QCOMPARE(form.TestButton->text(), QStringLiteral("&Test connection"));
        QCOMPARE(m_boxes, QStringList()); // reported in the dialog, not in boxes
    }

    // A server that accepts the connection and then says nothing: the test runs without holding
    // the window, and its button stops it.
    void cancelStopsATestOfASilentServer()
    {
        // Listens on a free local port but never accepts or writes, so the client waits for a
        // greeting that never comes.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        TFtpAccountForm form;
        form.LoadAccount(QUuid::createUuid());
        form.show();
        Fill(form, TRemoteProtocol::rpFtp, silent.serverPort(), QStringLiteral("user"), QStringLiteral("pw"));
        form.TestButton->click();
        QVERIFY(form.IsTesting());
        // Waits until the client's connection has reached the listener, so the test is really
        // stuck on the server before it is cancelled.
        QTRY_VERIFY(silent.hasPendingConnections() || silent.nextPendingConnection());
        // While a test runs, the same button serves to cancel it.
        QCOMPARE(form.TestButton->text(), QStringLiteral("&Cancel test"));
        form.TestButton->click();
        // The cancel takes effect at once, without waiting on the server, and the report's last
        // line is "Cancelled.".
        QVERIFY(!form.IsTesting());
        QVERIFY(form.TestReport().endsWith(QStringLiteral("Cancelled.")));
        QCOMPARE(form.TestButton->text(), QStringLiteral("&Test connection"));
        // The dialog is usable again: a second test runs to its end.
        Fill(form, TRemoteProtocol::rpFtp, m_ftp.Port(), FtpTestServer::User(), FtpTestServer::Password());
        QVERIFY(RunTest(form).contains(QStringLiteral("The connection works.")));
    }

    // A self-signed certificate or an unknown host key is shown with its SHA-256 fingerprint;
    // "Trust" connects again accepting exactly that one, and Apply keeps the certificate.
    void trustingThePeer_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::newRow("FTP with TLS, self-signed certificate") << int(TRemoteProtocol::rpFtps);
        QTest::newRow("SFTP, unknown host key") << int(TRemoteProtocol::rpSftp);
    }
    void trustingThePeer()
    {
        QFETCH(int, protocol);
        const bool tls = TRemoteProtocol(protocol) == TRemoteProtocol::rpFtps;
        // Missing gives the name of the server program that is not installed, and an empty string
        // when everything is present; the row is skipped otherwise.
        const QString missing = tls ? VsftpdTestServer::Missing() : SshdTestServer::Missing();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));
        // Only the server for this row's protocol is created; it lives until the end of the test.
        std::unique_ptr<VsftpdTestServer> vsftpd;
        std::unique_ptr<SshdTestServer> sshd;
        TFtpAccountForm form;
        const QUuid guid = QUuid::createUuid();
        form.LoadAccount(guid);
        form.show();
        QString fingerprintShown;
        if (tls) {
            vsftpd = std::make_unique<VsftpdTestServer>();
            QVERIFY2(vsftpd->Start(), qPrintable(vsftpd->Error()));
            QVERIFY(TestEnv::writeFile(vsftpd->FilePath(QStringLiteral("index.html")), "<p>hi</p>\n"));
            Fill(form, TRemoteProtocol::rpFtps, vsftpd->Port(), VsftpdTestServer::User(), VsftpdTestServer::Password());
            // For TLS, the expected line is built from the certificate fingerprint formatted as
            // the dialog shows it; for SSH, the server supplies the whole string.
            fingerprintShown = QStringLiteral("SHA-256 fingerprint: ") + FingerprintForDisplay(vsftpd->Fingerprint());
        } else {
            sshd = std::make_unique<SshdTestServer>();
            QVERIFY2(sshd->Start(), qPrintable(sshd->Error()));
            QVERIFY(TestEnv::writeFile(sshd->FilePath(QStringLiteral("index.html")), "<p>hi</p>\n"));
            // SFTP logs in with a key file instead of a password, and starts in the server's root
            // folder.
            Fill(form, TRemoteProtocol::rpSftp, sshd->Port(), sshd->User(), QString(), sshd->Root());
            form.AccAuth->setCurrentIndex(form.AccAuth->findData(int(TSftpAuth::saKeyFile)));
            form.AccKeyFile->setText(sshd->KeyFile());
            fingerprintShown = sshd->HostKeyFingerprint();
        }
        const QString first = RunTest(form);
        // The first run stops at the unknown peer: its fingerprint is shown, and the log-in is
        // never reached.
        QVERIFY2(first.contains(fingerprintShown), qPrintable(first));
        QVERIFY2(!first.contains(QStringLiteral("Connected and logged in.")), qPrintable(first));
        QVERIFY(!form.TrustButton->isHidden());

        form.TrustButton->click();
        // Trust starts a new run, whose output is appended to the same report.
        QTRY_VERIFY_WITH_TIMEOUT(!form.IsTesting(), 30000);
        // Only the text after the first run is checked, so the second run's lines are not confused
        // with the first.
        const QString second = form.TestReport().mid(first.size());
        QVERIFY2(second.contains(QStringLiteral("index.html")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("The connection works.")), qPrintable(second));
        QVERIFY(form.TrustButton->isHidden());

        // Apply after the trusted run stores the account with its trust decision.
        form.DoApply();
        QTRY_COMPARE(form.result(), int(QDialog::Accepted));
        const TFtpAccount stored = GetFtpAccountManager().ReadAccount(guid);
        QCOMPARE(stored.Protocol, TRemoteProtocol(protocol));
        // A certificate is trusted for this account; an SSH host key goes to Ambrix's list.
        QCOMPARE(stored.TrustedCertificate, tls ? NormalizeFingerprint(vsftpd->Fingerprint()) : QString());
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(GetFtpAccountManager().DeleteAccount(guid));
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(tst_accountConnection)
#include "tst_accountConnection.moc"
