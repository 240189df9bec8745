/*
 * Runs CGI.pm scripts through a real THttpModule on a random local port and checks both what the
 * client receives and what the server records. initTestCase writes the scripts under a temporary
 * document root and a Perl module into a separate library folder, then starts the server, which
 * every later test uses. Requests go out through HttpTestClient. The request observer appends each
 * finished request's THttpRequestRecord under m_recordsLock, and recordFor takes the same lock to
 * find a record by target. The tests cover relative paths, extra path info, headers, cookies,
 * status lines, redirects, passed environment, collected standard error and a large upload.
 */
#include "http/tvHttpModule.h"
#include "http/TidCGIRunner2.h"
#include "settings/TSettingKeys.h"

#include "HttpTestClient.h"
#include "TestEnv.h"
#include "TestResult.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using HttpTestClient::Reply;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// Scripts written with CGI.pm, the way web developers write them, through the real server: they
// must behave as they do under the CGI servers they will be deployed to.
class tst_cgi_scripts : public QObject
{
    Q_OBJECT

private:
    // Document root handed to the server; all scripts live under its "app" folder.
    QTemporaryDir m_dir;
    QTemporaryDir m_lib; // a module folder of the user's own, outside the document root
    // Created in initTestCase once every script is written, and reset in cleanupTestCase.
    std::unique_ptr<THttpModule> m_module;
    QMutex m_recordsLock;
    // Filled by the request observer and read by recordFor, both under m_recordsLock.
    QList<THttpRequestRecord> m_records;

    QString root() const { return m_dir.path(); }
    // The root's canonical path plus a relative part. The expected cwd, script paths and Perl
    // messages are built with it, because Perl reports the resolved path.
    QString real(const QString &relative) const { return QFileInfo(root()).canonicalFilePath() + relative; }
    // Valid only after initTestCase has created the module and set its port.
    quint16 port() const { return static_cast<quint16>(m_module->DefaultPort()); }

    void write(const QString &relative, const QByteArray &content)
    {
        QVERIFY(TestEnv::writeFile(root() + QLatin1Char('/') + relative, content));
    }

    // The record the server gave for the request with that target (records come once the answer
    // is complete, so shortly after the client has it).
    std::optional<THttpRequestRecord> recordFor(const QByteArray &target)
    {
        // Returns a copy of the first record with a matching target, or nullopt while the answer
        // is still in flight.
        QMutexLocker guard(&m_recordsLock);
        for (const THttpRequestRecord &record : std::as_const(m_records)) {
            if (record.Target == target)
                return record;
        }
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_lib.isValid());
        const QString perl = TestEnv::findProgram(QStringLiteral("perl"));
        QVERIFY2(!perl.isEmpty(), "perl is needed");
        QProcess check;
        // "-MCGI -e1" loads CGI.pm and does nothing else, so exit code 0 means the module is
        // installed.
        check.start(perl, {QStringLiteral("-MCGI"), QStringLiteral("-e1")});
        QVERIFY(check.waitForFinished(10000));
        QVERIFY2(check.exitCode() == 0, "CGI.pm is needed (Debian package libcgi-pm-perl; scripts/setup.sh installs it)");

        // Relative paths are the script's folder's, as under every CGI server.
        write(QStringLiteral("app/form.pl"), R"PERL(use strict;
use warnings;
use CGI;
use Cwd ();
my $q = CGI->new;
open(my $fh, '<', 'data/msg.txt') or die "data/msg.txt: $!";
chomp(my $msg = <$fh>);
require './lib.pl';
print $q->header('text/plain'), "msg=$msg\nlib=", greeting(), "\ncwd=", Cwd::getcwd(), "\n";
)PERL");
        // form.pl opens data/msg.txt and requires ./lib.pl by relative paths, so both files must
        // sit beside it.
        write(QStringLiteral("app/lib.pl"), "sub greeting { 'from lib.pl' }\n1;\n");
        write(QStringLiteral("app/data/msg.txt"), "hello from data\n");

        write(QStringLiteral("app/users.pl"), R"PERL(use strict;
use warnings;
use CGI;
my $q = CGI->new;
print $q->header('text/plain'), "path_info=", $q->path_info, "\nscript_name=", $q->script_name,
    "\nx=", scalar $q->param('x'), "\n";
)PERL");

        write(QStringLiteral("app/headers.pl"), R"PERL(use strict;
use warnings;
use CGI;
my $q = CGI->new;
print $q->header(-type => 'text/plain', -X_Custom => 'yes'),
    "requested_with=", ($q->http('X-Requested-With') // 'none'), "\n";
)PERL");

        write(QStringLiteral("app/cookie.pl"), R"PERL(use strict;
use warnings;
use CGI;
my $q = CGI->new;
my $seen = $q->cookie('session') // 'none';
my $cookie = $q->cookie(-name => 'session', -value => 'abc123', -path => '/');
print $q->header(-type => 'text/plain', -cookie => $cookie), "seen=$seen\n";
)PERL");

        write(QStringLiteral("app/redirect.pl"), R"PERL(use strict;
use warnings;
use CGI;
my $q = CGI->new;
print $q->redirect('/app/form.pl');
)PERL");

        write(QStringLiteral("app/missing.pl"), R"PERL(use strict;
use warnings;
use CGI;
my $q = CGI->new;
print $q->header(-type => 'text/plain', -status => '404 Not Found'), "no user ", scalar $q->param('id'), "\n";
)PERL");

        // Ambrix::Probe can only be found through PERL5LIB pointing at m_lib, so this script tests
        // whether that variable reaches the child.
        write(QStringLiteral("app/mylib.pl"), R"PERL(use strict;
use warnings;
use CGI;
use Ambrix::Probe;
my $q = CGI->new;
print $q->header('text/plain'), Ambrix::Probe::greet(), "\nhome=$ENV{HOME}\n";
)PERL");
        QVERIFY(TestEnv::writeFile(m_lib.filePath(QStringLiteral("Ambrix/Probe.pm")),
                                   "package Ambrix::Probe;\nsub greet { 'hello from the user lib' }\n1;\n"));

        // Line numbers matter below: the messages must name them.
        write(QStringLiteral("app/warns.pl"), R"PERL(use strict;
use warnings;
use CGI;
my $q = CGI->new;
print $q->header('text/plain'), "before\n";
my $name;
print "name=" . $name . "\n";
die "stopped here";
)PERL");
        write(QStringLiteral("app/dies.pl"), R"PERL(use strict;
use warnings;
use CGI;
my $q = CGI->new;
die "no header yet";
)PERL");

        // Echoes the uploaded file back as the body and reports the note field and file name in
        // headers.
        write(QStringLiteral("app/upload.pl"), R"PERL(use strict;
use warnings;
use CGI;
my $q = CGI->new;
my $fh = $q->upload('upload') or die "no upload: " . $q->cgi_error;
binmode $fh;
my $data = do { local $/; <$fh> };
binmode STDOUT;
print $q->header(-type => 'application/octet-stream', -X_Note => scalar $q->param('note'),
                 -X_File_Name => scalar $q->param('upload')), $data;
)PERL");

        // The server gets its data folder, the document root, perl as interpreter and a 20 s CGI
        // time-out. bounded(20000) yields 0 to 19999, so the port lies between 18000 and 37999.
        m_module = std::make_unique<THttpModule>();
        m_module->SetDataFolder(TestEnv::binDir() + QStringLiteral("/data/"));
        m_module->Settings().SetDocumentRoot(root());
        m_module->Settings().SetInterpreterPath(perl);
        m_module->SetCgiTimeOutMs(20000);
        m_module->SetDefaultPort(18000 + QRandomGenerator::global()->bounded(20000));
        m_module->SetRequestObserver([this](const THttpRequestRecord &record) {
            QMutexLocker guard(&m_recordsLock);
            m_records.append(record);
        });
        // Every later test needs the server running, so a failed restart fails the whole setup.
        VERIFY_RESULT(m_module->RestartServer(true));
    }

    void cleanupTestCase()
    {
        // The server is stopped first; PERL5LIB is cleared in case userPerlLibrary failed before
        // its own unset.
        m_module.reset();
        qunsetenv("PERL5LIB");
    }

    void cgiPmScripts_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<Headers>("requestHeaders");
        QTest::addColumn<int>("status");
        QTest::addColumn<Headers>("replyHeaders");
        QTest::addColumn<QByteArray>("body");

        // CGI.pm adds a default charset to text/plain, and cwd must be the canonical app folder,
        // because children run in their script's folder.
        QTest::newRow("relative open and require")
            << QByteArray("/app/form.pl") << Headers{} << 200 << Headers{{"Content-Type", "text/plain; charset=ISO-8859-1"}}
            << "msg=hello from data\nlib=from lib.pl\ncwd=" + real(QStringLiteral("/app")).toUtf8() + "\n";
        // The part after users.pl is extra path and the query supplies x; script_name must stop at
        // the script.
        QTest::newRow("extra path") << QByteArray("/app/users.pl/users/42?x=1") << Headers{} << 200 << Headers{}
                                    << QByteArray("path_info=/users/42\nscript_name=/app/users.pl\nx=1\n");
        QTest::newRow("custom headers both ways")
            << QByteArray("/app/headers.pl") << Headers{{"X-Requested-With", "XMLHttpRequest"}} << 200
            << Headers{{"X-Custom", "yes"}} << QByteArray("requested_with=XMLHttpRequest\n");
        QTest::newRow("cookie set") << QByteArray("/app/cookie.pl") << Headers{} << 200
                                    << Headers{{"Set-Cookie", "session=abc123; path=/"}} << QByteArray("seen=none\n");
        QTest::newRow("cookie sent back") << QByteArray("/app/cookie.pl") << Headers{{"Cookie", "session=abc123"}} << 200
                                          << Headers{} << QByteArray("seen=abc123\n");
        QTest::newRow("redirect") << QByteArray("/app/redirect.pl") << Headers{} << 302
                                  << Headers{{"Location", "/app/form.pl"}} << QByteArray();
        QTest::newRow("status 404") << QByteArray("/app/missing.pl?id=7") << Headers{} << 404 << Headers{}
                                    << QByteArray("no user 7\n");
    }

    void cgiPmScripts()
    {
        QFETCH(QByteArray, target);
        QFETCH(Headers, requestHeaders);
        QFETCH(int, status);
        QFETCH(Headers, replyHeaders);
        QFETCH(QByteArray, body);

        // Sends the row's request headers; reply headers not listed in the row are not checked.
        const Reply reply = HttpTestClient::Request(port(), "GET", target, requestHeaders);
        QVERIFY(reply.ok);
        QCOMPARE(reply.status, status);
        for (const auto &[name, value] : replyHeaders)
            QCOMPARE(reply.header(name), value);
        QCOMPARE(reply.headerCount("Status"), 0); // it set the status line instead
        QCOMPARE(reply.body, body);
    }

    void userPerlLibrary_data()
    {
        QTest::addColumn<QStringList>("passed");
        QTest::addColumn<int>("status");
        // The default passed names let PERL5LIB through, so the module loads. Passing only HOME
        // hides it, and the script dies before its header, which gives 500.
        QTest::newRow("the default names") << Settings::CgiPassedEnvironment.Default() << 200;
        QTest::newRow("PERL5LIB not passed") << QStringList{QStringLiteral("HOME")} << 500;
    }

    void userPerlLibrary()
    {
        QFETCH(QStringList, passed);
        QFETCH(int, status);
        // PERL5LIB is set in the test process just for this request; the runner decides whether
        // the child sees it.
        qputenv("PERL5LIB", m_lib.path().toLocal8Bit());
        m_module->CGIRunner().SetPassedEnvironment(passed);
        // The data tag, percent-encoded, goes into the query so each row has its own target for
        // recordFor.
        const QByteArray target = "/app/mylib.pl?" + QByteArray(QTest::currentDataTag()).toPercentEncoding();
        const Reply reply = HttpTestClient::Request(port(), "GET", target);
        // The defaults and the variable are restored before any check, so a failing compare leaves
        // the shared runner in its usual state.
        m_module->CGIRunner().SetPassedEnvironment(Settings::CgiPassedEnvironment.Default());
        qunsetenv("PERL5LIB");
        QCOMPARE(reply.status, status);
        if (status == 200) {
            QCOMPARE(reply.body, "hello from the user lib\nhome=" + qgetenv("HOME") + "\n");
        } else {
            // The failure reaches the page and the request's record.
            QVERIFY2(reply.body.contains("Can't locate Ambrix/Probe.pm"), reply.body.constData());
            // Records arrive only after the answer is complete, so the test waits for the record
            // to appear.
            QTRY_VERIFY(recordFor(target).has_value());
            QVERIFY(recordFor(target)->StandardError.join(QLatin1Char('\n')).contains(QLatin1String("locate Ambrix/Probe.pm")));
        }
    }

    // Warnings and die messages are not lost: the request's record holds them with the line
    // they name, and they never mix into the page.
    void standardErrorIsCollected_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("body"); // expected body, or for a 500 a text it must contain

        // real() is needed because Perl names the script by its canonical path in warnings and die
        // messages.
        const QString warns = real(QStringLiteral("/app/warns.pl"));
        // Status stays 200 because the header was already sent before the die; the page holds only
        // the printed lines.
        QTest::newRow("warning and die after the header")
            << QByteArray("/app/warns.pl?run=1") << 200
            << QStringList{QStringLiteral("Use of uninitialized value $name in concatenation (.) or string at %1 line 7.").arg(warns),
                           QStringLiteral("stopped here at %1 line 8.").arg(warns)}
            << QByteArray("before\nname=\n");
        const QString dies = real(QStringLiteral("/app/dies.pl"));
        // Dying before any header makes the server answer 500, and its error page must quote the
        // die message.
        QTest::newRow("die before the header")
            << QByteArray("/app/dies.pl") << 500 << QStringList{QStringLiteral("no header yet at %1 line 5.").arg(dies)}
            << "no header yet at " + dies.toUtf8() + " line 5.";
    }

    // Apart from the body, the record must hold exactly the stderr lines, the status, the request
    // line and the canonical script file with the query removed. It must also hold a "target →
    // status, ... ms" summary and a byte count equal to the body length.
    void standardErrorIsCollected()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, body);

        const Reply reply = HttpTestClient::Request(port(), "GET", target);
        QCOMPARE(reply.status, status);
        if (status == 200)
            QCOMPARE(reply.body, body);
        else
            QVERIFY2(reply.body.contains(body), reply.body.constData()); // the error page shows it too

        QTRY_VERIFY(recordFor(target).has_value());
        const THttpRequestRecord record = *recordFor(target);
        QCOMPARE(record.StandardError, lines);
        QCOMPARE(record.Status, status);
        QCOMPARE(record.RequestLine(), "GET " + target + " HTTP/1.1");
        QCOMPARE(record.ScriptFile, real(QLatin1String(target.split('?').first())));
        QVERIFY(record.Summary().startsWith(QStringLiteral("GET %1 \u2192 %2, ").arg(QString::fromUtf8(target)).arg(status)));
        QVERIFY(record.Summary().endsWith(QLatin1String(" ms")));
        QCOMPARE(record.BytesSent, qint64(reply.body.size()));
    }

    void fileUpload()
    {
        // 1 MiB of arbitrary bytes from a generator seeded with 15, so the same content is sent on
        // every run.
        QByteArray file(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(15);
        for (char &c : file)
            c = static_cast<char>(generator.bounded(256));
        const QByteArray boundary = "----ambrix-upload-boundary-7MA4YWxkTrZu0gW";
        QByteArray body;
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nfirst draft\r\n";
        body += "--" + boundary
                + "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"blob.bin\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n";
        body += file;
        body += "\r\n--" + boundary + "--\r\n";

        // A 60 s client time-out leaves room for the 1 MiB body to pass both ways.
        const Reply reply = HttpTestClient::Request(port(), "POST", "/app/upload.pl",
                                                    {{"Content-Type", "multipart/form-data; boundary=" + boundary}},
                                                    body, 60000);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("X-Note"), QByteArray("first draft"));
        QCOMPARE(reply.header("X-File-Name"), QByteArray("blob.bin"));
        QCOMPARE(reply.body.size(), file.size());
        QVERIFY(reply.body == file);
        QTRY_VERIFY(recordFor("/app/upload.pl").has_value());
        // The record keeps the whole request body, so its size must equal the multipart body that
        // was sent, not only the file part.
        QCOMPARE(recordFor("/app/upload.pl")->Body.size(), body.size());
    }
};

QTEST_GUILESS_MAIN(tst_cgi_scripts)
#include "tst_cgi_scripts.moc"
