/*
 * Drives one HTTP module, started in initTestCase on a random loopback port over a temporary
 * document root, with raw requests, and checks the CGI environment, parsing of script output,
 * static and index files, confinement of request paths to the root, method handling, time-outs,
 * streaming, connection reuse, stopping and port changes. initTestCase builds the root, a second
 * folder outside it reached through symbolic links, and a sibling folder named like the root; the
 * path tests depend on all three. Tests share the module, and those that change the interpreter,
 * index list, time-out or running state put it back so later tests see the first setup. Port tests
 * that need a fresh server make their own module.
 */
#include "http/tvHttpModule.h"
#include "http/TidCGIRunner2.h"

#include "HttpTestClient.h"
#include "ProcessProbe.h"
#include "TestEnv.h"
#include "TestResult.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using HttpTestClient::Reply;
using Headers = QList<QPair<QByteArray, QByteArray>>;
using EnvMap = QMap<QByteArray, QByteArray>;

namespace {

// The exact body a script gets when it runs past its time-out; compared byte for byte.
const QByteArray cTimeOutMsg = "<html><body><h1><center>Process was terminated.</body></html>";

// Prints its environment (sorted) and, hex-encoded, its whole standard input.
const char *const cEnvScript = R"PERL(
binmode STDOUT;
print "Content-type: text/plain\n\n";
for my $k (sort keys %ENV) { print "$k=$ENV{$k}\n"; }
my $in = do { local $/; <STDIN> };
$in = '' unless defined $in;
print "STDIN=", unpack('H*', $in), "\n";
)PERL";

// Splits the reply body into NAME=value pairs at the first '=', so QUERY_STRING=a=1&b=2 gives key
// QUERY_STRING and value a=1&b=2. Lines with no '=' or starting with one are skipped, and a later
// duplicate key overwrites an earlier one.
QMap<QByteArray, QByteArray> parseEnv(const QByteArray &body)
{
    QMap<QByteArray, QByteArray> env;
    for (const QByteArray &line : body.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            env.insert(line.left(eq), line.mid(eq + 1));
    }
    return env;
}

} // namespace

class tst_tvHttpModule : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Folder outside the root; links in the root point into it, and nothing from it may ever be
    // served.
    QTemporaryDir m_outside;
    std::unique_ptr<THttpModule> m_module;
    QString m_perl;

    QString root() const { return m_dir.path(); }
    // Re-read on each call because a restart or port change may move the server.
    quint16 port() const { return static_cast<quint16>(m_module->DefaultPort()); }

    void write(const QString &relative, const QByteArray &content, bool executable = false)
    {
        const QString path = root() + QLatin1Char('/') + relative;
        QVERIFY(TestEnv::writeFile(path, content));
        QFile file(path);
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }

    Reply get(const QByteArray &target, const Headers &headers = {})
    {
        return HttpTestClient::Request(port(), "GET", target, headers);
    }

    static quint16 randomBase() { return static_cast<quint16>(18000 + QRandomGenerator::global()->bounded(20000)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_outside.isValid());
        m_perl = TestEnv::findProgram(QStringLiteral("perl"));
        QVERIFY2(!m_perl.isEmpty(), "perl is needed");
        // Set in the test's own environment so the GET row can check that TEMP does not reach
        // scripts.
        qputenv("TEMP", "/tmp/should-not-reach-scripts");

        write(QStringLiteral("cgi-bin/env.pl"), cEnvScript);
        // Same script under a name containing exe, for the row checking it still runs through
        // perl.
        write(QStringLiteral("cgi-bin/exec.pl"), cEnvScript);
        write(QStringLiteral("upper.PL"), "print \"Content-type: text/plain\\n\\nran as script\";\n");
        write(QStringLiteral("plain.cgi"), "print \"Content-type: text/plain\\n\\ncgi ran\";\n");
        // head.pl leaves head-ran.txt in the root when it runs, so tests can tell whether a
        // request executed it.
        write(QStringLiteral("head.pl"),
              "open my $f, '>', \"$ENV{DOCUMENT_ROOT}/head-ran.txt\"; print \"Content-type: text/plain\\n\\nx\";\n");
        write(QStringLiteral("page.txt"), "static text\n");
        // Index folders: one with only index.htm, one with both index files, one with no index at
        // all.
        write(QStringLiteral("only-htm/index.htm"), "htm page");
        write(QStringLiteral("both/index.html"), "html page");
        write(QStringLiteral("both/index.htm"), "htm page");
        write(QStringLiteral("none/readme.txt"), "no index here");
        write(QStringLiteral("inside.txt"), "inside");
        write(QStringLiteral("dir-script/index.pl"), "print \"Content-type: text/plain\\n\\nindex script ran\";\n");

        QFile secret(m_outside.path() + QStringLiteral("/secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("TOP SECRET");
        secret.close();
        // link-out points at the outside folder, so /link-out/secret.txt reaches the secret if
        // links are followed without checking.
        QVERIFY(QFile::link(m_outside.path(), root() + QStringLiteral("/link-out")));
        // link-sub/.. is the outside folder to the kernel, the root on paper: the two trap
        // scripts tell which one a request ran.
        QVERIFY(QDir().mkpath(m_outside.path() + QStringLiteral("/sub")));
        QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/sub"), root() + QStringLiteral("/link-sub")));
        // The outside trap.pl prints OUTSIDE SECRET, which no reply may contain.
        QVERIFY(TestEnv::writeFile(m_outside.path() + QStringLiteral("/trap.pl"),
                                   "print \"Content-type: text/plain\\n\\nOUTSIDE SECRET\";\n"));
        QVERIFY(TestEnv::writeFile(m_outside.path() + QStringLiteral("/trap.txt"), "OUTSIDE SECRET"));
        // The inside trap.pl prints its SCRIPT_FILENAME and PATH_TRANSLATED, so a reply shows
        // which file ran and under what names.
        write(QStringLiteral("trap.pl"),
              "print \"Content-type: text/plain\\n\\ninside:$ENV{SCRIPT_FILENAME}:$ENV{PATH_TRANSLATED}\";\n");
        write(QStringLiteral("trap.txt"), "inside trap");
        // One link leading out of the root and one staying inside, for the linked file rows.
        QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/secret.txt"), root() + QStringLiteral("/secret-link.txt")));
        QVERIFY(QFile::link(root() + QStringLiteral("/inside.txt"), root() + QStringLiteral("/inside-link.txt")));
        // A sibling folder whose name starts like the root must not count as inside it.
        QDir().mkpath(root() + QStringLiteral("-sibling"));
        QFile sibling(root() + QStringLiteral("-sibling/leak.txt"));
        QVERIFY(sibling.open(QIODevice::WriteOnly));
        sibling.write("SIBLING");
        sibling.close();

        m_module = std::make_unique<THttpModule>();
        m_module->SetDataFolder(TestEnv::binDir() + QStringLiteral("/data/"));
        m_module->Settings().SetDocumentRoot(root());
        m_module->Settings().SetInterpreterPath(m_perl);
        // 10 s CGI time-out, which the time-out test lowers and then restores.
        m_module->SetCgiTimeOutMs(10000);
        m_module->SetDefaultPort(randomBase());
        VERIFY_RESULT(m_module->RestartServer(true));
    }

    void cleanupTestCase()
    {
        m_module.reset();
        // The sibling folder lies beside the temporary root, not inside it, so it has to be
        // removed by hand.
        QDir(root() + QStringLiteral("-sibling")).removeRecursively();
    }

    void cgiEnvironment_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<EnvMap>("expected");
        QTest::addColumn<QByteArrayList>("absent");

        // Expected variables for a plain GET. STDIN is added by the script with its input in hex:
        // here the row expects the query string on standard input even for GET. Without extra
        // path, PATH_INFO repeats the script path.
        QMap<QByteArray, QByteArray> get{{"QUERY_STRING", "a=1&b=2"},
                                         {"REQUEST_METHOD", "GET"},
                                         {"SCRIPT_NAME", "/cgi-bin/env.pl"},
                                         {"URL", "/cgi-bin/env.pl"},
                                         {"REQUEST_URI", "/cgi-bin/env.pl"},
                                         {"PATH_INFO", "/cgi-bin/env.pl"},
                                         {"GATEWAY_INTERFACE", "CGI/1.1"},
                                         {"SERVER_PROTOCOL", "HTTP/1.1"},
                                         {"SERVER_SOFTWARE", "Tolvane+HTTP Server"},
                                         {"REMOTE_ADDR", "127.0.0.1"},
                                         {"SERVER_ADDR", "127.0.0.1"},
                                         {"HTTP_REFERER", ""},
                                         {"PATH_TRANSLATED", root().toUtf8() + "/cgi-bin/env.pl"},
                                         {"SCRIPT_FILENAME", root().toUtf8() + "/cgi-bin/env.pl"},
                                         {"STDIN", QByteArray("a=1&b=2").toHex()}};
        // TEMP from initTestCase and two other variables must not reach the script.
        QTest::newRow("get with query") << QByteArray("GET") << QByteArray("/cgi-bin/env.pl?a=1&b=2") << Headers{}
                                        << QByteArray() << get
                                        << QByteArrayList{"TEMP", "PHPRC", "REDIRECT_STATUS"};

        // The body's 7 bytes set both CONTENT_LENGTH and HTTP_CONTENT_LENGTH; with no query in the
        // target, QUERY_STRING must be absent.
        QMap<QByteArray, QByteArray> post{{"REQUEST_METHOD", "POST"},
                                          {"CONTENT_LENGTH", "7"},
                                          {"HTTP_CONTENT_LENGTH", "7"},
                                          {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
                                          {"STDIN", QByteArray("a=1&b=2").toHex()}};
        QTest::newRow("post body") << QByteArray("POST") << QByteArray("/cgi-bin/env.pl") << Headers{}
                                   << QByteArray("a=1&b=2") << post << QByteArrayList{"QUERY_STRING"};

        // With both body and query, the input is the body, CR LF, then the query: a=1 and x=1 give
        // a=1 CR LF x=1, and QUERY_STRING is still absent.
        QMap<QByteArray, QByteArray> postQuery{{"REQUEST_METHOD", "POST"},
                                               {"STDIN", QByteArray("a=1\r\nx=1").toHex()}};
        QTest::newRow("post body and query") << QByteArray("POST") << QByteArray("/cgi-bin/env.pl?x=1") << Headers{}
                                             << QByteArray("a=1") << postQuery << QByteArrayList{"QUERY_STRING"};

        // Request headers become HTTP_ variables; with no query, QUERY_STRING is present but
        // empty.
        QMap<QByteArray, QByteArray> looked{{"HTTP_CACHE_CONTROL", "no-cache"},
                                            {"HTTP_REFERER", "http://example.invalid/form"},
                                            {"HTTP_ACCEPT_LANGUAGE", "de"},
                                            {"HTTP_USER_AGENT", "probe/1"},
                                            {"HTTP_COOKIE", "k=v"},
                                            {"QUERY_STRING", ""}};
        QTest::newRow("header lookups") << QByteArray("GET") << QByteArray("/cgi-bin/env.pl")
                                        << Headers{{"Cache-Control", "no-cache"},
                                                   {"Referer", "http://example.invalid/form"},
                                                   {"Accept-Language", "de"},
                                                   {"User-Agent", "probe/1"},
                                                   {"Cookie", "k=v"}}
                                        << QByteArray() << looked << QByteArrayList{};

        // The script's name contains exe, yet it must still run through perl.
        QMap<QByteArray, QByteArray> exec{{"SCRIPT_NAME", "/cgi-bin/exec.pl"}, {"QUERY_STRING", "q"}};
        QTest::newRow("letters exe elsewhere still use perl")
            << QByteArray("GET") << QByteArray("/cgi-bin/exec.pl?q") << Headers{} << QByteArray() << exec
            << QByteArrayList{};

        // Extra path after the script's name, as CGI servers pass it.
        QMap<QByteArray, QByteArray> pathInfo{{"PATH_INFO", "/users/42"},
                                              {"PATH_TRANSLATED", root().toUtf8() + "/users/42"},
                                              {"SCRIPT_NAME", "/cgi-bin/env.pl"},
                                              {"SCRIPT_FILENAME", root().toUtf8() + "/cgi-bin/env.pl"},
                                              {"REQUEST_URI", "/cgi-bin/env.pl/users/42"},
                                              {"QUERY_STRING", "x=1"}};
        QTest::newRow("extra path") << QByteArray("GET") << QByteArray("/cgi-bin/env.pl/users/42?x=1") << Headers{}
                                    << QByteArray() << pathInfo << QByteArrayList{};
        // The extra path is decoded and cleaned: /a/%2e%2e/b%20c/ becomes /a/../b c/, and the ..
        // drops a, leaving /b c/.
        QMap<QByteArray, QByteArray> encodedInfo{{"PATH_INFO", "/b c/"}, {"SCRIPT_NAME", "/cgi-bin/env.pl"}};
        QTest::newRow("extra path with dot dot and encoding")
            << QByteArray("GET") << QByteArray("/cgi-bin/env.pl/a/%2e%2e/b%20c/") << Headers{} << QByteArray()
            << encodedInfo << QByteArrayList{};

        // Other request headers as HTTP_ variables; Proxy never; names that are no header name none.
        QMap<QByteArray, QByteArray> others{{"HTTP_X_REQUESTED_WITH", "XMLHttpRequest"},
                                            {"HTTP_X_MULTI", "a, b"},
                                            {"HTTP_USER_AGENT", "probe/2"}};
        // Dashes become underscores and letters upper case, so X-Requested-With gives
        // HTTP_X_REQUESTED_WITH; X-Multi sent twice is joined as "a, b".
        QTest::newRow("other headers") << QByteArray("GET") << QByteArray("/cgi-bin/env.pl")
                                       << Headers{{"X-Requested-With", "XMLHttpRequest"},
                                                  {"Proxy", "http://evil.invalid:3128/"},
                                                  {"X-Multi", "a"},
                                                  {"X_Forwarded_For", "10.0.0.1"},
                                                  {"User-Agent", "probe/2"},
                                                  {"X-Multi", "b"}}
                                       << QByteArray() << others
                                       << QByteArrayList{"HTTP_PROXY", "HTTP_X_FORWARDED_FOR"};
    }

    void cgiEnvironment()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(Headers, headers);
        QFETCH(QByteArray, body);
        QFETCH(EnvMap, expected);
        QFETCH(QByteArrayList, absent);

        // Method, headers and body pass straight through; the script answers 200 with its
        // environment as text.
        const Reply reply = HttpTestClient::Request(port(), method, target, headers, body);
        QVERIFY(reply.ok);
        QCOMPARE(reply.status, 200);
        const QMap<QByteArray, QByteArray> env = parseEnv(reply.body);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(env.contains(it.key()), it.key().constData());
            QCOMPARE(env.value(it.key()), it.value());
        }
        for (const QByteArray &name : absent)
            QVERIFY2(!env.contains(name), name.constData());
        // Checked for every row because port and root are only known at run time; the root carries
        // a trailing slash.
        QCOMPARE(env.value("SERVER_PORT"), QByteArray::number(port()));
        QCOMPARE(env.value("DOCUMENT_ROOT"), root().toUtf8() + '/');
    }

    void scriptOutput_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<Headers>("headers"); // headers the client must see
        QTest::addColumn<QByteArray>("body");

        // Each row is a script body, the status and Content-Type the client should get, headers it
        // must see, and the exact body.
        QTest::newRow("status line") << QByteArray("print \"Status: 404 Not Found\\nContent-type: text/html\\n\\ngone\";")
                                     << 404 << QByteArray("text/html") << Headers{} << QByteArray("gone");
        // Status may follow Content-type and need no space after the colon.
        QTest::newRow("status without blank") << QByteArray("print \"Content-type: text/plain\\nStatus:403\\n\\nno\";")
                                              << 403 << QByteArray("text/plain") << Headers{} << QByteArray("no");
        QTest::newRow("status with location")
            << QByteArray("print \"Status: 301 Moved\\nLocation: /elsewhere\\n\\n\";") << 301 << QByteArray()
            << Headers{{"Location", "/elsewhere"}} << QByteArray();
        // A Location with no Status must become a 302 redirect.
        QTest::newRow("location alone")
            << QByteArray("print \"Location: /elsewhere\\n\\n\";") << 302 << QByteArray()
            << Headers{{"Location", "/elsewhere"}} << QByteArray();
        QTest::newRow("no blank after colon")
            << QByteArray("print \"Content-type:text/html\\n\\nbody\";") << 200 << QByteArray("text/html")
            << Headers{} << QByteArray("body");
        // CR LF line ends are accepted in the header block, while the body keeps its own CR LF.
        QTest::newRow("crlf header block")
            << QByteArray("binmode STDOUT; print \"Content-Type: text/plain\\r\\nX-Extra: 1\\r\\n\\r\\nline\\r\\n\";")
            << 200 << QByteArray("text/plain") << Headers{{"X-Extra", "1"}} << QByteArray("line\r\n");
        // NUL, CR LF pairs and 0xff must reach the client unchanged; the length 7 keeps the NUL
        // from ending the expected array.
        QTest::newRow("body byte for byte")
            << QByteArray("binmode STDOUT; print \"Content-type: application/octet-stream\\n\\n\\x00\\x01\\r\\n\\r\\n\\xff\";")
            << 200 << QByteArray("application/octet-stream") << Headers{} << QByteArray("\x00\x01\r\n\r\n\xff", 7);
        // Standard error written before the headers must not get into the header block.
        QTest::newRow("warning before headers")
            << QByteArray("$| = 1; warn \"careful now\\n\"; print \"Content-type: text/plain\\n\\nafter warning\";")
            << 200 << QByteArray("text/plain") << Headers{} << QByteArray("after warning");
        // The script's own Content-Length must not be sent twice.
        QTest::newRow("script's own length") << QByteArray("print \"Content-Type: text/plain\\nContent-Length: 5\\n\\nhello\";")
                                             << 200 << QByteArray("text/plain") << Headers{{"Content-Length", "5"}}
                                             << QByteArray("hello");
        // A Status that is not a number is ignored and the reply stays 200.
        QTest::newRow("status not numeric") << QByteArray("print \"Status: soon\\nContent-type: text/plain\\n\\nok\";")
                                            << 200 << QByteArray("text/plain") << Headers{} << QByteArray("ok");
    }

    void scriptOutput()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(Headers, headers);
        QFETCH(QByteArray, body);

        // Each row writes its own script named from its data tag, e.g. out-status-line.pl, so rows
        // do not overwrite each other.
        const QString name = QStringLiteral("out-%1.pl").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        write(name, script);
        const Reply reply = get("/" + name.toUtf8());
        QVERIFY(reply.ok);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("Content-Type"), contentType);
        // At most one of each: the server must not add a second copy of a header the script sent.
        QVERIFY(reply.headerCount("Content-Type") <= 1);
        QVERIFY(reply.headerCount("Content-Length") <= 1);
        for (const auto &[key, value] : headers)
            QCOMPARE(reply.header(key), value);
        QCOMPARE(reply.headerCount("Status"), 0); // it made the status line
        QCOMPARE(reply.body, body);
        // Every script reply carries the no-cache header and the server name, and the server
        // closes the connection after it.
        QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store, no-cache, must-revalidate"));
        QCOMPARE(reply.header("Server"), QByteArray("Tolvane+HTTP Server"));
        QVERIFY(reply.closedByServer);
    }

    void scriptWithoutHeaderBlockFails_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QByteArray>("shown");
        // The script's raw output must appear escaped inside a pre block, its tags turned into
        // entities.
        QTest::newRow("no blank line") << QByteArray("print \"<b>no header</b>\";")
                                       << QByteArray("&lt;b&gt;no header&lt;/b&gt;");
        // A compile error produces no output; perl's syntax error message must appear in the page.
        QTest::newRow("syntax error") << QByteArray("print \"Content-type: text/plain\\n\\n\";\nmy $x = ;\n")
                                      << QByteArray("syntax error");
        // Output that never ends and has no blank line: the server must give up reading and still
        // answer 500 showing its start.
        QTest::newRow("endless output without a blank line")
            << QByteArray("print \"<i>x</i>\" x 4096 while 1;") << QByteArray("&lt;i&gt;x&lt;/i&gt;");
    }

    void scriptWithoutHeaderBlockFails()
    {
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, shown);
        write(QStringLiteral("broken.pl"), script);
        const Reply reply = get("/broken.pl");
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.header("Content-Type"), QByteArray("text/html"));
        QVERIFY2(reply.body.contains("<pre>"), reply.body.constData());
        QVERIFY2(reply.body.contains(shown), reply.body.constData());
    }

    void staticAndIndexFiles_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("index.htm when alone") << QByteArray("/only-htm/") << 200 << QByteArray("htm page") << QByteArray("text/html");
        // With both index files present, index.html wins because it comes first in the list set by
        // the test.
        QTest::newRow("index.html first") << QByteArray("/both/") << 200 << QByteArray("html page") << QByteArray("text/html");
        // A folder named without a trailing slash answers 200 with its index page directly.
        QTest::newRow("folder without slash") << QByteArray("/both") << 200 << QByteArray("html page") << QByteArray("text/html");
        QTest::newRow("plain file") << QByteArray("/page.txt") << 200 << QByteArray("static text\n") << QByteArray("text/plain");
        // Percent-encoded letters are decoded before lookup: %61 is a, so this is page.txt.
        QTest::newRow("encoded name") << QByteArray("/p%61ge.txt") << 200 << QByteArray("static text\n") << QByteArray("text/plain");
        // upper.PL matches the script mask despite its capitals.
        QTest::newRow("mask ignores case") << QByteArray("/upper.PL") << 200 << QByteArray("ran as script") << QByteArray("text/plain");
        // .cgi scripts run through the perl interpreter without further settings.
        QTest::newRow("cgi runs as perl by default") << QByteArray("/plain.cgi") << 200 << QByteArray("cgi ran")
                                                     << QByteArray("text/plain");
        // index.pl from the index list is run as a script, not sent as text.
        QTest::newRow("index script runs") << QByteArray("/dir-script/") << 200 << QByteArray("index script ran") << QByteArray("text/plain");
        QTest::newRow("link inside root") << QByteArray("/inside-link.txt") << 200 << QByteArray("inside") << QByteArray("text/plain");
    }

    void staticAndIndexFiles()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // The wider index list is set for this request only and restored before any assertion can
        // return early.
        m_module->Settings().SetIndexFilesCommaText(QStringLiteral("index.html,index.htm,index.pl"));
        const Reply reply = get(target);
        m_module->Settings().SetIndexFilesCommaText(QString::fromLatin1(cDefaultIndexFiles));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.header("Content-Type"), contentType);
        QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store, no-cache, must-revalidate"));
    }

    // Every way out of the root is refused; a way that only seems to lead out ends inside, and
    // then the file that was approved is the file that is served or run.
    void requestPathStaysInRoot_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // of a GET answered with 200

        // The root's real path with links resolved; the inside trap script must report its file by
        // this path.
        const QByteArray real = QFileInfo(root()).canonicalFilePath().toUtf8();
        const QByteArray trap = "inside:" + real + "/trap.pl:" + real + "/trap.pl";
        // Missing files and folders without an index are refused with 403, the same as paths out
        // of the root.
        QTest::newRow("missing file") << QByteArray("/no-such-file.html") << 403 << QByteArray();
        QTest::newRow("folder without index") << QByteArray("/none/") << 403 << QByteArray();
        QTest::newRow("dot dot") << QByteArray("/../") + QFileInfo(m_outside.path()).fileName().toUtf8() + "/secret.txt"
                                 << 403 << QByteArray();
        // More .. than there are folders must not climb past the filesystem root to /etc/passwd.
        QTest::newRow("deep dot dot") << QByteArray("/cgi-bin/../../../../../../etc/passwd") << 403 << QByteArray();
        QTest::newRow("encoded dot dot") << QByteArray("/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd") << 403
                                         << QByteArray();
        // %2f decodes to a slash and must not open a way out either.
        QTest::newRow("encoded slash") << QByteArray("/cgi-bin/..%2f..%2f..%2f..%2f..%2f..%2fetc%2fpasswd") << 403
                                       << QByteArray();
        // Backslashes, encoded as %5c, are refused too.
        QTest::newRow("backslash") << QByteArray("/..%5c..%5c..%5c..%5c..%5c..%5cetc%5cpasswd") << 403 << QByteArray();
        // Leads to root-sibling, whose path starts with the root's path; a plain prefix comparison
        // would take it as inside.
        QTest::newRow("sibling folder") << QByteArray("/../") + QFileInfo(root()).fileName().toUtf8() + "-sibling/leak.txt"
                                        << 403 << QByteArray();
        // Links are resolved before the check: a folder link pointing outside is refused.
        QTest::newRow("linked folder out") << QByteArray("/link-out/secret.txt") << 403 << QByteArray();
        // The same for a link to a single file outside.
        QTest::newRow("linked file out") << QByteArray("/secret-link.txt") << 403 << QByteArray();
        // %00 must not cut the name to page.txt nor make it a .pl script.
        QTest::newRow("nul byte") << QByteArray("/page.txt%00.pl") << 403 << QByteArray();
        // Extra path is only for scripts; after a static page it is refused.
        QTest::newRow("extra path after a page") << QByteArray("/page.txt/more") << 403 << QByteArray();
        // link-sub/../.. is above the root even on paper, so this is refused.
        QTest::newRow("script in a linked folder out") << QByteArray("/link-sub/../../trap.pl") << 403 << QByteArray();
        // The kernel would take link-sub/.. to the outside folder: the request must not run or
        // send what lies there, only the root's own file, named by its real path.
        QTest::newRow("dot dot after a folder link") << QByteArray("/link-sub/../trap.pl") << 200 << trap;
        // An encoded .. is resolved the same way as a literal one.
        QTest::newRow("encoded dot dot after a folder link") << QByteArray("/link-sub/%2e%2e/trap.pl") << 200 << trap;
        // With extra path, SCRIPT_FILENAME is the real path while PATH_TRANSLATED is the cleaned
        // root, not resolved through links, plus /x.
        QTest::newRow("dot dot after a folder link, with extra path")
            << QByteArray("/link-sub/%2E%2E/trap.pl/x") << 200
            << "inside:" + real + "/trap.pl:" + QDir::cleanPath(root()).toUtf8() + "/x";
        // The same rule holds for a static page: the inside trap.txt is sent.
        QTest::newRow("page after a folder link") << QByteArray("/link-sub/../trap.txt") << 200 << QByteArray("inside trap");
    }

    void requestPathStaysInRoot()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // HEAD gets the same status as GET but no body, so only GET bodies are compared.
        for (const QByteArray &method : {QByteArray("GET"), QByteArray("HEAD")}) {
            const Reply reply = HttpTestClient::Request(port(), method, target);
            QVERIFY(reply.ok);
            QCOMPARE(reply.status, status);
            // No reply of either method may carry outside content: SECRET, SIBLING, or the root:
            // that starts a passwd line.
            QVERIFY(!reply.body.contains("SECRET") && !reply.body.contains("SIBLING") && !reply.body.contains("root:"));
            if (method == "GET" && status == 403)
                QVERIFY2(reply.body.contains("Access denied"), reply.body.constData());
            else if (method == "GET")
                QCOMPARE(reply.body, body);
            QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store, no-cache, must-revalidate"));
        }
    }

    void headDoesNotRunScripts()
    {
        QFile::remove(root() + QStringLiteral("/head-ran.txt"));
        const Reply reply = HttpTestClient::Request(port(), "HEAD", "/head.pl");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), QByteArray("text/plain"));
        // HEAD on a script reports the script file's size as Content-Length without running it.
        QCOMPARE(reply.header("Content-Length").toLongLong(), QFileInfo(root() + QStringLiteral("/head.pl")).size());
        QVERIFY(reply.body.isEmpty());
        QVERIFY(!QFile::exists(root() + QStringLiteral("/head-ran.txt")));
        // The same script through GET does run: the check above proves something.
        QCOMPARE(get("/head.pl").status, 200);
        QVERIFY(QFile::exists(root() + QStringLiteral("/head-ran.txt")));
    }

    void otherMethodsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("PUT") << QByteArray("PUT");
        QTest::newRow("DELETE") << QByteArray("DELETE");
        QTest::newRow("OPTIONS") << QByteArray("OPTIONS");
        QTest::newRow("TRACE") << QByteArray("TRACE");
    }

    void otherMethodsRefused()
    {
        QFETCH(QByteArray, method);
        // Removed first so that a file left by an earlier test cannot decide this check.
        QFile::remove(root() + QStringLiteral("/head-ran.txt"));
        const Reply reply = HttpTestClient::Request(port(), method, "/head.pl");
        QCOMPARE(reply.status, 405);
        // 405 with an Allow list naming the three methods the server handles.
        QCOMPARE(reply.header("Allow"), QByteArray("GET, POST, HEAD"));
        QVERIFY(!QFile::exists(root() + QStringLiteral("/head-ran.txt")));
    }

    void missingInterpreterSendsNotFoundPage()
    {
        // Pointed at a missing interpreter and restored before asserting, so a failure cannot
        // leave later tests without perl.
        m_module->Settings().SetInterpreterPath(root() + QStringLiteral("/no-perl-here"));
        const Reply reply = get("/cgi-bin/env.pl");
        m_module->Settings().SetInterpreterPath(m_perl);
        // A missing interpreter yields a 200 page with an explanation, not an error status.
        QCOMPARE(reply.status, 200);
        QVERIFY2(reply.body.contains("Perl interpreter not found"), reply.body.constData());
    }

    void scriptReadingToEndOfInputFinishes()
    {
        // The script reads standard input until end of file, so it only finishes if the server
        // closes its input after the body.
        write(QStringLiteral("slurp.pl"), "my $in = do { local $/; <STDIN> }; print \"Content-type: text/plain\\n\\ngot:$in\";\n");
        QElapsedTimer timer;
        timer.start();
        const Reply reply = HttpTestClient::Request(port(), "POST", "/slurp.pl", {}, "name=value");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("got:name=value"));
        QVERIFY2(timer.elapsed() < 5000, "the script waited for an end of input that never came");
    }

    void timeOutKillsScriptAndItsChildren_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no input") << QByteArray();
        // 8 MiB (8 * 1024 * 1024) that the script never reads: writing it must not hold the run
        // past its time-out.
        QTest::newRow("large input never read") << QByteArray(8 * 1024 * 1024, 'x');
    }

    void timeOutKillsScriptAndItsChildren()
    {
        QFETCH(QByteArray, body);
        const QByteArray marker = "ambrix-timeout-" + QByteArray::number(QRandomGenerator::global()->generate());
        // $0 is set before fork, so the forked child carries the same marker and must be ended
        // too.
        write(QStringLiteral("sleepy.pl"), "$0 = '" + marker + "'; fork(); sleep 60;\n");
        // 1.5 s time-out for this test only, restored right after the request.
        m_module->SetCgiTimeOutMs(1500);
        // Baseline taken before the run, to catch pipes left open by the killed script.
        const int fdsBefore = ProcessProbe::settledFdCount();
        QElapsedTimer timer;
        timer.start();
        const Reply reply = HttpTestClient::Request(port(), "POST", "/sleepy.pl", {}, body, 30000);
        m_module->SetCgiTimeOutMs(10000);
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.body, cTimeOutMsg);
        QVERIFY2(timer.elapsed() < 10000, "the run was not bounded by its time-out");
        // No process with the marker left: the forked child was ended as well as the script.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countWithMarker(marker), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countChildren(::getpid()), 0, 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(ProcessProbe::countOpenFds() <= fdsBefore, "descriptors were left open", 5000);
    }

    void bodyIsStreamedOnceHeadersAreComplete()
    {
        // $| = 1 flushes each print, so first leaves 2 s before second.
        write(QStringLiteral("stream.pl"),
              "$| = 1; print \"Content-type: text/plain\\n\\nfirst\\n\"; sleep 2; print \"second\\n\";\n");
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /stream.pl HTTP/1.1\r\nHost: x\r\n\r\n");
        QElapsedTimer timer;
        timer.start();
        QByteArray received;
        // Reads until first arrives or 5 s pass.
        while (!received.contains("first") && timer.elapsed() < 5000 && socket.waitForReadyRead(5000))
            received += socket.readAll();
        const qint64 firstAt = timer.elapsed();
        QVERIFY(received.contains("first"));
        QVERIFY2(!received.contains("second"), received.constData());
        // Under 1.5 s, well inside the script's 2 s pause, so first was forwarded before the
        // script ended.
        QVERIFY2(firstAt < 1500, "the body was held back until the script ended");
        // Reads the rest until the server closes, which it does after a script reply.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            received += socket.readAll();
        received += socket.readAll();
        QVERIFY(received.contains("second\n"));
        QVERIFY(received.indexOf("first") < received.indexOf("second"));
    }

    // Static files may share one connection; a script's answer still ends it.
    void staticFilesKeepTheConnection()
    {
        write(QStringLiteral("keep.html"), "<p>kept</p>");
        write(QStringLiteral("keep.pl"), "print \"Content-type: text/plain\\n\\nscript\";\n");
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(socket.waitForConnected(5000));
        QByteArray received;
        // Appends to received until text appears or 5 s pass; received is cleared between requests
        // so each check sees a single reply.
        auto readUntil = [&](const QByteArray &text) {
            QElapsedTimer timer;
            timer.start();
            while (received.count(text) == 0 && timer.elapsed() < 5000 && socket.waitForReadyRead(5000))
                received += socket.readAll();
            return received.count(text) > 0;
        };
        socket.write("GET /keep.html HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(readUntil("<p>kept</p>"));
        QVERIFY2(!received.contains("Connection: close"), received.constData());
        received.clear();
        // Second request on the same socket; a 200 status line shows the connection stayed open.
        socket.write("GET /keep.html HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(readUntil("<p>kept</p>"));
        QVERIFY(received.startsWith("HTTP/1.1 200"));
        received.clear();
        socket.write("GET /keep.pl HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(readUntil("script"));
        QVERIFY2(received.contains("Connection: close"), received.constData());
        // The server, not the client, closes after the script's reply.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    }

    void stopEndsOnlyOwnChildren()
    {
        const QByteArray marker = "ambrix-stop-" + QByteArray::number(QRandomGenerator::global()->generate());
        // An interpreter this server did not start, e.g. a console run.
        QProcess bystander;
        // Same interpreter and marker prefix as the served script, so only the -bystander suffix
        // tells the two apart.
        bystander.start(m_perl, {QStringLiteral("-e"), QStringLiteral("$0 = '%1-bystander'; sleep 60").arg(QString::fromLatin1(marker))});
        QVERIFY(bystander.waitForStarted());
        write(QStringLiteral("long.pl"), "$0 = '" + marker + "-served'; sleep 60;\n");
        // The request blocks until the server stops, so it runs on its own thread; its result is
        // not checked.
        std::jthread client([this] { HttpTestClient::Request(port(), "GET", "/long.pl", {}, {}, 20000); });
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countWithMarker(marker + "-served"), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countWithMarker(marker + "-bystander"), 1, 15000);

        // A connection that never sends its request must not hold the stop either.
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(idle.waitForConnected(5000));

        QElapsedTimer timer;
        timer.start();
        // Stopping with a running script and an idle connection must finish in under 10 s.
        QVERIFY(m_module->RestartServer(false));
        client.join();
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(!m_module->IsRunning());
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countWithMarker(marker + "-served"), 0, 5000);
        // The served script is ended, while the bystander running the same interpreter is left
        // alone.
        QCOMPARE(ProcessProbe::countWithMarker(marker + "-bystander"), 1);
        QCOMPARE(bystander.state(), QProcess::Running);
        bystander.kill();
        bystander.waitForFinished();

        // Restarted so later tests find the server up.
        VERIFY_RESULT(m_module->RestartServer(true));
        QCOMPARE(get("/page.txt").status, 200);
    }

    void samePortDoesNotRestart()
    {
        // The script runs until the test lets it finish, so the port is set again mid-request.
        const QByteArray marker = "ambrix-pause-" + QByteArray::number(QRandomGenerator::global()->generate());
        const QString go = m_outside.filePath(QStringLiteral("go-") + QString::fromLatin1(marker));
        // pause.pl checks for the go file every 50 ms for up to 300 rounds, about 15 s, then
        // prints finished.
        write(QStringLiteral("pause.pl"), "$0 = '" + marker + "'; for (1 .. 300) { last if -e '" + go.toUtf8()
                                              + "'; select(undef, undef, undef, 0.05); }\n"
                                                "print \"Content-type: text/plain\\n\\nfinished\";\n");
        Reply reply;
        std::jthread client([this, &reply] { reply = HttpTestClient::Request(port(), "GET", "/pause.pl", {}, {}, 20000); });
        QTRY_COMPARE_WITH_TIMEOUT(ProcessProbe::countWithMarker(marker), 1, 15000);
        // Setting the unchanged port while the script runs must not restart the server; a restart
        // would end the script and the reply would lack finished.
        m_module->SetDefaultPort(m_module->DefaultPort());
        QVERIFY(TestEnv::writeFile(go, QByteArray()));
        client.join();
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("finished"));

        const int before = m_module->DefaultPort();
        // -1, 65536 and 70000 are out of range and ignored: port and running state stay as they
        // were.
        for (const int invalid : {-1, 65536, 70000}) {
            m_module->SetDefaultPort(invalid);
            QCOMPARE(m_module->DefaultPort(), before);
            QVERIFY(m_module->IsRunning());
        }
    }

    void portChangeKeepsRunningState_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("running") << true;
        QTest::newRow("stopped") << false;
    }

    void portChangeKeepsRunningState()
    {
        QFETCH(bool, running);
        // The stopped row stops the server first and restarts it at the end, so later tests find
        // it running.
        if (!running)
            m_module->RestartServer(false);
        const quint16 old = static_cast<quint16>(m_module->DefaultPort());
        const quint16 wanted = randomBase();
        m_module->SetDefaultPort(wanted);
        QCOMPARE(m_module->IsRunning(), running);
        if (running) {
            // >= because wanted may be taken, in which case the server moves up from it.
            QVERIFY(static_cast<quint16>(m_module->DefaultPort()) >= wanted);
            QCOMPARE(get("/page.txt").body, QByteArray("static text\n"));
            // The old port no longer answers: the server moved rather than adding a listener.
            QVERIFY(!HttpTestClient::Request(old, "GET", "/page.txt", {}, {}, 2000).ok);
        } else {
            // A stopped server takes the wanted port as given, without trying to bind it.
            QCOMPARE(static_cast<quint16>(m_module->DefaultPort()), wanted);
            VERIFY_RESULT(m_module->RestartServer(true));
        }
    }

    void takenPortMovesUp()
    {
        const quint16 base = randomBase();
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, base));
        // A separate module so the shared server keeps its port; no interpreter is set since only
        // a static file is requested.
        THttpModule module;
        module.Settings().SetDocumentRoot(root());
        module.SetDefaultPort(base);
        VERIFY_RESULT(module.RestartServer(true));
        QVERIFY(static_cast<quint16>(module.DefaultPort()) > base);
        // The new port lies in base+1 .. base+cPortAttempts-1.
        QVERIFY(static_cast<quint16>(module.DefaultPort()) < base + cPortAttempts);
        const Reply reply = HttpTestClient::Request(static_cast<quint16>(module.DefaultPort()), "GET", "/page.txt");
        QCOMPARE(reply.body, QByteArray("static text\n"));
    }

    void noFreePortIsReported()
    {
        const quint16 base = randomBase();
        std::vector<std::unique_ptr<QTcpServer>> blockers;
        // Holds every port the module will try, base .. base+cPortAttempts-1; if one is taken
        // elsewhere, listen fails and the test is skipped.
        for (int i = 0; i < cPortAttempts; ++i) {
            auto server = std::make_unique<QTcpServer>();
            if (!server->listen(QHostAddress::LocalHost, static_cast<quint16>(base + i)))
                QSKIP("a port of the range is in use elsewhere");
            blockers.push_back(std::move(server));
        }
        THttpModule module;
        module.SetDefaultPort(base);
        const TResult<void> started = module.RestartServer(true);
        QVERIFY(!started);
        QVERIFY(!module.IsRunning());
        // After failing, the port stays at base rather than the last one tried.
        QCOMPARE(static_cast<quint16>(module.DefaultPort()), base);
        // The error names the address and the last port tried: with base 20000 and cPortAttempts
        // of 10 it must contain 20009.
        QVERIFY2(started.error().contains(QStringLiteral("127.0.0.1")), qPrintable(started.error()));
        QVERIFY2(started.error().contains(QString::number(base + cPortAttempts - 1)), qPrintable(started.error()));
    }

    void listensOnLoopbackOnly()
    {
        // Another machine reaches us through a non-loopback address; there must be nothing there.
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in probe{};
        probe.sin_family = AF_INET;
        probe.sin_port = htons(9);
        ::inet_pton(AF_INET, "192.0.2.1", &probe.sin_addr);
        sockaddr_in local{};
        socklen_t length = sizeof local;
        // connect on a datagram socket sends nothing; it only picks the local address the kernel
        // would use to reach the probe address, which getsockname then reads.
        const bool routed = ::connect(fd, reinterpret_cast<sockaddr *>(&probe), sizeof probe) == 0
                            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0;
        ::close(fd);
        // No route, or a route only through loopback, leaves nothing to test.
        if (!routed || ntohl(local.sin_addr.s_addr) == INADDR_LOOPBACK)
            QSKIP("this machine has no non-loopback address");
        // Refused outright, rather than merely not answered in time.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(ntohl(local.sin_addr.s_addr)), port());
        // Connecting to the machine's own non-loopback address on the server's port must fail with
        // a refusal, since nothing listens there.
        QVERIFY(!socket.waitForConnected(15000));
        QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }
};

QTEST_GUILESS_MAIN(tst_tvHttpModule)
#include "tst_tvHttpModule.moc"
