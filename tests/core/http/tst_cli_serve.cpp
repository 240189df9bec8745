/*
 * Runs the serve command as a separate process against a temporary document root and checks it
 * through HTTP, its standard error and its exit status. The start helper launches the command with
 * the folder as the last argument and reads the first line it prints to learn the real port. Each
 * test then sends requests to that port and ends the process with terminate or a raw signal,
 * expecting a normal exit with code 0. initTestCase must run first, because it writes the page and
 * scripts that the later tests request. Bad arguments are checked apart from the rest, only by
 * exit code and error text.
 */
#include "HttpTestClient.h"
#include "ProcessProbe.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <thread>

#include <csignal>

// The serve command as a user runs it: a separate process, stopped by a signal.
class tst_cli_serve : public QObject
{
    Q_OBJECT

private:
    // Document root shared by every test; a script written by one test stays there for the tests
    // after it.
    QTemporaryDir m_dir;

    void write(const QString &name, const QByteArray &content)
    {
        QVERIFY(TestEnv::writeFile(m_dir.filePath(name), content));
    }

    // bounded(20000) gives 0..19999, so base ports fall in 18000..37999.
    static quint16 randomBase() { return static_cast<quint16>(18000 + QRandomGenerator::global()->bounded(20000)); }

    // Starts the command and returns the port of the URL it prints first (0 on failure).
    quint16 start(QProcess &process, const QStringList &options)
    {
        process.start(TestEnv::binary(QStringLiteral("ambrix-cli")),
                      QStringList{QStringLiteral("serve")} + options + QStringList{m_dir.path()});
        // 0 is the only failure signal, so callers check the returned port rather than the process
        // state.
        if (!process.waitForStarted(5000))
            return 0;
        QElapsedTimer timer;
        timer.start();
        // Polls in 200 ms slices for up to 10 s until a whole line is buffered; if none comes,
        // readLine returns an empty array and the URL check below yields 0.
        while (!process.canReadLine() && timer.elapsed() < 10000)
            process.waitForReadyRead(200);
        const QUrl url(QString::fromUtf8(process.readLine().trimmed()));
        if (url.scheme() != QLatin1String("http") || url.host() != QLatin1String("127.0.0.1"))
            return 0;
        return static_cast<quint16>(url.port());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFile::exists(TestEnv::binary(QStringLiteral("ambrix-cli"))), "ambrix-cli must be built first");
        write(QStringLiteral("start.html"), "start page");
        write(QStringLiteral("hello.pl"), "print \"Content-type: text/plain\\n\\nhello\";\n");
        write(QStringLiteral("hello.cgi"), "print \"Content-type: text/plain\\n\\ncgi ran\";\n");
        write(QStringLiteral("sleepy.pl"), "sleep 60;\n");
    }

    void servesWithOptions()
    {
        const quint16 base = randomBase();
        QTcpServer blocker; // the configured port is taken: the printed URL shows where it went
        QVERIFY(blocker.listen(QHostAddress::LocalHost, base));
        QProcess process;
        // The index list names a missing file first so fallback to the second shows; the *.CGI
        // mask differs in case from hello.cgi; the time-out of 1 bounds sleepy.pl.
        const quint16 port = start(process, {QStringLiteral("--port"), QString::number(base),
                                             QStringLiteral("--index"), QStringLiteral("missing.html,start.html"),
                                             QStringLiteral("--masks"), QStringLiteral("*.pl;*.CGI"),
                                             QStringLiteral("--timeout"), QStringLiteral("1")});
        // A port above base shows the command moved past the blocked port instead of failing.
        QVERIFY(port > base);
        // / goes through the index list: missing.html is skipped and start.html is served.
        QCOMPARE(HttpTestClient::Request(port, "GET", "/").body, QByteArray("start page"));
        QCOMPARE(HttpTestClient::Request(port, "GET", "/hello.pl").body, QByteArray("hello"));
        // hello.cgi runs as a script only if the *.CGI mask matches regardless of case.
        QCOMPARE(HttpTestClient::Request(port, "GET", "/hello.cgi").body, QByteArray("cgi ran"));
        QElapsedTimer timer;
        timer.start();
        // sleepy.pl sleeps 60 s, so a 500 in under 5 s shows the time-out option took effect.
        QCOMPARE(HttpTestClient::Request(port, "GET", "/sleepy.pl").status, 500);
        QVERIFY(timer.elapsed() < 5000);
        // On Unix terminate sends SIGTERM; the command must still exit normally with code 0.
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // What scripts write to standard error is printed there, under the request's line.
    void scriptErrorsGoToStandardError()
    {
        write(QStringLiteral("warned.pl"), "print \"Content-type: text/plain\\n\\n\";\nwarn \"careful\";\nprint \"done\";\n");
        QProcess process;
        const quint16 port = start(process, {QStringLiteral("--port"), QString::number(randomBase())});
        QVERIFY(port != 0);
        QCOMPARE(HttpTestClient::Request(port, "GET", "/hello.pl").body, QByteArray("hello"));
        const HttpTestClient::Reply reply = HttpTestClient::Request(port, "GET", "/warned.pl?x=1");
        QCOMPARE(reply.body, QByteArray("done"));

        const QByteArray line = "  careful at " + QFileInfo(m_dir.filePath(QStringLiteral("warned.pl"))).canonicalFilePath().toUtf8()
                                + " line 2.\n";
        QByteArray errors;
        // Standard error arrives in pieces, so each retry appends what is new until the warning
        // appears or 10 s pass.
        QTRY_VERIFY_WITH_TIMEOUT((errors += process.readAllStandardError()).contains(line), 10000);
        // Method, target and protocol, then the status and a time in ms, for the request that ran
        // warned.pl.
        const QByteArray request = "GET /warned.pl?x=1 HTTP/1.1 \xe2\x86\x92 200, ";
        QVERIFY2(errors.startsWith(request), errors.constData()); // the quiet script before it printed nothing
        // " ms\n" right before the warning, after the request line, places the warning under its
        // own request.
        QVERIFY2(errors.indexOf(" ms\n" + line) > request.size(), errors.constData());
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
    }

    void stopsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void stopsCleanlyOnSignal()
    {
        QFETCH(int, signal);
        // The random marker becomes the script's process title via $0, so ProcessProbe counts
        // exactly this script's process.
        const QByteArray marker = "ambrix-serve-" + QByteArray::number(QRandomGenerator::global()->generate());
        write(QStringLiteral("marked.pl"), "$0 = '" + marker + "'; sleep 60;\n");
        QProcess process;
        const quint16 port = start(process, {QStringLiteral("--port"), QString::number(randomBase())});
        QVERIFY(port != 0);
        HttpTestClient::Reply reply;
        // The request blocks while the script sleeps, so it runs on its own thread; jthread joins
        // on scope exit if an assertion returns early.
        std::jthread client([&] { reply = HttpTestClient::Request(port, "GET", "/marked.pl", {}, {}, 20000); });
        // Waits until the script is running before signalling, so the test proves a live child is
        // ended.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countWithMarker(marker), 1, 15000);

        QElapsedTimer timer;
        timer.start();
        ::kill(static_cast<pid_t>(process.processId()), signal);
        QVERIFY(process.waitForFinished(10000));
        // The stopped server drops the connection, so the request returns well before its own 20 s
        // limit.
        client.join();
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // No process with the marker remains: stopping on the signal also ended the script.
        QCOMPARE(ProcessProbe::countWithMarker(marker), 0);
        // A short request to the old port must fail, showing the listener is gone.
        QVERIFY(!HttpTestClient::Request(port, "GET", "/hello.pl", {}, {}, 2000).ok);
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Each row gives the arguments after serve and a fragment the error must contain; /tmp
        // exists, so in the option rows only the option is at fault.
        QTest::newRow("no folder") << QStringList{} << QStringLiteral("no document root");
        QTest::newRow("missing folder") << QStringList{QStringLiteral("/nonexistent/folder")} << QStringLiteral("not a folder");
        QTest::newRow("bad port") << QStringList{QStringLiteral("--port"), QStringLiteral("http"), QStringLiteral("/tmp")}
                                  << QStringLiteral("--port");
        QTest::newRow("port too big") << QStringList{QStringLiteral("--port"), QStringLiteral("70000"), QStringLiteral("/tmp")}
                                      << QStringLiteral("--port");
        QTest::newRow("bad timeout") << QStringList{QStringLiteral("--timeout"), QStringLiteral("0"), QStringLiteral("/tmp")}
                                     << QStringLiteral("--timeout");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose"), QStringLiteral("/tmp")}
                                        << QStringLiteral("--verbose");
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcess process;
        process.start(TestEnv::binary(QStringLiteral("ambrix-cli")), QStringList{QStringLiteral("serve")} + arguments);
        QVERIFY(process.waitForFinished(10000));
        // Exit code 2 for every usage error, with nothing printed on standard output.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        const QString error = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(error.contains(message), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(tst_cli_serve)
#include "tst_cli_serve.moc"
