/*
 * Runs TidCGIRunner2 against real Perl children started in a temporary document root. request()
 * fills a TCgiRequestInfo as if a server had already mapped the document to a script file under
 * root(). Each test then either checks the entry list from BuildEnvironment or calls Execute and
 * reads the streamed body. initTestCase sets process variables and writes the shared scripts, and
 * later tests rely on both. The tests also check the BeforeExecute and AfterExecute hooks,
 * time-outs, and that TerminateAll closes the runner until AllowRuns opens it again.
 */
#include "http/TidCGIRunner2.h"

#include "../tests/support/ProcessProbe.h"
#include "../tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Execute must answer every failed start with this exact text and status 500;
// failedStartsAnswer500 also checks its length.
const QByteArray cTimeOutMsg = "<html><body><h1><center>Process was terminated.</body></html>";

// Writes the environment block it was started with, byte for byte, as its body.
const char *const cEnvironDump = R"PERL(
binmode STDOUT;
open my $f, '<', '/proc/self/environ' or die;
binmode $f;
local $/;
my $env = <$f>;
print "Content-type: application/octet-stream\n\n", $env;
)PERL";

// Keeps only the name part of each NAME=value entry, so the order can be compared without values
// that differ between machines.
QByteArrayList names(const QList<QByteArray> &entries)
{
    QByteArrayList out;
    for (const QByteArray &entry : entries)
        out.append(entry.left(entry.indexOf('=')));
    return out;
}

} // namespace

class tst_topCGI : public QObject
{
    Q_OBJECT

private:
    // Document root for all tests. Scripts are written under it, and the runner gets root() with
    // its trailing slash.
    QTemporaryDir m_dir;
    // Interpreter path found in initTestCase and passed to every Execute and BuildEnvironment
    // call.
    QString m_perl;

    QString root() const { return m_dir.path() + QLatin1Char('/'); }

    // With executable set, owner execute bits are added, so the runner can start the file itself
    // rather than through the interpreter.
    void write(const QString &relative, const QByteArray &content, bool executable = false)
    {
        const QString path = root() + relative;
        QVERIFY(TestEnv::writeFile(path, content));
        QFile file(path);
        if (executable)
            QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser));
    }

    // Builds a request as a server would hand it over: ScriptFile is the cleaned absolute path
    // under the root. For POST, Content-Length matches params, so "a=1" gives Content-Length 3,
    // and a form Content-Type is added.
    TCgiRequestInfo request(const QString &document, const QString &method = QStringLiteral("GET"),
                            const QByteArray &params = QByteArray())
    {
        TCgiRequestInfo info;
        info.Document = document;
        info.ScriptFile = QDir::cleanPath(root() + document); // what a server approved
        info.Command = method;
        info.Version = QStringLiteral("HTTP/1.1");
        info.Host = QStringLiteral("127.0.0.1:8080");
        info.RemoteIP = QStringLiteral("127.0.0.1");
        info.LocalIP = QStringLiteral("127.0.0.1");
        info.LocalPort = 8080;
        info.UnparsedParams = params;
        info.RawHeaders = {{"Host", "127.0.0.1:8080"}, {"Cache-Control", "no-cache"}};
        if (method == QLatin1String("POST"))
            info.RawHeaders.append({{"Content-Length", QByteArray::number(params.size())},
                                    {"Content-Type", "application/x-www-form-urlencoded"}});
        return info;
    }

private slots:
    // The variables are set in the test process itself. TEMP and AMBRIX_PASS_OTHER must not reach
    // children, while the listed names must. TWO_B is set before TWO_A, yet environmentOrder
    // expects A first for the wildcard entry.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_perl = TestEnv::findProgram(QStringLiteral("perl"));
        QVERIFY(!m_perl.isEmpty());
        qputenv("TEMP", "/tmp/not-for-children");
        qputenv("AMBRIX_PASS_ONE", "1");
        qputenv("AMBRIX_PASS_TWO_B", "b");
        qputenv("AMBRIX_PASS_TWO_A", "a");
        qputenv("AMBRIX_PASS_OTHER", "not listed");
        write(QStringLiteral("cgi-bin/environ.pl"), cEnvironDump);
        // A shebang script marked executable that prints its argument count and $0, so a direct
        // start can be told apart from an interpreter start with a script argument.
        write(QStringLiteral("bin/tool.exe"),
              "#!" + m_perl.toUtf8() + "\nprint \"Content-type: text/plain\\n\\nargs=\", scalar(@ARGV), \"\\n0=$0\\n\";\n",
              true);
    }

    // Rows switch on PHP variables, POST (no QUERY_STRING), and a runner with no server name (no
    // SERVER_SOFTWARE).
    void environmentOrder_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("php");
        QTest::addColumn<bool>("server");

        QTest::newRow("get") << QStringLiteral("GET") << false << true;
        QTest::newRow("post") << QStringLiteral("POST") << false << true;
        QTest::newRow("get with php variables") << QStringLiteral("GET") << true << true;
        QTest::newRow("without a server") << QStringLiteral("GET") << false << false;
    }

    // Builds the full expected name list in the exact order the runner must emit it. The optional
    // groups depend on the row: the four PHP names appear only with PHPSupport.
    void environmentOrder()
    {
        QFETCH(QString, method);
        QFETCH(bool, php);
        QFETCH(bool, server);

        QByteArrayList expected;
        if (server)
            expected << "SERVER_SOFTWARE";
        expected << "HTTP_CONTENT_TYPE" << "CONTENT_TYPE" << "URL";
        if (php)
            expected << "PHPRC" << "REDIRECT_STATUS" << "HTTP_REDIRECT_STATUS" << "REDIRECT_URL";
        expected << "CONTENT_LENGTH" << "HTTP_CONTENT_LENGTH" << "SERVER_NAME" << "SERVER_PROTOCOL" << "SERVER_PORT"
                 << "GATEWAY_INTERFACE" << "REQUEST_METHOD" << "SCRIPT_NAME";
        if (method != QLatin1String("POST"))
            expected << "QUERY_STRING";
        expected << "REMOTE_ADDR" << "REMOTE_HOST";
        // These names are expected only if the test process has them set, so the list matches on
        // any platform.
        for (const char *name : {"SystemRoot", "COMSPEC", "WINDIR"}) {
            if (qEnvironmentVariableIsSet(name))
                expected << name;
        }
        expected << "PATH" << "PATH_INFO" << "REQUEST_URI" << "PATH_TRANSLATED" << "SCRIPT_FILENAME" << "HTTP_DATE"
                 << "HTTP_CACHE_CONTROL" << "HTTP_ACCEPT" << "HTTP_FROM" << "HTTP_HOST" << "HTTP_IF_MODIFIED_SINCE"
                 << "HTTP_REFERER" << "HTTP_CONTENT_ENCODING" << "HTTP_CONTENT_VERSION" << "HTTP_DERIVED_FROM"
                 << "HTTP_EXPIRES" << "HTTP_TITLE" << "HTTP_CONNECTION" << "HTTP_AUTHORIZATION"
                 << "HTTP_ACCEPT_LANGUAGE" << "HTTP_ACCEPT_ENCODING" << "HTTP_USER_AGENT" << "HTTP_COOKIE"
                 << "SERVER_ADDR" << "DOCUMENT_ROOT" << "SERVER_ADMIN"
                 // then the passed names of the program's own environment, in the setting's order
                 << "AMBRIX_PASS_ONE" << "AMBRIX_PASS_TWO_A" << "AMBRIX_PASS_TWO_B"
                 // then the request headers the entries above do not name, Proxy never
                 << "HTTP_X_REQUESTED_WITH" << "HTTP_DNT";

        TidCGIRunner2 runner;
        runner.PHPSupport = php;
        if (server)
            runner.SetServer(QStringLiteral("Tolvane+HTTP Server"));
        // The passed list mixes a name that is not set, which must produce no entry, a wildcard,
        // and PATH. PATH already has a fixed slot, so it does not show up again among the passed
        // names.
        runner.SetPassedEnvironment({QStringLiteral("AMBRIX_PASS_ONE"), QStringLiteral("AMBRIX_PASS_MISSING"),
                                     QStringLiteral("AMBRIX_PASS_TWO_*"), QStringLiteral("PATH")});
        TCgiRequestInfo info = request(QStringLiteral("/cgi-bin/environ.pl"), method, "a=1");
        // X-Requested-With and DNT have no fixed slot and must come last in request order.
        // User-Agent fills its fixed HTTP_USER_AGENT slot, and Proxy must not appear at all.
        info.RawHeaders.append({{"X-Requested-With", "XMLHttpRequest"}, {"Proxy", "http://evil.invalid/"},
                                {"DNT", "1"}, {"User-Agent", "probe"}});
        const QList<QByteArray> built = runner.BuildEnvironment(m_perl, info, root(), QString());
        QCOMPARE(names(built), expected);

        // The child gets exactly this block and nothing of the program's own environment.
        TCgiResponseInfo response;
        runner.Execute(m_perl, info, response, root(), QString());
        QCOMPARE(response.ResponseNo, 200);
        QVERIFY(response.Body);
        QByteArray environ = response.Body->ReadAll();
        // /proc/self/environ ends every entry with NUL. Chopping the last one and splitting gives
        // exactly the entries, which must equal the built list in order.
        QVERIFY(environ.endsWith('\0'));
        environ.chop(1);
        QCOMPARE(environ.split('\0'), QByteArrayList(built.cbegin(), built.cend()));
        QVERIFY(!environ.contains("TEMP="));
        QVERIFY(!environ.contains("evil"));
        QVERIFY(built.contains("AMBRIX_PASS_TWO_A=a"));
    }

    // The fourth BuildEnvironment argument is the extra path. It has to reach PATH_INFO,
    // PATH_TRANSLATED and REQUEST_URI, and SERVER_NAME takes the Host header with its port.
    void environmentValues()
    {
        TidCGIRunner2 runner;
        runner.PHPSupport = true;
        runner.PHPIniPath = QStringLiteral("/etc/php");
        runner.ServerAdmin = QStringLiteral("admin@");
        TCgiRequestInfo info = request(QStringLiteral("/cgi-bin/environ.pl"));
        QMap<QByteArray, QByteArray> env;
        for (const QByteArray &entry : runner.BuildEnvironment(m_perl, info, root(), QStringLiteral("/extra/info"))) {
            const qsizetype eq = entry.indexOf('=');
            env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        QCOMPARE(env.value("PATH_INFO"), QByteArray("/extra/info"));
        QCOMPARE(env.value("HTTP_CACHE_CONTROL"), QByteArray("no-cache"));
        QCOMPARE(env.value("HTTP_HOST"), QByteArray("127.0.0.1:8080"));
        QCOMPARE(env.value("SERVER_NAME"), QByteArray("127.0.0.1:8080"));
        QCOMPARE(env.value("PHPRC"), QByteArray("/etc/php"));
        QCOMPARE(env.value("REDIRECT_URL"), QByteArray("/cgi-bin/environ.pl"));
        QCOMPARE(env.value("SERVER_ADMIN"), QByteArray("admin@"));
        // DOCUMENT_ROOT keeps root() as passed, trailing slash included, while the two paths below
        // are built from the cleaned root.
        QCOMPARE(env.value("DOCUMENT_ROOT"), root().toUtf8());
        // With extra path, PATH_TRANSLATED is where it lies under the root; the script is named apart.
        QCOMPARE(env.value("PATH_TRANSLATED"), QDir::cleanPath(root()).toUtf8() + "/extra/info");
        QCOMPARE(env.value("SCRIPT_FILENAME"), QDir::cleanPath(root()).toUtf8() + "/cgi-bin/environ.pl");
        QCOMPARE(env.value("REQUEST_URI"), QByteArray("/cgi-bin/environ.pl/extra/info"));
        QCOMPARE(env.value("PATH"), qgetenv("PATH"));
        // The interpreter path equal to the document path (case ignored) is taken as it is.
        info.Document = QStringLiteral("/usr/bin/PERL");
        const QList<QByteArray> same = runner.BuildEnvironment(QStringLiteral("/usr/bin/perl"), info, root(), QString());
        QVERIFY(same.contains("SCRIPT_FILENAME=/usr/bin/perl"));
    }

    // The rows show ScriptName ending the script at a segment ending in ".exe", with case ignored:
    // "/bin/TOOL.EXE/x/y" gives "/bin/TOOL.EXE". "exec.pl" shows that the letters inside a name do
    // not cut it.
    void scriptName_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("scriptName");
        QTest::newRow("plain script") << QStringLiteral("/cgi-bin/test.pl") << QStringLiteral("/cgi-bin/test.pl");
        QTest::newRow("program") << QStringLiteral("/bin/tool.exe") << QStringLiteral("/bin/tool.exe");
        QTest::newRow("program with path info") << QStringLiteral("/bin/tool.exe/extra") << QStringLiteral("/bin/tool.exe");
        QTest::newRow("upper case") << QStringLiteral("/bin/TOOL.EXE/x/y") << QStringLiteral("/bin/TOOL.EXE");
        QTest::newRow("letters exe elsewhere") << QStringLiteral("/cgi-bin/exec.pl") << QStringLiteral("/cgi-bin/exec.pl");
    }

    // The static ScriptName result must match SCRIPT_NAME and URL in the built environment, while
    // REQUEST_URI keeps the whole document.
    void scriptName()
    {
        QFETCH(QString, document);
        QFETCH(QString, scriptName);
        QCOMPARE(TidCGIRunner2::ScriptName(document), scriptName);
        TidCGIRunner2 runner;
        const QList<QByteArray> env = runner.BuildEnvironment(m_perl, request(document), root(), QString());
        QVERIFY(env.contains("SCRIPT_NAME=" + scriptName.toUtf8()));
        QVERIFY(env.contains("URL=" + scriptName.toUtf8()));
        QVERIFY(env.contains("REQUEST_URI=" + document.toUtf8()));
    }

    void programStartedDirectly()
    {
        TidCGIRunner2 runner;
        TCgiResponseInfo response;
        // m_perl is passed as the interpreter, but the executable document is started itself, with
        // $0 being its cleaned absolute path.
        runner.Execute(m_perl, request(QStringLiteral("/bin/tool.exe")), response, root(), QString());
        QCOMPARE(response.ResponseNo, 200);
        QVERIFY(response.Body);
        // No script argument: the program itself was started, not the interpreter with a script.
        QCOMPARE(response.Body->ReadAll(), "args=0\n0=" + QDir::cleanPath(root()).toUtf8() + "/bin/tool.exe\n");
    }

    // Three ways a start fails: an interpreter path that does not exist, a program path followed
    // by extra path, and a ".exe" file without execute bits. An empty interpreter means m_perl is
    // used.
    void failedStartsAnswer500_data()
    {
        QTest::addColumn<QString>("interpreter");
        QTest::addColumn<QString>("document");
        QTest::newRow("no interpreter") << QStringLiteral("/nonexistent/perl") << QStringLiteral("/cgi-bin/environ.pl");
        QTest::newRow("program path with extra path") << QString() << QStringLiteral("/bin/tool.exe/extra");
        QTest::newRow("not a program") << QString() << QStringLiteral("/cgi-bin/environ.pl.exe");
    }

    // Each failed start must still fire both hooks exactly once and return the message length from
    // Execute. It must leave no body behind.
    void failedStartsAnswer500()
    {
        QFETCH(QString, interpreter);
        QFETCH(QString, document);
        // Written without the executable flag, so the third row cannot be started as a program.
        // Rewriting it on every row does no harm.
        write(QStringLiteral("cgi-bin/environ.pl.exe"), "not executable");
        TidCGIRunner2 runner;
        int before = 0;
        int after = 0;
        // Only calls whose sender is this runner are counted, so a wrong sender pointer would
        // leave a count at 0.
        runner.BeforeExecute = [&](TidCGIRunner2 *sender) { before += sender == &runner; };
        runner.AfterExecute = [&](TidCGIRunner2 *sender) { after += sender == &runner; };
        TCgiResponseInfo response;
        const int length = runner.Execute(interpreter.isEmpty() ? m_perl : interpreter, request(document), response,
                                          root(), QString());
        QCOMPARE(response.ResponseNo, 500);
        QCOMPARE(response.ContentText, cTimeOutMsg);
        QCOMPARE(response.ContentLength, qint64(cTimeOutMsg.size()));
        QCOMPARE(length, int(cTimeOutMsg.size()));
        QVERIFY(!response.Body);
        QCOMPARE(before, 1);
        QCOMPARE(after, 1);
    }

    // AfterExecute must wait for the body stream to be released, not for Execute to return. Once
    // the body is reset, no run is counted as running.
    void afterExecuteFiresWhenTheBodyIsDone()
    {
        TidCGIRunner2 runner;
        int after = 0;
        runner.AfterExecute = [&](TidCGIRunner2 *) { ++after; };
        TCgiResponseInfo response;
        runner.Execute(m_perl, request(QStringLiteral("/cgi-bin/environ.pl")), response, root(), QString());
        QVERIFY(response.Body);
        QCOMPARE(after, 0);
        response.Body->ReadAll();
        response.Body.reset();
        QCOMPARE(after, 1);
        QCOMPARE(runner.RunningCount(), 0);
    }

    void terminateAllEndsRunningChildren()
    {
        // The random marker becomes the child's $0, so ProcessProbe counts this child and no other
        // process on the machine.
        const QByteArray marker = "ambrix-cgi-" + QByteArray::number(QRandomGenerator::global()->generate());
        write(QStringLiteral("wait.pl"), "$0 = '" + marker + "'; sleep 60;\n");
        TidCGIRunner2 runner;
        // A 30 s time-out is far above the 5 s bound below, so the 500 can only come from
        // TerminateAll.
        runner.SetTimeOut(30000);
        std::atomic<int> status{0};
        // Execute blocks while the child runs, so it runs on a worker thread and the main thread
        // ends it.
        std::thread worker([&] {
            TCgiResponseInfo response;
            runner.Execute(m_perl, request(QStringLiteral("/wait.pl")), response, root(), QString());
            status = response.ResponseNo;
        });
        // A failed check below must not leave the worker running (its destructor would abort).
        struct TJoinGuard
        {
            TidCGIRunner2 &Runner;
            std::thread &Worker;
            // TerminateAll comes before join, since the child would otherwise sleep for its full
            // 60 s and the join would wait that long.
            ~TJoinGuard()
            {
                if (Worker.joinable()) {
                    Runner.TerminateAll();
                    Worker.join();
                }
            }
        } guard{runner, worker};
        // Gives the child up to 15 s to appear before the runner is expected to report it as
        // running.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countWithMarker(marker), 1, 15000);
        QCOMPARE(runner.RunningCount(), 1);
        QElapsedTimer timer;
        timer.start();
        runner.TerminateAll();
        worker.join();
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(status.load(), 500);
        QCOMPARE(ProcessProbe::countWithMarker(marker), 0);
        QCOMPARE(runner.RunningCount(), 0);

        // Closed until allowed again: nothing is left running behind a stopping server.
        TCgiResponseInfo refused;
        runner.Execute(m_perl, request(QStringLiteral("/cgi-bin/environ.pl")), refused, root(), QString());
        QCOMPARE(refused.ResponseNo, 500);
        // Execute started refusing after TerminateAll; AllowRuns opens the runner again for the
        // next run.
        runner.AllowRuns();
        TCgiResponseInfo allowed;
        runner.Execute(m_perl, request(QStringLiteral("/cgi-bin/environ.pl")), allowed, root(), QString());
        QCOMPARE(allowed.ResponseNo, 200);
        // The child stays ours (perhaps ended, not yet reaped) until its body is done with.
        QCOMPARE(ProcessProbe::countChildren(::getpid()), 1);
        allowed.Body.reset();
        // Releasing the body lets the runner reap the child; up to 5 s are allowed for it to go.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countChildren(::getpid()), 0, 5000);
    }

    // The script flushes its headers and "part", then sleeps. With a 1 s time-out, ReadAll must
    // return the partial body with TimedOut set, well before 5 s, and no child may remain once the
    // body is released.
    void headersThenTimeOutEndsTheStream()
    {
        write(QStringLiteral("late.pl"), "$| = 1; print \"Content-type: text/plain\\n\\npart\"; sleep 60;\n");
        TidCGIRunner2 runner;
        runner.SetTimeOut(1000);
        TCgiResponseInfo response;
        QElapsedTimer timer;
        timer.start();
        runner.Execute(m_perl, request(QStringLiteral("/late.pl")), response, root(), QString());
        QVERIFY(response.Body);
        QCOMPARE(response.Body->ReadAll(), QByteArray("part"));
        QVERIFY(response.Body->TimedOut());
        QVERIFY(timer.elapsed() < 5000);
        response.Body.reset();
        QCOMPARE(ProcessProbe::countChildren(::getpid()), 0);
    }
};

QTEST_GUILESS_MAIN(tst_topCGI)
#include "tst_TidCGIRunner2.moc"
