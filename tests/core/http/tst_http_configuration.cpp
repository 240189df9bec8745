/*
 * Links a settings object to a live HTTP module and checks that the port and the CGI time-out flow
 * both ways: values set on the configuration reach the module, and the module's values, including
 * a port it had to move to, are what the configuration reports. The module must be attached with
 * SetHttpServerControl before these calls; once detached, the configuration keeps the last values
 * it saw.
 */
#include "http/tvHttpModule.h"
#include "settings/tvConfiguration.h"

#include "HttpTestClient.h"
#include "TestEnv.h"
#include "TestResult.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The settings object reads and writes the port and the CGI time-out through the server, so
// that a port the server had to move up to is the port that gets saved.
class tst_http_configuration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void portAndTimeOutPassThrough()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QFile page(root.path() + QStringLiteral("/page.txt"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("served");
        page.close();

        THttpModule module;
        module.Settings().SetDocumentRoot(root.path());
        auto config = std::make_unique<TConfiguration>();
        config->SetHttpServerControl(&module);

        const int base = 18000 + QRandomGenerator::global()->bounded(20000);
        config->SetPort(base);
        QCOMPARE(module.DefaultPort(), base);
        QVERIFY(!module.IsRunning()); // a stopped server stays stopped

        QTcpServer blocker;
        QVERIFY(blocker.listen(QHostAddress::LocalHost, static_cast<quint16>(base)));
        // With base held by the blocker, starting moves the server to a higher port, which the
        // configuration must then report.
        VERIFY_RESULT(module.RestartServer(true));
        QVERIFY(config->Port() > base);
        QCOMPARE(config->Port(), module.DefaultPort());
        QCOMPARE(HttpTestClient::Request(static_cast<quint16>(config->Port()), "GET", "/page.txt").body, QByteArray("served"));

        const int moved = config->Port();
        // Setting the port the server already has must leave it running on that port.
        config->SetPort(moved);
        QVERIFY(module.IsRunning());
        QCOMPARE(module.DefaultPort(), moved);

        const int other = base + 300;
        config->SetPort(other);
        QVERIFY(module.IsRunning());
        // >= because other may itself be taken, in which case the server moves up from it while
        // staying up.
        QVERIFY(module.DefaultPort() >= other);
        QCOMPARE(HttpTestClient::Request(static_cast<quint16>(module.DefaultPort()), "GET", "/page.txt").body,
                 QByteArray("served"));

        config->SetCgiTimeOut(2500);
        QCOMPARE(module.CgiTimeOutMs(), 2500);
        // A change made on the module side shows up through the configuration.
        module.SetCgiTimeOutMs(7000);
        QCOMPARE(config->CgiTimeOut(), 7000);

        config->SetHttpServerControl(nullptr);
        QCOMPARE(config->Port(), module.DefaultPort()); // kept when the server leaves
        QCOMPARE(config->CgiTimeOut(), 7000);
    }
};

QTEST_GUILESS_MAIN(tst_http_configuration)
#include "tst_http_configuration.moc"
