/*
 * Checks the log-in command sequence for each proxy type by connecting a TFtpClient to
 * ScriptedProxy on loopback. It compares what the proxy received with the expected list, joined
 * with '|'. The same rows check that FtpLoginSequence plans the right number of steps and that the
 * client's log masks every password. A last test checks that an account not using its proxy
 * connects and logs in directly, and that an empty user becomes anonymous.
 */
#include "FtpTestUtil.h"

#include "ftp/TFtpClient.h"
#include "ftp/TFtpLogin.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// QTest columns need a registered meta type, so the enum must be declared before it can be a
// column.
Q_DECLARE_METATYPE(TFtpProxyType)

// A scripted stand-in for an FTP proxy: greets with a multi-line 220, records every command
// and answers USER with 331 (or 230 when told), PASS with 230, SITE and OPEN with 200.
class ScriptedProxy : public QObject
{
public:
    // Every received line, trimmed and in arrival order; the test joins it with '|' to compare.
    QStringList Commands;
    // When set, USER gets 230, so the client must finish logging in without sending PASS.
    bool UserNeedsNoPassword = false;

    bool Listen()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            socket->setParent(this);
            // Only the last line, "220 " with a blank, ends the greeting, so the client must read
            // all three lines before its first command.
            socket->write("220-proxy here\r\n220-second line\r\n220 ready\r\n");
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // One readyRead can bring several lines or half a line; the loop answers each
                // complete line and leaves a partial one for the next signal.
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    Commands << line;
                    // The first blank-separated word, upper-cased, picks the answer, so a
                    // lower-case verb is handled the same way.
                    const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
                    if (verb == QLatin1String("USER"))
                        socket->write(UserNeedsNoPassword ? "230 in\r\n" : "331 password please\r\n");
                    else if (verb == QLatin1String("PASS"))
                        socket->write("230 logged in\r\n");
                    else if (verb == QLatin1String("QUIT"))
                        socket->write("221 bye\r\n"), socket->disconnectFromHost();
                    else
                        socket->write("200 ok\r\n");
                }
            });
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

class TestFtpProxyLogin : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data()
    {
        QTest::addColumn<TFtpProxyType>("type");
        QTest::addColumn<QString>("proxyUser");
        QTest::addColumn<QString>("proxyPass");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("noPassword");
        QTest::addColumn<QString>("expected");
        using P = TFtpProxyType;
        // The port 0 here is replaced with the proxy's port below, and the proxy credentials go
        // unused.
        QTest::newRow("direct") << P::ptNone << "puser" << "ppass" << 0 << false << "USER joe|PASS pw";
        QTest::newRow("direct, USER answered 230") << P::ptNone << "" << "" << 0 << true << "USER joe";
        QTest::newRow("user@site with proxy log-in") << P::ptUserSite << "puser" << "ppass" << 21 << false
                                                     << "USER puser|PASS ppass|USER joe@ftp.example.com|PASS pw";
        QTest::newRow("user@site without proxy user") << P::ptUserSite << "" << "ppass" << 21 << false
                                                      << "USER joe@ftp.example.com|PASS pw";
        // A port other than 21 is appended to the host as :2121; with 21 it is left out.
        QTest::newRow("user@site, other port") << P::ptUserSite << "" << "" << 2121 << false
                                               << "USER joe@ftp.example.com:2121|PASS pw";
        QTest::newRow("site") << P::ptSite << "puser" << "ppass" << 21 << false
                              << "USER puser|PASS ppass|SITE ftp.example.com|USER joe|PASS pw";
        QTest::newRow("open without proxy user") << P::ptOpen << "" << "" << 21 << false
                                                 << "OPEN ftp.example.com|USER joe|PASS pw";
        QTest::newRow("open with proxy user") << P::ptOpen << "puser" << "ppass" << 21 << false
                                              << "USER puser|PASS ppass|OPEN ftp.example.com|USER joe|PASS pw";
        // This type needs no separate proxy log-in. The proxy user joins the USER argument, and
        // the proxy password is appended to PASS after '@' only when it is set.
        QTest::newRow("user/pass with proxy password") << P::ptUserPass << "puser" << "ppass" << 21 << false
                                                       << "USER joe@puser@ftp.example.com|PASS pw@ppass";
        QTest::newRow("user/pass without proxy password") << P::ptUserPass << "puser" << "" << 21 << false
                                                          << "USER joe@puser@ftp.example.com|PASS pw";
        QTest::newRow("transparent") << P::ptTransparent << "puser" << "ppass" << 21 << false
                                     << "USER puser|PASS ppass|USER joe|PASS pw";
        QTest::newRow("transparent without proxy user") << P::ptTransparent << "" << "" << 21 << false << "USER joe|PASS pw";
    }

    void sequences()
    {
        QFETCH(TFtpProxyType, type);
        QFETCH(QString, proxyUser);
        QFETCH(QString, proxyPass);
        QFETCH(int, port);
        QFETCH(bool, noPassword);
        QFETCH(QString, expected);

        ScriptedProxy proxy;
        proxy.UserNeedsNoPassword = noPassword;
        QVERIFY(proxy.Listen());
        // The proxy host is loopback and its port is the scripted server's, so every proxied row
        // talks to ScriptedProxy.
        TFtpProxySettings p{type, QStringLiteral("127.0.0.1"), proxy.Port(), proxyUser, proxyPass};
        TFtpConnectionSettings s = MakeFtpConnectionSettings(QStringLiteral("ftp.example.com"), port, QStringLiteral("joe"),
                                                             QStringLiteral("pw"), true, true, p);
        if (type == TFtpProxyType::ptNone) {
            // A direct connection goes to the account's own host and port.
            s.Host = QStringLiteral("127.0.0.1");
            s.Port = proxy.Port();
        }
        // The plan keeps its PASS step even when USER is answered with 230, so a noPassword row
        // expects one step more than commands sent: "USER joe" gives 0 + 1 + 1 = 2.
        QCOMPARE(FtpLoginSequence(s).size(), expected.count(QLatin1Char('|')) + 1 + (noPassword ? 1 : 0));

        TFtpClient client;
        client.SetTimeouts({3000, 3000, 3000});
        LogRecorder log(client);
        client.ConnectToHost(s);
        // RunClient waits up to 5 s, longer than each of the client's 3 s timeouts, so a stalled
        // step shows up through the client's ErrorString.
        QVERIFY2(RunClient(client, 5000), qPrintable(client.ErrorString()));
        QVERIFY(client.IsConnected());
        // After the log-in the client asks for the server's features (UTF-8 names).
        QCOMPARE(proxy.Commands.join(QLatin1Char('|')), expected + QStringLiteral("|FEAT"));

        // Passwords, the proxy's included, never reach the log.
        const QStringList sent = log.Lines.filter(QStringLiteral("COMMAND:> "));
        // Each command the proxy got has exactly one logged COMMAND line, in the same order, which
        // lets the loop pair them by index.
        QCOMPARE(sent.size(), proxy.Commands.size());
        for (qsizetype i = 0; i < sent.size(); ++i) {
            // The check goes by the raw command, so the joined "pw@ppass" form must also be masked
            // to "PASS *".
            if (proxy.Commands.at(i).startsWith(QLatin1String("PASS")))
                QCOMPARE(sent.at(i), QStringLiteral("COMMAND:> PASS *"));
            else
                QCOMPARE(sent.at(i), QStringLiteral("COMMAND:> ") + proxy.Commands.at(i));
        }
        // The multi-line greeting arrives whole, each line logged as it came.
        QVERIFY(log.Lines.contains(QStringLiteral("220-second line")));
    }

    void proxyIsIgnoredWhenTheAccountDoesNotUseIt()
    {
        // The proxy settings are filled in, but this account's flags say not to use them.
        const TFtpProxySettings p{TFtpProxyType::ptSite, QStringLiteral("proxy.example.com"), 8021, QStringLiteral("u"), QStringLiteral("p")};
        const TFtpConnectionSettings s = MakeFtpConnectionSettings(QStringLiteral("ftp.example.com"), 2121, QStringLiteral("joe"),
                                                                   QStringLiteral("pw"), false, false, p);
        QCOMPARE(FtpControlHost(s), QStringLiteral("ftp.example.com"));
        QCOMPARE(FtpControlPort(s), quint16(2121));
        QCOMPARE(FtpLoginSequence(s), QList<TFtpLoginStep>({{QStringLiteral("USER joe"), false}, {QStringLiteral("PASS pw"), true}}));
        const TFtpConnectionSettings viaProxy = MakeFtpConnectionSettings(QStringLiteral("ftp.example.com"), 21, QString(),
                                                                          QString(), false, true, p);
        QCOMPARE(FtpControlHost(viaProxy), QStringLiteral("proxy.example.com"));
        QCOMPARE(FtpControlPort(viaProxy), quint16(8021));
        // Steps 0 to 2 are the ptSite proxy log-in and SITE, so steps 3 and 4 are the account
        // log-in. With an empty user and password it uses anonymous and guestuser@.
        QCOMPARE(FtpLoginSequence(viaProxy).at(3).Command, QStringLiteral("USER anonymous"));
        QCOMPARE(FtpLoginSequence(viaProxy).at(4).Command, QStringLiteral("PASS guestuser@"));
    }
};

QTEST_GUILESS_MAIN(TestFtpProxyLogin)
#include "tst_TFtpProxyLogin.moc"
