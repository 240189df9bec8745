/*
 * Checks the Perl tool helpers against the real perl, perltidy and perlcritic on the machine.
 * initTestCase finds perl first and then each tool relative to it, and it fails the whole run if
 * any of them is missing, so every later test can use m_perl, m_perltidy and m_perlcritic. Most
 * tests pass a command through run(). It starts a TToolProcess in the shared temporary folder,
 * waits for its Finished signal and returns the TToolOutput that was reported. Other tests call
 * the TPerlTools parsers and lookups directly on fixed text, and the last two drive TToolProcess
 * itself to check the time limit and cancelling.
 */
#include "perl/tvPerlTools.h"
#include "run/tvToolProcess.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// perltidy and perlcritic as the Run menu runs them: the command lines, the reports read back,
// and the runner that keeps them off the window's thread. The tools are the real ones.
class tst_tvPerlTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tidyMatchesPerltidyOnTheSameInput_data();
    void tidyMatchesPerltidyOnTheSameInput();
    void tidyOfBrokenCodeGivesErrorsAndNoText();
    void criticViolationsAtSeverity_data();
    void criticViolationsAtSeverity();
    void criticLines_data();
    void criticLines();
    void outputReference_data();
    void outputReference();
    void mapLines_data();
    void mapLines();
    void keepFinalBreak_data();
    void keepFinalBreak();
    void rcFileLookup_data();
    void rcFileLookup();
    void toolBesideInterpreterFirst();
    void hungToolIsEndedAfterTheTimeLimit();
    void cancelEndsAtOnceAndAllowsTheNextRun();

private:
    TToolOutput run(const TToolCommand &command, const QByteArray &input, int limitMs = 60000);
    QString write(const QString &name, const QByteArray &bytes);

    // One temporary folder serves the whole test case. Inputs, profiles and reference outputs go
    // in subfolders named after the data tag, and the folder is also the working folder of every
    // run().
    QTemporaryDir m_dir;
    QString m_perl;
    QString m_perltidy;
    QString m_perlcritic;
};

void tst_tvPerlTools::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_perl = TestEnv::findProgram(QStringLiteral("perl"));
    QVERIFY2(!m_perl.isEmpty(), "perl must be installed");
    m_perltidy = TPerlTools::FindTool(TPerlTool::Tidy, m_perl);
    m_perlcritic = TPerlTools::FindTool(TPerlTool::Critic, m_perl);
    QVERIFY2(!m_perltidy.isEmpty(), "perltidy must be installed (scripts/setup.sh)");
    QVERIFY2(!m_perlcritic.isEmpty(), "perlcritic must be installed (scripts/setup.sh)");
}

// Writes bytes under the temporary folder and returns the full path, or an empty string if writing
// fails; callers check for that with isEmpty.
QString tst_tvPerlTools::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    return TestEnv::writeFile(path, bytes) ? path : QString();
}

// Runs one command to its end and returns what the runner reported. If the start fails, or no
// Finished signal arrives in time, it returns a default-built TToolOutput.
TToolOutput tst_tvPerlTools::run(const TToolCommand &command, const QByteArray &input, int limitMs)
{
    TToolProcess runner;
    runner.SetTimeLimitMs(limitMs);
    QSignalSpy finished(&runner, &TToolProcess::Finished);
    // The working folder is the temporary folder and input goes to the tool's standard input. The
    // last field is false in every request in this test.
    TToolProcess::TRequest request{command.Program, command.Arguments, m_dir.path(), input, false};
    // The spy waits five seconds longer than the runner's own limit, so a timed-out run still has
    // time to report before the wait gives up.
    if (!runner.Start(request) || !finished.wait(limitMs + 5000))
        return TToolOutput();
    // The first emission's first argument is the TToolOutput carried by Finished.
    return finished.first().first().value<TToolOutput>();
}

namespace {

// Several statements share a line, spaces are missing and a sub sits on one line, so perltidy has
// plenty to change under any profile.
const QByteArray cMessy = "use strict;use warnings;\n"
                          "my %h=(a=>1,bb=>2);for my $k(sort keys %h){print \"$k=$h{$k}\\n\" if $h{$k}>0;}\n"
                          "sub add{my($x,$y)=@_;\nreturn $x+$y}\n"
                          "if(add(1,2)==3){print 'ok'}else{print 'no'}\n";
// The here-document body and its terminator must come out byte for byte while the print line after
// them is reformatted.
const QByteArray cHeredoc = "my $t=<<\"END\";\n  keep   this\nEND\nprint   $t ;\n";

} // namespace

void tst_tvPerlTools::tidyMatchesPerltidyOnTheSameInput_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("rc"); // empty: no profile
    QTest::newRow("defaults") << cMessy << QByteArray();
    QTest::newRow("rc-2-spaces-cuddled") << cMessy << QByteArray("-i=2\n-ce\n-l=60\n");
    QTest::newRow("rc-tabs") << cMessy << QByteArray("-et=4\n-i=4\n");
    QTest::newRow("heredoc-kept") << cHeredoc << QByteArray("-i=3\n");
}

// What Tidy puts in the editor is what perltidy writes for the same file with the same profile.
void tst_tvPerlTools::tidyMatchesPerltidyOnTheSameInput()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, rc);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // Each row writes into a subfolder named by its tag, which keeps the rows' inputs and profiles
    // apart.
    const QString input = write(tag + QStringLiteral("/in.pl"), script);
    QString rcFile;
    if (!rc.isEmpty())
        rcFile = write(tag + QStringLiteral("/.perltidyrc"), rc);
    const QString expectedFile = m_dir.filePath(tag + QStringLiteral("/expected.pl"));
    QProcess own;
    // This is the reference run. -npro stops perltidy from looking up any profile when the row has
    // none; otherwise --profile names the row's file. -o writes the result to expectedFile.
    QStringList arguments{rcFile.isEmpty() ? QStringLiteral("-npro") : QStringLiteral("--profile=") + rcFile,
                          QStringLiteral("-o"), expectedFile, input};
    own.start(m_perltidy, arguments);
    QVERIFY(own.waitForFinished(60000));
    QCOMPARE(own.exitCode(), 0);
    QFile expected(expectedFile);
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QByteArray wanted = expected.readAll();

    // The same bytes go through the app's command on standard input. TidySucceeded, not a raw zero
    // exit code, decides success, and stderr is shown when it fails.
    const TToolOutput output = run(TPerlTools::TidyCommand(m_perltidy, rcFile), script);
    QVERIFY2(TPerlTools::TidySucceeded(output.ExitCode), output.StandardError.constData());
    QCOMPARE(output.StandardOutput, wanted);
    // Rules out a command that just echoes its input, which would otherwise match whenever
    // perltidy left the text unchanged.
    QVERIFY(output.StandardOutput != script);
    // Nothing of the run lands beside the input or in the working folder.
    const QStringList left = QDir(m_dir.path()).entryList({QStringLiteral("*.ERR"), QStringLiteral("*.LOG"),
                                                          QStringLiteral("*.tdy")});
    // Only the top of the temporary folder is listed, which is run()'s working folder; the row
    // subfolders holding in.pl are not searched.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void tst_tvPerlTools::tidyOfBrokenCodeGivesErrorsAndNoText()
{
    // An unbalanced parenthesis and an unclosed sub across three lines make sure perltidy fails.
    const QByteArray broken = "my $x = (1;\nprint \"x\";\nsub f {\n";
    const TToolOutput output = run(TPerlTools::TidyCommand(m_perltidy, QString()), broken);
    QVERIFY(!TPerlTools::TidySucceeded(output.ExitCode));
    // Lines counted from a selection that started on line 10 (0-based 9).
    const QList<TOutputLine> lines = TPerlTools::TidyErrorLines(output.StandardError, QStringLiteral("t.pl"), 9);
    QVERIFY(!lines.isEmpty());
    bool leads = false;
    for (const TOutputLine &line : lines) {
        QVERIFY2(!line.Text.contains(QLatin1String("<stdin>")), qPrintable(line.Text));
        if (line.Line > 0) {
            leads = true;
            QVERIFY(line.Line >= 10 && line.Line <= 12);
            QVERIFY(line.Text.startsWith(QStringLiteral("t.pl:%1:").arg(line.Line)));
            QCOMPARE(line.Class, olcError);
        }
    }
    // At least one line must point into the code; if none does, the whole of stderr is printed.
    QVERIFY2(leads, output.StandardError.constData());
}

void tst_tvPerlTools::criticViolationsAtSeverity_data()
{
    QTest::addColumn<int>("severity");
    QTest::addColumn<QStringList>("expected"); // "line:Policy", in report order
    const QByteArray script = "my $x = 1;\n"
                              "print $x;\n"
                              "open(FH, '<', 'f');\n"
                              "sub f { return undef }\n";
    // The sample is written once, while the data is built, and both rows read it by path.
    QVERIFY(!write(QStringLiteral("critic/sample.pl"), script).isEmpty());
    QTest::newRow("5-gentle") << 5
                              << QStringList{"1:TestingAndDebugging::RequireUseStrict",
                                             "3:InputOutput::ProhibitBarewordFileHandles",
                                             "4:Subroutines::ProhibitExplicitReturnUndef"};
    // Severity 4 reports everything that severity 5 does plus the stricter policies, so this list
    // contains the three entries above.
    QTest::newRow("4-stern") << 4
                             << QStringList{"1:Modules::RequireExplicitPackage",
                                            "1:TestingAndDebugging::RequireUseStrict",
                                            "1:TestingAndDebugging::RequireUseWarnings",
                                            "3:InputOutput::ProhibitBarewordFileHandles",
                                            "3:InputOutput::RequireBriefOpen",
                                            "4:Modules::RequireEndWithOne",
                                            "4:Subroutines::ProhibitExplicitReturnUndef"};
}

void tst_tvPerlTools::criticViolationsAtSeverity()
{
    QFETCH(int, severity);
    QFETCH(QStringList, expected);
    const QString file = m_dir.filePath(QStringLiteral("critic/sample.pl"));
    // The file is given by path, so no standard input is sent; the third argument stays empty.
    const TToolOutput output = run(TPerlTools::CriticCommand(m_perlcritic, severity, QString(), file), QByteArray());
    QCOMPARE(output.ExitCode, 2); // violations found
    QStringList found;
    // Each parsed violation must be at or above the requested severity and must have a 1-based
    // column and a message.
    for (const TCriticViolation &v : TPerlTools::ParseCriticOutput(output.StandardOutput)) {
        QVERIFY(v.Severity >= severity);
        QVERIFY(v.Column >= 1);
        QVERIFY(!v.Message.isEmpty());
        found << QStringLiteral("%1:%2").arg(v.Line).arg(v.Policy);
    }
    // Both lists are sorted before comparing, so the test checks which line and policy pairs
    // appear, not the order perlcritic printed them in.
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

void tst_tvPerlTools::criticLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("message");
    // The shape is line, column, a third number, the policy in brackets, then the message; this
    // test never compares the third number.
    QTest::newRow("plain") << "12:5:4: [Variables::ProhibitPunctuationVars] Magic punctuation variable $& used"
                           << true << 12 << 5 << "Variables::ProhibitPunctuationVars"
                           << "Magic punctuation variable $& used";
    // Only the first bracket pair is the policy; brackets later on stay in the message.
    QTest::newRow("brackets-in-text") << "3:1:5: [Subroutines::ProhibitExplicitReturnUndef] \"return\" [undef]"
                                      << true << 3 << 1 << "Subroutines::ProhibitExplicitReturnUndef"
                                      << "\"return\" [undef]";
    QTest::newRow("zero-line") << "0:1:5: [X::Y] z" << false << 0 << 0 << "" << "";
    QTest::newRow("tool-chatter") << "source OK" << false << 0 << 0 << "" << "";
    QTest::newRow("no-policy") << "1:1:5: text" << false << 0 << 0 << "" << "";
}

void tst_tvPerlTools::criticLines()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    // The result is an optional. It is empty for lines that are not violations, and then the
    // remaining columns are not fetched.
    const auto v = TPerlTools::ParseCriticLine(line);
    QCOMPARE(v.has_value(), valid);
    if (!valid)
        return;
    QFETCH(int, lineNumber);
    QFETCH(int, column);
    QFETCH(QString, policy);
    QFETCH(QString, message);
    QCOMPARE(v->Line, lineNumber);
    QCOMPARE(v->Column, column);
    QCOMPARE(v->Policy, policy);
    QCOMPARE(v->Message, message);
    // The Output line leads back to the same place.
    const QString shown = TPerlTools::CriticOutputLine(QStringLiteral("/p/a:b.pl"), *v);
    // For the plain row this is /p/a:b.pl:12:5: [Variables::ProhibitPunctuationVars] Magic
    // punctuation variable $& used.
    QCOMPARE(shown, QStringLiteral("/p/a:b.pl:%1:%2: [%3] %4").arg(lineNumber).arg(column).arg(policy, message));
    const auto back = TPerlTools::ParseOutputReference(shown);
    QVERIFY(back);
    QCOMPARE(back->File, QStringLiteral("/p/a:b.pl"));
    QCOMPARE(back->Line, lineNumber);
    QCOMPARE(back->Column, column);
}

void tst_tvPerlTools::outputReference_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("lineNumber"); // 0: no reference
    // Perl's own "at FILE line N" wording gives no reference.
    QTest::newRow("syntax-check-line") << "syntax error at t.pl line 3, near \"}\"" << 0;
    // A column is required; a file and a line alone are not enough.
    QTest::newRow("no-column") << "t.pl:3: [P] m" << 0;
    // A line number too large for an int gives no reference.
    QTest::newRow("huge-line") << "t.pl:99999999999:1: [P] m" << 0;
    QTest::newRow("critic") << "t.pl:7:2: [P] m" << 7;
}

void tst_tvPerlTools::outputReference()
{
    QFETCH(QString, line);
    QFETCH(int, lineNumber);
    const auto reference = TPerlTools::ParseOutputReference(line);
    QCOMPARE(reference ? reference->Line : 0, lineNumber);
}

void tst_tvPerlTools::mapLines_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // There is one entry per line of before. It holds the index in after where that line went, or
    // -1 when the line has no line of its own there.
    QTest::addColumn<QList<int>>("map");
    QTest::newRow("reindented") << QStringList{"if($x){", "print 1;", "}"}
                                << QStringList{"if ($x) {", "    print 1;", "}"} << QList<int>{0, 1, 2};
    // The first line was split in two, so each later line moves down by one: 1 becomes 2 and 2
    // becomes 3.
    QTest::newRow("split-line") << QStringList{"my $a=1;my $b=2;", "print $a;", "print $b;"}
                                << QStringList{"my $a = 1;", "my $b = 2;", "print $a;", "print $b;"}
                                << QList<int>{0, 2, 3};
    // The lone brace was joined onto "sub f {" and so maps to -1, and every line after it moves up
    // by one.
    QTest::newRow("joined-lines") << QStringList{"sub f", "{", "return 1;", "}", "f();"}
                                  << QStringList{"sub f {", "    return 1;", "}", "f();"}
                                  << QList<int>{0, -1, 1, 2, 3};
    // Tidying added a leading blank line and split the sub. The first line maps to the sub header
    // at 1, its return line to 3 and the print to 5.
    QTest::newRow("end-changed") << QStringList{"sub add{my($x,$y)=@_;", "return $x+$y}", "print add(1,2);"}
                                 << QStringList{"", "sub add {", "    my ( $x, $y ) = @_;", "    return $x + $y;", "}",
                                                "print add( 1, 2 );"}
                                 << QList<int>{1, 3, 5};
    // A line whose text changed maps to -1, even though it is still in its old place.
    QTest::newRow("unlike-lines-go") << QStringList{"a();", "zz();", "b();"} << QStringList{"a();", "qq();", "b();"}
                                     << QList<int>{0, -1, 2};
    // Each inserted blank line pushes the later lines down, so 1 becomes 2 and 2 becomes 4.
    QTest::newRow("blank-lines-added") << QStringList{"use strict;", "sub a{1}", "sub b{2}"}
                                       << QStringList{"use strict;", "", "sub a { 1 }", "", "sub b { 2 }"}
                                       << QList<int>{0, 2, 4};
}

void tst_tvPerlTools::mapLines()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, map);
    // MapLines' result is converted to QList<int> so that it can be compared with the data column.
    QCOMPARE(QList<int>(TPerlTools::MapLines(before, after)), map);
}

void tst_tvPerlTools::keepFinalBreak_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("tidied");
    QTest::addColumn<QString>("result");
    // The original has no line break at its end, so the break perltidy appended is dropped.
    QTest::newRow("none-at-end") << "x( 1 )" << "x(1);\n" << "x(1);";
    // The original ends with a line break, so the tidied text keeps its own.
    QTest::newRow("kept") << "  a;\n" << "a;\n" << "a;\n";
}

void tst_tvPerlTools::keepFinalBreak()
{
    QFETCH(QString, original);
    QFETCH(QString, tidied);
    QFETCH(QString, result);
    QCOMPARE(TPerlTools::KeepFinalBreak(original, tidied), result);
}

void tst_tvPerlTools::rcFileLookup_data()
{
    QTest::addColumn<QStringList>("present"); // "project", "home", "chosen"
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("found");       // which one, or "" for none
    QTest::newRow("project-before-home") << QStringList{"project", "home"} << false << "project";
    QTest::newRow("home-without-project") << QStringList{"home"} << false << "home";
    // A chosen file wins even when both the project and home folders hold one.
    QTest::newRow("chosen-over-both") << QStringList{"project", "home", "chosen"} << true << "chosen";
    // A chosen path that does not exist gives no file at all; the lookup does not fall back to
    // project or home.
    QTest::newRow("chosen-missing-is-none") << QStringList{"project", "home"} << true << "";
    QTest::newRow("none") << QStringList{} << false << "";
}

void tst_tvPerlTools::rcFileLookup()
{
    QFETCH(QStringList, present);
    QFETCH(bool, choose);
    QFETCH(QString, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("project"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString chosen = dir.filePath(QStringLiteral("chosen/my.rc"));
    QVERIFY(QDir().mkpath(project) && QDir().mkpath(home));
    for (const QString &where : present)
        QVERIFY(TestEnv::writeFile(where == QLatin1String("chosen") ? chosen : dir.filePath(where + QStringLiteral("/.perltidyrc")),
                                   "-i=2\n"));
    // The arguments are the file name to look for, the chosen file or empty, and then the project
    // and home folders.
    const QString result =
        TPerlTools::FindRcFile(QStringLiteral(".perltidyrc"), choose ? chosen : QString(), project, home);
    if (found.isEmpty())
        QVERIFY2(result.isEmpty(), qPrintable(result));
    else if (found == QLatin1String("chosen"))
        QCOMPARE(result, chosen);
    else
        QCOMPARE(result, dir.filePath(found + QStringLiteral("/.perltidyrc")));
}

void tst_tvPerlTools::toolBesideInterpreterFirst()
{
    // A Perl of its own (perlbrew-like) keeps its tools beside it; they win over the search path.
    QTemporaryDir dir;
    // Two stub scripts named perl and perltidy sit side by side. Each gets owner read and execute
    // permission so that it is a runnable program.
    const QString bin = dir.filePath(QStringLiteral("perl5/bin"));
    for (const QString &name : {QStringLiteral("perl"), QStringLiteral("perltidy")}) {
        QVERIFY(TestEnv::writeFile(bin + QLatin1Char('/') + name, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(bin + QLatin1Char('/') + name, QFile::ReadOwner | QFile::ExeOwner));
    }
    QCOMPARE(TPerlTools::FindTool(TPerlTool::Tidy, bin + QStringLiteral("/perl")), bin + QStringLiteral("/perltidy"));
    // Not beside it: the search path's.
    QCOMPARE(TPerlTools::FindTool(TPerlTool::Critic, bin + QStringLiteral("/perl")), m_perlcritic);
    // Nowhere: empty, and the message names the package.
    QVERIFY(TPerlTools::FindTool(TPerlTool::Critic, bin + QStringLiteral("/perl"), bin).isEmpty());
    QVERIFY(TPerlTools::MissingToolMessage(TPerlTool::Critic).contains(QLatin1String("libperl-critic-perl")));
    QVERIFY(TPerlTools::MissingToolMessage(TPerlTool::Doc).contains(QLatin1String("perl-doc")));
}

void tst_tvPerlTools::hungToolIsEndedAfterTheTimeLimit()
{
    // A tool that reads nothing and never ends (perltidy waiting on a pipe that stays open is the
    // same picture): the runner kills it and says so.
    QElapsedTimer clock;
    clock.start();
    // $|=1 turns off output buffering, so "started" reaches the pipe before the kill. The 500 ms
    // limit then ends the 60-second sleep.
    const TToolOutput output = run({m_perl, {QStringLiteral("-e"), QStringLiteral("$|=1; print qq(started\\n); sleep 60")}},
                                   QByteArray(), 500);
    QVERIFY(output.TimedOut);
    QVERIFY(!output.Succeeded());
    // Output written before the kill is kept in the result.
    QCOMPARE(output.StandardOutput, QByteArray("started\n"));
    // Twenty seconds is far below the 60-second sleep, so passing shows that the limit ended the
    // run, not the script.
    QVERIFY(clock.elapsed() < 20000);
}

void tst_tvPerlTools::cancelEndsAtOnceAndAllowsTheNextRun()
{
    TToolProcess runner;
    QSignalSpy finished(&runner, &TToolProcess::Finished);
    TToolProcess::TRequest hung{m_perl, {QStringLiteral("-e"), QStringLiteral("sleep 60")}, QString(), QByteArray(), false};
    QVERIFY(runner.Start(hung));
    QVERIFY(!runner.Start(hung)); // one at a time
    runner.Cancel();
    // Cancel returns with the process already stopped, so no wait is needed before the next Start.
    QVERIFY(!runner.IsRunning());
    // The next run starts at once, with its input on standard input, and only it reports.
    TToolProcess::TRequest echo{m_perl, {QStringLiteral("-pe"), QStringLiteral("$_ = uc")}, QString(), "abc\n", false};
    QVERIFY(runner.Start(echo));
    QVERIFY(finished.wait(20000));
    // Keeps the event loop running a little longer, so that a late Finished from the cancelled run
    // would still be counted.
    QVERIFY(TestEnv::runEventsPast(200));
    // Exactly one signal is expected: the cancelled run reports nothing.
    QCOMPARE(finished.size(), 1);
    const TToolOutput output = finished.first().first().value<TToolOutput>();
    QVERIFY(output.Succeeded());
    QCOMPARE(output.StandardOutput, QByteArray("ABC\n"));
}

QTEST_GUILESS_MAIN(tst_tvPerlTools)
#include "tst_tvPerlTools.moc"
