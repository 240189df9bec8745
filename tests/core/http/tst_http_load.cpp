/*
 * Puts one HTTP module under many simultaneous clients and checks that every reply is right and
 * that no child processes, runner entries or open descriptors remain afterwards. initTestCase
 * writes a Perl script and a 4096-byte page and starts the module once; both tests share it.
 * concurrentClients warms the server and takes a descriptor baseline before the burst.
 * stopUnderLoad stops and restarts the server 15 times while 40 threads keep sending requests,
 * re-reading the port after each restart because it may move.
 */
#include "http/tvHttpModule.h"
#include "http/TidCGIRunner2.h"

#include "HttpTestClient.h"
#include "ProcessProbe.h"
#include "TestEnv.h"
#include "TestResult.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

// Many clients at once against one server: every answer must be right, and afterwards the
// server must hold no more descriptors or child processes than before.
class tst_http_load : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<THttpModule> m_module;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString perl = TestEnv::findProgram(QStringLiteral("perl"));
        QVERIFY(!perl.isEmpty());
        QFile script(m_dir.path() + QStringLiteral("/hello.pl"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("print \"Content-type: text/plain\\n\\nhello $ENV{QUERY_STRING}\\n\";\n");
        script.close();
        QFile page(m_dir.path() + QStringLiteral("/page.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QByteArray(4096, 'p'));
        page.close();

        m_module = std::make_unique<THttpModule>();
        m_module->Settings().SetDocumentRoot(m_dir.path());
        m_module->Settings().SetInterpreterPath(perl);
        // A 60 s CGI time-out, far above what one run of the script needs even under 200 clients.
        m_module->SetCgiTimeOutMs(60000);
        m_module->SetDefaultPort(static_cast<quint16>(18000 + QRandomGenerator::global()->bounded(20000)));
        VERIFY_RESULT(m_module->RestartServer(true));
    }

    void cleanupTestCase() { m_module.reset(); }

    void concurrentClients_data()
    {
        QTest::addColumn<bool>("cgi");
        QTest::newRow("static file") << false;
        QTest::newRow("cgi script") << true;
    }

    void concurrentClients()
    {
        QFETCH(bool, cgi);
        constexpr int clients = 200;
        constexpr int requestsEach = 10;
        // Read once: the server is not restarted during this test.
        const quint16 port = static_cast<quint16>(m_module->DefaultPort());

        // One request first, so that lazily created resources do not count as leaks.
        QCOMPARE(HttpTestClient::Request(port, "GET", cgi ? "/hello.pl?warm" : "/page.html").status, 200);
        // Waits for the warm-up script to be reaped before the descriptor baseline is taken.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countChildren(::getpid()), 0, 5000);
        // Baseline that later counts must not exceed.
        const int fdsBefore = ProcessProbe::settledFdCount();

        std::atomic<int> good{0};
        std::atomic<int> bad{0};
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> threads;
        threads.reserve(clients);
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                for (int r = 0; r < requestsEach; ++r) {
                    // A tag such as 17-3 makes each CGI reply unique, so a reply delivered to the
                    // wrong client would not match.
                    const QByteArray tag = QByteArray::number(c) + '-' + QByteArray::number(r);
                    const HttpTestClient::Reply reply =
                        HttpTestClient::Request(port, "GET", cgi ? "/hello.pl?" + tag : QByteArray("/page.html"), {}, {},
                                                60000);
                    // The script echoes its query after "hello " and ends with a newline; the
                    // static page is 4096 p bytes.
                    const QByteArray expected = cgi ? "hello " + tag + "\n" : QByteArray(4096, 'p');
                    if (reply.status == 200 && reply.body == expected)
                        ++good;
                    else
                        ++bad;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        // 200 clients times 10 requests gives 2000 requests in total.
        qInfo("%d requests in %lld ms", clients * requestsEach, static_cast<long long>(timer.elapsed()));
        QCOMPARE(bad.load(), 0);
        QCOMPARE(good.load(), clients * requestsEach);

        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countChildren(::getpid()), 0, 10000);
        // The runner's own count must also be 0, not only the process table's view of children.
        QCOMPARE(m_module->CGIRunner().RunningCount(), 0);
        // <= rather than ==, since descriptors unrelated to the server may close in the meantime.
        QTRY_VERIFY2_WITH_TIMEOUT(ProcessProbe::countOpenFds() <= fdsBefore, "descriptors were left open", 10000);
    }

    // Stopping while requests of every kind are under way (error pages, scripts, files) must
    // neither hang nor leave children behind, and the server must start again each time.
    void stopUnderLoad()
    {
        // Atomic because the main thread rewrites it after each restart while client threads read
        // it.
        std::atomic<quint16> port{static_cast<quint16>(m_module->DefaultPort())};
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0};
        std::vector<std::thread> threads;
        // c % 4 picks the target, so of 40 clients 20 ask for the missing page, 10 for the script
        // and 10 for the static page.
        const QByteArrayList targets{"/missing.html", "/missing.html", "/hello.pl?x", "/page.html"};
        for (int c = 0; c < 40; ++c) {
            threads.emplace_back([&, c] {
                while (!stop) {
                    // Failures are expected while the server is stopped; only answered requests
                    // count.
                    if (HttpTestClient::Request(port, "GET", targets.at(c % targets.size()), {}, {}, 10000).ok)
                        ++answered;
                }
            });
        }
        for (int round = 0; round < 15; ++round) {
            const int before = answered.load();
            // At least 50 new answers before each stop, so requests are in flight when it happens.
            QTRY_VERIFY_WITH_TIMEOUT(answered.load() > before + 50, 10000);
            // Stopping runs on another thread so that a hang ends in a fatal message after 20 s
            // rather than a blocked test.
            auto stopped = std::async(std::launch::async, [this] { return m_module->RestartServer(false); });
            if (stopped.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
                qFatal("stopping the server under load did not finish");
            QVERIFY(stopped.get());
            QCOMPARE(m_module->CGIRunner().RunningCount(), 0);
            VERIFY_RESULT(m_module->RestartServer(true));
            // The restarted server may sit on another port; clients pick it up on their next
            // request.
            port = static_cast<quint16>(m_module->DefaultPort());
        }
        stop = true;
        for (std::thread &t : threads)
            t.join();
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countChildren(::getpid()), 0, 10000);
        // After all rounds the server still runs scripts correctly.
        QCOMPARE(HttpTestClient::Request(port, "GET", "/hello.pl?again").body, QByteArray("hello again\n"));
    }
};

QTEST_GUILESS_MAIN(tst_http_load)
#include "tst_http_load.moc"
