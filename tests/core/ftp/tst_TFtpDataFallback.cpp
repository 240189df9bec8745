// What the real test server never does, played by a scripted one: refusing PASV and PORT so that
// the client must go on with EPSV and EPRT, and a transfer that starts and then goes silent.
#include "FtpTestUtil.h"

#include "ftp/TFtpClient.h"
#include "ftp/TFtpLogin.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// Scripted control server that refuses PASV and PORT, accepts EPSV and EPRT, and records every
// command line it receives.
class ExtendedOnlyServer : public QObject
{
public:
    // Each received line, trimmed, in arrival order; the tests check the order of commands with
    // it.
    QStringList Commands;
    bool StallListing = false; // answer LIST with 150, then neither data nor a final reply

    // Greets each new connection and answers every complete line. Lines without a line break stay
    // buffered until the rest arrives.
    bool Listen()
    {
        connect(&m_control, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_control.nextPendingConnection();
            // Parenting the socket to the server frees it together with the server.
            socket->setParent(this);
            socket->write("220 extended only\r\n");
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine())
                    Answer(socket, QString::fromUtf8(socket->readLine()).trimmed());
            });
        });
        return m_control.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return m_control.serverPort(); }

private:
    // Picks the reply from the first word of the line alone, whatever the arguments; any verb not
    // handled explicitly gets "200 ok".
    void Answer(QTcpSocket *control, const QString &line)
    {
        Commands << line;
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
        if (verb == QLatin1String("USER")) {
            control->write("331 password\r\n");
        } else if (verb == QLatin1String("PASS") || verb == QLatin1String("TYPE")) {
            control->write("230 ok\r\n");
        } else if (verb == QLatin1String("PASV") || verb == QLatin1String("PORT")) {
            control->write("502 use the extended form\r\n");
        } else if (verb == QLatin1String("EPSV")) {
            // Re-listening on each EPSV gives a new port, and that port goes into the 229 reply.
            m_dataListener.close();
            m_dataListener.listen(QHostAddress::LocalHost);
            control->write(QStringLiteral("229 Entering Extended Passive Mode (|||%1|)\r\n").arg(m_dataListener.serverPort()).toUtf8());
        } else if (verb == QLatin1String("EPRT")) {
            // "EPRT |1|127.0.0.1|port|"
            const QStringList parts = line.mid(5).split(QLatin1Char('|'));
            m_data = new QTcpSocket(this);
            m_data->connectToHost(QHostAddress(parts.value(2)), quint16(parts.value(3).toUInt()));
            // The server connects before replying, blocking for up to 2 s, so the client gets 200
            // only once the data connection exists.
            control->write(m_data->waitForConnected(2000) ? "200 connected\r\n" : "425 cannot connect\r\n");
        } else if (verb == QLatin1String("LIST")) {
            // The kernel has completed the client's connection already; accepting it cannot block.
            if (!m_data && (m_dataListener.hasPendingConnections() || m_dataListener.waitForNewConnection(2000)))
                m_data = m_dataListener.nextPendingConnection();
            // m_data is still null only when EPRT did not connect and no passive connection
            // arrived within 2 s.
            if (!m_data) {
                control->write("425 no data connection\r\n");
                return;
            }
            control->write("150 listing\r\n");
            // Stops after 150, keeping the data connection open without sending anything, so only
            // the client's data idle limit can end the command.
            if (StallListing)
                return;
            m_data->write("-rw-r--r--   1 owner    group         42 Jan  3  2020 only.txt\r\n");
            // The listing line must be written out before the disconnect.
            m_data->waitForBytesWritten(2000);
            m_data->disconnectFromHost();
            // Clearing m_data makes the next LIST wait for a fresh data connection; the old socket
            // is freed with the server.
            m_data = nullptr;
            control->write("226 done\r\n");
        } else {
            control->write("200 ok\r\n");
        }
    }

    // m_control takes the control connections and m_dataListener the passive data connections;
    // m_data holds the data socket until the end of one LIST.
    QTcpServer m_control;
    QTcpServer m_dataListener;
    QTcpSocket *m_data = nullptr;
};

class TestFtpDataFallback : public QObject
{
    Q_OBJECT
private slots:
    void extendedCommandsAfterARefusal_data()
    {
        QTest::addColumn<bool>("passive");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("extended");
        QTest::newRow("passive") << true << "PASV" << "EPSV";
        // The active row holds only the fixed start of the PORT and EPRT arguments, because the
        // port number varies.
        QTest::newRow("active") << false << "PORT 127,0,0,1," << "EPRT |1|127.0.0.1|";
    }

    void extendedCommandsAfterARefusal()
    {
        QFETCH(bool, passive);
        QFETCH(QString, refused);
        QFETCH(QString, extended);
        ExtendedOnlyServer server;
        QVERIFY(server.Listen());
        TFtpClient client;
        // All three limits are long, so the fallback has time to complete.
        client.SetTimeouts({3000, 3000, 3000});
        client.ConnectToHost(MakeFtpConnectionSettings(QStringLiteral("127.0.0.1"), server.Port(), QStringLiteral("u"),
                                                       QStringLiteral("p"), passive, false, {}));
        client.List();
        QVERIFY2(RunClient(client, 8000), qPrintable(client.ErrorString()));
        QCOMPARE(client.LastListing().Items.size(), 1);
        QCOMPARE(client.LastListing().Items.first().Name, QStringLiteral("only.txt"));
        QCOMPARE(client.LastListing().Items.first().Size, qint64(42));
        // QStringList::indexOf with a regular expression needs the whole line to match, so ".*"
        // lets the escaped prefix match any arguments.
        const qsizetype first = server.Commands.indexOf(QRegularExpression(QRegularExpression::escape(refused) + QStringLiteral(".*")));
        const qsizetype second = server.Commands.indexOf(QRegularExpression(QRegularExpression::escape(extended) + QStringLiteral(".*")));
        // The extended command must come right after the refused one, with nothing sent in
        // between.
        QVERIFY2(first >= 0 && second == first + 1, qPrintable(server.Commands.join(QLatin1Char('|'))));
        // The transfer goes ahead on the extended data connection; LIST is the next command.
        QCOMPARE(server.Commands.at(second + 1), QStringLiteral("LIST"));
    }

    void stalledDataConnectionTimesOut()
    {
        ExtendedOnlyServer server;
        server.StallListing = true;
        QVERIFY(server.Listen());
        TFtpClient client;
        // Only the data idle limit is short, so the stalled LIST ends after about 0.3 s.
        client.SetTimeouts({3000, 3000, 300});
        client.ConnectToHost(MakeFtpConnectionSettings(QStringLiteral("127.0.0.1"), server.Port(), QStringLiteral("u"),
                                                       QStringLiteral("p"), true, false, {}));
        client.List();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!RunClient(client, 8000));
        // Well under the 3 s limits, so it was the data idle limit that ended the run.
        QVERIFY(timer.elapsed() < 2500);
        QCOMPARE(client.ErrorString(), QStringLiteral("The data connection was idle for more than 0.3 seconds"));
        QVERIFY(!client.IsConnected()); // the session is out of step after a time-out: it is closed
    }
};

QTEST_GUILESS_MAIN(TestFtpDataFallback)
#include "tst_TFtpDataFallback.moc"
