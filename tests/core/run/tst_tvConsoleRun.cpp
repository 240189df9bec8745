/*
 * Checks TConsoleRun's text helpers and TConsoleRunner against a real /bin/sh and perl.
 * SplitShellWords breaks a switch or argument string into words by shell quoting rules with no
 * expansion. ShellQuote must give text that the shell reads back as the same word. FindTerminal
 * picks a terminal program and its flags from a folder, and ScriptCommand combines interpreter,
 * switches, script and arguments into the command that a terminal runs. TConsoleRunner runs one
 * command at a time and signals the end with Ended, or a failed start with StartFailed.
 */
#include "run/tvConsoleRun.h"

#include "TestEnv.h"
#include "TestResult.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// No terminal emulator is installed on the test machines. The stand-in below takes the arguments
// the way xterm does ("-e program args..."), answers the Enter prompt and records what it ran;
// everything behind it (sh, the quoting, perl, the script) runs for real.
static const char *cStandInTerminal =
    "#!/bin/sh\n"
    "[ \"$1\" = -e ] && shift\n"
    "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/terminal-args.txt\"\n"
    "echo | \"$@\"\n";

class tst_tvConsoleRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splitShellWords_data();
    void splitShellWords();
    void shellQuoteSurvivesShell_data();
    void shellQuoteSurvivesShell();
    void findTerminal();
    void runScriptInTerminal();
    void secondRunIsRefusedWhileOpen();
    void unbalancedQuoteIsReported();
    void terminalThatCannotStart();

private:
    QString makeExecutable(const QString &folder, const QString &name, const QByteArray &text);
    QTemporaryDir m_dir;
    QString m_perl;
};

void tst_tvConsoleRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_perl = TestEnv::findProgram(QStringLiteral("perl"));
    QVERIFY(!m_perl.isEmpty());
}

QString tst_tvConsoleRun::makeExecutable(const QString &folder, const QString &name, const QByteArray &text)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (!TestEnv::writeFile(path, text))
        return QString();
    // Adds owner execute and read to whatever mode the written file has, so it can be run as a
    // program; returns an empty string if the write fails, which callers check.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return path;
}

void tst_tvConsoleRun::splitShellWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("default-switches") << "-w " << QStringList{"-w"};
    QTest::newRow("blanks-and-tabs") << "  -w\t-T   a  " << QStringList{"-w", "-T", "a"};
    QTest::newRow("double-quoted") << "-I \"/my dir\" x" << QStringList{"-I", "/my dir", "x"};
    // Inside single quotes everything is literal, double quotes and $ included.
    QTest::newRow("single-quoted") << "'a \"b\" $HOME'" << QStringList{"a \"b\" $HOME"};
    QTest::newRow("escapes-in-double") << "\"a\\\"b\\\\c\\d$\"" << QStringList{"a\"b\\c\\d$"};
    // An unquoted backslash keeps the blank after it inside the word.
    QTest::newRow("backslash-blank") << "a\\ b c" << QStringList{"a b", "c"};
    // Quoted and unquoted parts with no blank between them form a single word.
    QTest::newRow("joined-quotes") << "x'y z'\"w\"" << QStringList{"xy zw"};
    // An empty pair of quotes still makes a word of its own.
    QTest::newRow("empty-quoted-word") << "a '' b" << QStringList{"a", "", "b"};
    // Substitution, globbing and operators are not interpreted: they come back as plain text,
    // split only at blanks.
    QTest::newRow("no-expansion") << "$(rm -rf x) `id` *.pl ;|&" << QStringList{"$(rm", "-rf", "x)", "`id`", "*.pl", ";|&"};
}

void tst_tvConsoleRun::splitShellWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    const TResult<QStringList> result = TConsoleRun::SplitShellWords(text);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value(), words);
}

void tst_tvConsoleRun::shellQuoteSurvivesShell_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("plain") << "script.pl";
    QTest::newRow("blank") << "/my site/t~tmp~.pl";
    QTest::newRow("single-quote") << "it's";
    QTest::newRow("specials") << "$HOME `id` $(id) ; & | * ? \\ \" ! # ~";
    QTest::newRow("empty") << "";
    QTest::newRow("line-break") << "a\nb";
    QTest::newRow("leading-dash") << "-n";
    QTest::newRow("non-ascii") << QString::fromUtf8("caf\u00E9 \u20AC");
}

void tst_tvConsoleRun::shellQuoteSurvivesShell()
{
    QFETCH(QString, word);
    QProcess sh;
    // printf '%s' prints its argument exactly, with no newline added, so the output must equal the
    // word character for character, including the empty and line-break rows.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + TConsoleRun::ShellQuote(word)});
    QVERIFY(sh.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()), word);
}

void tst_tvConsoleRun::findTerminal()
{
    const QString folder = m_dir.filePath(QStringLiteral("terminals"));
    // A folder without any known terminal, here one that doesn't exist yet, gives no result.
    QVERIFY(TConsoleRun::FindTerminal(folder) == std::nullopt);
    const QString xterm = makeExecutable(folder, QStringLiteral("xterm"), "#!/bin/sh\n");
    auto found = TConsoleRun::FindTerminal(folder);
    QVERIFY(found);
    QCOMPARE(found->Program, xterm);
    QCOMPARE(found->ExecuteArgs, QStringList{"-e"});
    // A common terminal earlier in the list wins over xterm.
    makeExecutable(folder, QStringLiteral("gnome-terminal"), "#!/bin/sh\n");
    found = TConsoleRun::FindTerminal(folder);
    QVERIFY(found);
    QVERIFY(found->Program.endsWith(QLatin1String("/gnome-terminal")));
    QCOMPARE(found->ExecuteArgs, (QStringList{"--wait", "--"}));
    // The desktop's choice wins over all, and its flags follow the terminal it points at.
    const QString konsole = makeExecutable(m_dir.filePath(QStringLiteral("real")), QStringLiteral("konsole"), "#!/bin/sh\n");
    QVERIFY(QFile::link(konsole, folder + QStringLiteral("/x-terminal-emulator")));
    found = TConsoleRun::FindTerminal(folder);
    QVERIFY(found);
    QVERIFY(found->Program.endsWith(QLatin1String("/x-terminal-emulator")));
    QCOMPARE(found->ExecuteArgs, (QStringList{"--nofork", "-e"}));
}

void tst_tvConsoleRun::runScriptInTerminal()
{
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    const QString terminalPath = makeExecutable(bin, QStringLiteral("xterm"), cStandInTerminal);
    QVERIFY(!terminalPath.isEmpty());
    // A blank in the working directory, a quote in the script's folder and a $ in the script's
    // name test the quoting of each part of the command.
    const QString work = m_dir.filePath(QStringLiteral("start here"));
    QVERIFY(QDir().mkpath(work));
    const QString scriptDir = m_dir.filePath(QStringLiteral("it's a dir"));
    QVERIFY(QDir().mkpath(scriptDir));
    const QString script = scriptDir + QStringLiteral("/run $me.pl");
    const QString result = m_dir.filePath(QStringLiteral("result.txt"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script untaints RESULT through a regex capture, because -T refuses tainted data in
        // open. It then prints ${^TAINT}, getcwd and its arguments, joined by |.
        file.write("use Cwd; my ($r) = $ENV{RESULT} =~ /(.*)/; open(my $f, '>', $r) or die;\n"
                   "print $f join('|', ${^TAINT}, getcwd(), @ARGV), \"\\n\";\n");
    }
    // The result path reaches the script through the environment, which the terminal and sh pass
    // on.
    qputenv("RESULT", result.toLocal8Bit());

    // The arguments are split by shell quoting rules: "two words" and 'x;y' each become a single
    // argument, and $HOME stays literal.
    const TResult<QStringList> command = TConsoleRun::ScriptCommand(m_perl, QStringLiteral("-w -T "), script,
                                                                    QStringLiteral("one \"two words\" 'x;y' $HOME"));
    QVERIFY2(command.ok(), qPrintable(command.error()));
    const auto terminal = TConsoleRun::FindTerminal(bin);
    QVERIFY(terminal);
    TConsoleRunner runner;
    QSignalSpy ended(&runner, &TConsoleRunner::Ended);
    VERIFY_RESULT(runner.Run(*terminal, *command, work));
    QVERIFY(ended.wait(20000));
    QVERIFY(!runner.IsRunning());

    QFile out(result);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(out.readAll()).trimmed(),
             QStringLiteral("1|%1|one|two words|x;y|$HOME").arg(QDir(work).canonicalPath()));
    // The terminal was asked to run sh with one script, which waits for Enter at the end.
    QFile args(bin + QStringLiteral("/terminal-args.txt"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QString recorded = QString::fromLocal8Bit(args.readAll());
    QVERIFY(recorded.startsWith(QLatin1String("/bin/sh\n-c\n")));
    // read _ is the wait for Enter; the terminal script pipes an empty line into sh, so the read
    // returns and the run ends.
    QVERIFY(recorded.contains(QLatin1String("read _")));
}

void tst_tvConsoleRun::secondRunIsRefusedWhileOpen()
{
    const QString bin = m_dir.filePath(QStringLiteral("slowbin"));
    // This terminal ignores its arguments and sleeps for one second, so the first run is still
    // open when the second Run is called.
    QVERIFY(!makeExecutable(bin, QStringLiteral("xterm"), "#!/bin/sh\nsleep 1\n").isEmpty());
    const auto terminal = TConsoleRun::FindTerminal(bin);
    QVERIFY(terminal);
    TConsoleRunner runner;
    QSignalSpy ended(&runner, &TConsoleRunner::Ended);
    QVERIFY(runner.Run(*terminal, {m_perl, QStringLiteral("-h")}, m_dir.path()));
    const TResult<void> refused = runner.Run(*terminal, {m_perl, QStringLiteral("-v")}, m_dir.path());
    QVERIFY(!refused);
    // The refusal comes at once, with cProcessRunningText as its error.
    QCOMPARE(refused.error(), QString::fromLatin1(cProcessRunningText));
    QVERIFY(ended.wait(20000));
    // Once Ended has fired, the runner accepts a new run.
    QVERIFY(runner.Run(*terminal, {m_perl, QStringLiteral("-v")}, m_dir.path()));
    QVERIFY(ended.wait(20000));
}

void tst_tvConsoleRun::unbalancedQuoteIsReported()
{
    const TResult<QStringList> command = TConsoleRun::ScriptCommand(m_perl, QStringLiteral("-w "), QStringLiteral("/x.pl"),
                                                                    QStringLiteral("a \"b"));
    QVERIFY(!command);
    // An unmatched double quote in the arguments fails the whole command, and the error says the
    // quote is unmatched.
    QVERIFY(command.error().contains(QLatin1String("Unmatched")));
    QVERIFY(!TConsoleRun::SplitShellWords(QStringLiteral("'open")));
}

void tst_tvConsoleRun::terminalThatCannotStart()
{
    TConsoleRunner runner;
    QSignalSpy failed(&runner, &TConsoleRunner::StartFailed);
    // Run still succeeds for a terminal path that doesn't exist; the failure to start arrives
    // later through StartFailed, after which the runner is not running.
    QVERIFY(runner.Run(TTerminal{m_dir.filePath(QStringLiteral("gone/xterm")), {QStringLiteral("-e")}},
                       {m_perl, QStringLiteral("-v")}, m_dir.path()));
    QVERIFY(failed.wait(10000));
    QVERIFY(!runner.IsRunning());
}

QTEST_GUILESS_MAIN(tst_tvConsoleRun)
#include "tst_tvConsoleRun.moc"
