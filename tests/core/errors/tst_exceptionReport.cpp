#include "errors/tvCallStack.h"
#include "errors/tvExceptionReport.h"
#include "errors/tvMachineFacts.h"
#include "security/tvSecurity.h"

#include <QUrlQuery>
#include <QtTest>

#include <stdexcept>

namespace {

[[gnu::noinline]] void throwRuntimeError(const char *text) { throw std::runtime_error(text); }

TExceptionReport::TDetails sampleDetails()
{
    TExceptionReport::TDetails d;
    d.Generated = QDateTime(QDate(2009, 3, 2), QTime(14, 5, 6));
    d.ApplicationTitle = QStringLiteral("Ambrix");
    d.ApplicationFile = QStringLiteral("/opt/ambrix/ambrix");
    d.ClassName = QStringLiteral("std::runtime_error");
    d.Message = QStringLiteral("Cannot read x");
    d.Address = 0x4A3F10;
    return d;
}

} // namespace

// The report's texts: what the user reads, what a log file and a mail receive, and what they must
// never contain.
class tst_exceptionReport : public QObject
{
    Q_OBJECT

private slots:
    void summary_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasMessage");
        QTest::addColumn<QString>("ending");
        QTest::newRow("full stop added") << "Unable to create directory" << true << "\r\n\r\nUnable to create directory.";
        QTest::newRow("full stop kept") << "Disk full." << true << "\r\n\r\nDisk full.";
        QTest::newRow("line feeds become CR LF") << "first\nsecond" << true << "\r\n\r\nfirst\r\nsecond.";
        QTest::newRow("CR LF kept as it is") << "first\r\nsecond" << true << "\r\n\r\nfirst\r\nsecond.";
        QTest::newRow("lone CR") << "first\rsecond" << true << "\r\n\r\nfirst\r\nsecond.";
        QTest::newRow("foreign error shows its class") << "ignored" << false << "\r\n\r\nTForeignError";
    }
    void summary()
    {
        QFETCH(QString, message);
        QFETCH(bool, hasMessage);
        QFETCH(QString, ending);
        const QString summary = TExceptionReport::Summary(message, QStringLiteral("TForeignError"), hasMessage);
        QVERIFY(summary.startsWith(QStringLiteral("There was an error during the execution of this program.\r\n"
                                                  "The application might become unstable and even useless.\r\n"
                                                  "It's recommended that you save your work and close this application.")));
        QVERIFY2(summary.endsWith(ending), qPrintable(summary));
        QVERIFY(!summary.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    }

    void detailsHead_data()
    {
        QTest::addColumn<bool>("hasMessage");
        QTest::addColumn<QString>("thread");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("user-interface thread")
            << true << QString()
            << QStringList{"Exception class: std::runtime_error", "Exception message: Cannot read x.",
                           "Exception address: 004A3F10"}
            << QStringList{"Thread:"};
        QTest::newRow("worker thread") << true << "HTTP connection"
                                       << QStringList{"Exception message: Cannot read x.", "Thread: HTTP connection"}
                                       << QStringList{"Exception address"};
        QTest::newRow("foreign error has no message line")
            << false << QString() << QStringList{"Exception class: std::runtime_error"}
            << QStringList{"Exception message"};
    }
    void detailsHead()
    {
        QFETCH(bool, hasMessage);
        QFETCH(QString, thread);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        TExceptionReport::TDetails d = sampleDetails();
        d.HasMessage = hasMessage;
        d.ThreadDescription = thread;
        const QStringList lines = TExceptionReport::DetailsHead(d).split(QStringLiteral("\r\n"));
        const QString separator(78, QLatin1Char('-'));
        QCOMPARE(lines.first(), separator);
        QCOMPARE(lines.last(), separator);
        QCOMPARE(lines.at(1), QStringLiteral("Exception log with detailed tech info. Generated on 2009-03-02 14:05:06."));
        QCOMPARE(lines.at(3), QStringLiteral(" Application title: Ambrix"));
        QCOMPARE(lines.at(4), QStringLiteral(" Application file: /opt/ambrix/ambrix"));
        QCOMPARE(lines.at(5), separator);
        qsizetype at = 5;
        for (const QString &line : expected) {
            const qsizetype found = lines.indexOf(line);
            QVERIFY2(found > at, qPrintable(line)); // present and in order
            at = found;
        }
        for (const QString &part : absent)
            QVERIFY2(!lines.join(QLatin1Char('\n')).contains(part), qPrintable(part));
    }

    void detailsTailLeavesOutWhatIsMissing()
    {
        TExceptionReport::TDetails d = sampleDetails();
        d.MainThreadId = 100;
        d.ExceptionThreadId = 100;
        d.MainStack = {QDateTime(QDate(2009, 3, 2), QTime(14, 5, 7)), {QStringLiteral("(00401000){ambrix} main +1A")}};
        d.SystemLines = {QStringLiteral("System   : Debian 12"), QStringLiteral("Memory: 10; free 5")};
        const QString tail = TExceptionReport::DetailsTail(d);
        QVERIFY(tail.startsWith(QStringLiteral("Main thread ID = 100\r\nException thread ID = 100\r\n")));
        QVERIFY(tail.contains(QStringLiteral("Call stack for main thread\r\nStack list, generated 2009-03-02 14:05:07\r\n"
                                             "(00401000){ambrix} main +1A\r\n")));
        QVERIFY(tail.contains(QStringLiteral("System   : Debian 12\r\nMemory: 10; free 5\r\n")));
        // No recorded throw, no module list, no focused control: their headings are absent too.
        QVERIFY(!tail.contains(QStringLiteral("Exception stack")));
        QVERIFY(!tail.contains(QStringLiteral("List of loaded modules:")));
        QVERIFY(!tail.contains(QStringLiteral("Active Controls hierarchy:")));
    }

    void maskSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("user and password in a URL")
            << "Cannot open ftp://webmaster:Tr0ub4dor@ftp.example.org/www/index.pl"
            << "Cannot open ftp://***@ftp.example.org/www/index.pl" << QStringList{"webmaster", "Tr0ub4dor"};
        QTest::newRow("user only") << "ftp://webmaster@host/x" << "ftp://***@host/x" << QStringList{"webmaster"};
        QTest::newRow("password with @ and /")
            << "ftp://bob:p@ss/w0rd@host/dir failed" << "ftp://***@host/dir failed" << QStringList{"p@ss", "w0rd"};
        QTest::newRow("two URLs on two lines") << "ftp://a1:b1@h1/\r\nftp://a2:b2@h2/"
                                               << "ftp://***@h1/\r\nftp://***@h2/" << QStringList{"a1:b1", "a2:b2"};
        QTest::newRow("FTP log-in commands") << "USER webmaster\r\n331 Password required\r\nPASS Tr0ub4dor\r\n530 Login incorrect."
                                             << "USER ***\r\n331 Password required\r\nPASS ***\r\n530 Login incorrect."
                                             << QStringList{"webmaster", "Tr0ub4dor"};
        QTest::newRow("the cipher key in hex")
            << "key " + QString::fromLatin1(ApplicationKey().toHex().toUpper()) << "key ***"
            << QStringList{QString::fromLatin1(ApplicationKey().toHex())};
        QTest::newRow("URL without log-in data unchanged") << "GET http://127.0.0.1:8080/cgi-bin/a.pl?x=1"
                                                           << "GET http://127.0.0.1:8080/cgi-bin/a.pl?x=1" << QStringList{};
        QTest::newRow("mail address unchanged") << "write to someone@example.org" << "write to someone@example.org"
                                                << QStringList{};
    }
    void maskSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QFETCH(QStringList, hidden);
        const QString result = TExceptionReport::MaskSecrets(text);
        QCOMPARE(result, masked);
        for (const QString &secret : hidden)
            QVERIFY2(!result.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
    }

    // Whatever leaves the program (the dialog, the log file, the mail) carries no log-in data, even
    // when it was in the error message, in a stored account or in the stack of an error.
    void noSecretsInAnyOutput()
    {
        const QString message = QStringLiteral("Upload to ftp://deploy:S3cr3tPw@ftp.example.org/htdocs failed");
        const QStringList known{QStringLiteral("deploy"), QStringLiteral("S3cr3tPw"), QStringLiteral("x")};
        TExceptionReport::TDetails d = sampleDetails();
        d.Message = message + QStringLiteral(" (account deploy)");
        d.KnownSecrets = known;
        d.FocusChain = {QStringLiteral("QLineEdit \"S3cr3tPw\"")};
        const QString summary = TExceptionReport::Summary(message, d.ClassName, true, known);
        const QString report = TExceptionReport::FullReport(
            summary, TExceptionReport::DetailsHead(d) + QStringLiteral("\r\n") + TExceptionReport::DetailsTail(d));
        const QByteArray log = TExceptionReport::LogEntry(report, d.Generated);
        const QString mail = QUrlQuery(TExceptionReport::MailUrl(QStringLiteral("bugs@example.org"), report))
                                 .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        for (const QString &out : {report, QString::fromUtf8(log), mail}) {
            QVERIFY(!out.contains(QStringLiteral("S3cr3tPw")));
            QVERIFY(!out.contains(QStringLiteral("deploy")));
            QVERIFY(out.contains(QStringLiteral("ftp://***@ftp.example.org/htdocs")));
        }
        // Secrets shorter than three characters would blank out ordinary words.
        QVERIFY(report.contains(QStringLiteral("Exception class: std::runtime_error")));
    }

    void proposedLogName_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("with extension") << "/opt/ambrix/app.exe" << QDate(2009, 3, 2) << "app.exe-exception-2009-03-02.log";
        QTest::newRow("without extension") << "/usr/bin/ambrix" << QDate(2026, 12, 13) << "ambrix-exception-2026-12-13.log";
    }
    void proposedLogName()
    {
        QFETCH(QString, program);
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(TExceptionReport::ProposedLogName(program, date), name);
    }

    void logEntryStartsWithAStampLine()
    {
        const QString report = QStringLiteral("summary\r\ndetails");
        const QString entry = QString::fromUtf8(TExceptionReport::LogEntry(report, QDateTime(QDate(2009, 3, 2), QTime(1, 2, 3))));
        const QString first = entry.section(QStringLiteral("\r\n"), 0, 0);
        QCOMPARE(first.size(), 78);
        QVERIFY(first.contains(QStringLiteral("2009-03-02 01:02:03")));
        QCOMPARE(entry.mid(first.size() + 2), report + QStringLiteral("\r\n"));
    }

    void mailUrlCarriesTheWholeReport()
    {
        const QString report = QStringLiteral("a & b = c + d #1 100%\r\nsecond line ?x");
        const QUrl url = TExceptionReport::MailUrl(QStringLiteral("bugs@tolvane.example"), report);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("bugs@tolvane.example"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("bug report"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), report);
        QCOMPARE(query.queryItems().size(), 2); // nothing in the body split it
    }

    void processorLine_data()
    {
        QTest::addColumn<QByteArray>("cpuInfo");
        QTest::addColumn<QString>("line");
        QTest::newRow("x86, features in report order")
            << QByteArray("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"
                          "cpu MHz\t\t: 2199.998\nfdiv_bug\t: no\nflags\t\t: fpu nx sse2 lm mmx sse pni ssse3 sse4_1 sse4_2\n\n"
                          "processor\t: 1\nvendor_id\t: Other\n")
            << "Processor: GenuineIntel, Intel(R) Xeon(R) CPU @ 2.20GHz, 2200 MHz MMX SSE SSE2 SSE3 SSSE3 SSE4B SSE4.2 64 bits DEP";
        QTest::newRow("old processor with the division fault")
            << QByteArray("vendor_id : AuthenticAMD\nmodel name : K6\ncpu MHz : 166.0\nfdiv_bug : yes\n"
                          "flags : mmx mmxext 3dnow 3dnowext sse4a\n")
            << "Processor: AuthenticAMD, K6, 166 MHz [FDIV Bug] MMXex MMX SSE4A 3DNow!ex 3DNow!";
        QTest::newRow("nothing readable") << QByteArray() << "Processor: , , 0 MHz";
    }
    void processorLine()
    {
        QFETCH(QByteArray, cpuInfo);
        QFETCH(QString, line);
        QCOMPARE(TMachineFacts::ProcessorLine(TMachineFacts::ParseCpuInfo(cpuInfo)), line);
    }

    void memoryLine()
    {
        quint64 total = 0;
        quint64 free = 0;
        QVERIFY(TMachineFacts::ParseMemInfo("MemTotal:       16310528 kB\nMemFree:          302188 kB\n"
                                            "MemAvailable:    8388608 kB\n",
                                            &total, &free));
        QCOMPARE(TMachineFacts::MemoryLine(total, free), QStringLiteral("Memory: 15928; free 8192"));
        QVERIFY(TMachineFacts::ParseMemInfo("MemTotal: 2097152 kB\nMemFree: 1048576 kB\n", &total, &free));
        QCOMPARE(TMachineFacts::MemoryLine(total, free), QStringLiteral("Memory: 2048; free 1024"));
        QVERIFY(!TMachineFacts::ParseMemInfo("Buffers: 12 kB\n", &total, &free));
    }

    void systemAndDisplayLines()
    {
        QCOMPARE(TMachineFacts::SystemLine(QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("linux"),
                                           QStringLiteral("6.1.27-1-amd64"), QStringLiteral("x86_64")),
                 QStringLiteral("System   : Debian GNU/Linux 12 (bookworm) linux, Version: 6.1, Build: 1B, \"x86_64\""));
        QCOMPARE(TMachineFacts::DisplayLine(1920, 1080, 24), QStringLiteral("Display  : 1920x1080 pixels, 24 bpp"));
    }

    void moduleLines()
    {
        TMachineFacts::TModule program{0x555555554000, 0x555555554000, QStringLiteral("/usr/bin/ambrix"), {}, {}};
        TMachineFacts::TModule library{0x7f0012340000, 0, QStringLiteral("/lib/libQt6Core.so.6"),
                                       QStringLiteral("6.4.2"), QStringLiteral("libQt6Core.so.6")};
        const QStringList lines = TMachineFacts::ModuleLines({library, program}); // sorted by address
        QCOMPARE(lines, (QStringList{QStringLiteral("[555555554000] /usr/bin/ambrix"),
                                     QStringLiteral("           (no module version info)"),
                                     QStringLiteral("[7F0012340000] /lib/libQt6Core.so.6"),
                                     QStringLiteral("<00000000> 6.4.2 - libQt6Core.so.6")}));
    }

    void versionFromFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("version");
        QTest::newRow("full") << "/usr/lib/libQt6Core.so.6.4.2" << "6.4.2";
        QTest::newRow("major only") << "libnettle.so.8" << "8";
        QTest::newRow("unversioned") << "libfoo.so" << "";
        QTest::newRow("program") << "/usr/bin/ambrix" << "";
    }
    void versionFromFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, version);
        QCOMPARE(TMachineFacts::VersionFromFileName(fileName), version);
    }

    void currentMachineFacts()
    {
        QVERIFY(TMachineFacts::CurrentSystemLine().startsWith(QStringLiteral("System   : ")));
        QVERIFY(TMachineFacts::CurrentMemoryLine().contains(QRegularExpression(QStringLiteral("^Memory: [1-9]\\d*; free \\d+$"))));
        const QList<TMachineFacts::TModule> modules = TMachineFacts::CurrentModules();
        auto has = [&](const QString &part) {
            return std::any_of(modules.begin(), modules.end(), [&](const auto &m) { return m.Path.contains(part); });
        };
        QVERIFY(has(QStringLiteral("tst_exceptionReport")));
        QVERIFY(has(QStringLiteral("libQt6Core")));
    }

    void throwTrackingRecordsTheThrowSite()
    {
        TCallStack::SetThrowTracking(false);
        try {
            throwRuntimeError("untracked");
        } catch (const std::exception &) {
        }
        QVERIFY(TCallStack::TakeLastThrow().Lines.isEmpty());

        TCallStack::SetThrowTracking(true);
        try {
            throwRuntimeError("tracked");
        } catch (const std::exception &) {
        }
        TCallStack::SetThrowTracking(false);
        const TCallStack::TRecorded recorded = TCallStack::TakeLastThrow();
        QCOMPARE(recorded.TypeName, QStringLiteral("std::runtime_error"));
        QVERIFY(recorded.Address != 0);
        QVERIFY(!recorded.Lines.isEmpty());
        QVERIFY2(recorded.Lines.first().contains(QStringLiteral("{tst_exceptionReport}")), qPrintable(recorded.Lines.first()));
        QVERIFY(!recorded.Lines.first().contains(QStringLiteral("__cxa_throw"))); // the hook is not the throw site
        QVERIFY(recorded.Taken.isValid());
        QVERIFY(TCallStack::TakeLastThrow().Lines.isEmpty()); // taking clears it
    }

    void captureNamesTheCaller()
    {
        const QStringList lines = TCallStack::Capture();
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.first().contains(QStringLiteral("{tst_exceptionReport}")), qPrintable(lines.first()));
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.contains(QStringLiteral("{libQt6Test")); }));
    }
};

QTEST_GUILESS_MAIN(tst_exceptionReport)
#include "tst_exceptionReport.moc"
