/*
 * Tests the Perl syntax check. The static helpers in TSyntaxCheck map a warning level to a
 * command-line switch, classify and parse output lines, split raw output into lines, and choose
 * the interpreter. TSyntaxChecker runs perl on a script and hands the output lines to its Finished
 * signal, or emits StartFailed when the process cannot start. initTestCase locates perl once,
 * every process test depends on it, and scripts are written into one temporary folder shared by
 * all the tests.
 */
#include "run/tvSyntaxCheck.h"

#include "TestEnv.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_tvSyntaxCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void switchForLevel_data();
    void switchForLevel();
    void classifyLine_data();
    void classifyLine();
    void lineReference_data();
    void lineReference();
    void splitOutput_data();
    void splitOutput();
    void resolveInterpreter();
    void checkReportsInterpreterLines_data();
    void checkReportsInterpreterLines();
    void secondCheckWhileRunningIsRefused();
    void missingInterpreterReportsStartFailure();

private:
    QString writeScript(const QString &name, const QByteArray &text);
    // Shared by all tests and removed only when the test object is destroyed, so written scripts
    // stay available for the whole run.
    QTemporaryDir m_dir;
    // The perl found by initTestCase; the process tests pass it straight to Start.
    QString m_perl;
};

void tst_tvSyntaxCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_perl = TestEnv::findProgram(QStringLiteral("perl"));
    QVERIFY2(!m_perl.isEmpty(), "perl must be installed");
}

QString tst_tvSyntaxCheck::writeScript(const QString &name, const QByteArray &text)
{
    const QString path = m_dir.filePath(name);
    // An empty string marks a failed write, which callers check with QVERIFY.
    return TestEnv::writeFile(path, text) ? path : QString();
}

void tst_tvSyntaxCheck::switchForLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("expected");
    // Level 0 adds warnings (-w) and taint mode (-T) to the compile-only -c; level 1 drops -w,
    // level 2 drops -T, and level 3 is bare -c.
    QTest::newRow("0") << 0 << "-cwT";
    QTest::newRow("1") << 1 << "-cT";
    QTest::newRow("2") << 2 << "-cw";
    QTest::newRow("3") << 3 << "-c";
    // Levels outside 0 to 3 give an empty switch rather than the nearest level.
    QTest::newRow("negative") << -1 << "";
    QTest::newRow("4") << 4 << "";
}

void tst_tvSyntaxCheck::switchForLevel()
{
    QFETCH(int, level);
    QFETCH(QString, expected);
    QCOMPARE(TSyntaxCheck::SwitchForLevel(level), expected);
}

void tst_tvSyntaxCheck::classifyLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected");
    // Precedence: "syntax OK" wins over an error word in the same line, as the file name error.pl
    // shows.
    QTest::newRow("ok") << "/tmp/t.pl syntax OK" << int(olcSuccess);
    QTest::newRow("ok-beats-error") << "error.pl syntax OK" << int(olcSuccess);
    QTest::newRow("error") << "syntax error at /site/t.pl line 12, near \"}\"" << int(olcError);
    // Matching ignores case, and error outranks warning when both words occur.
    QTest::newRow("error-beats-warning") << "Warning: an ERROR here" << int(olcError);
    QTest::newRow("warning") << "Useless use of a constant in void context - WARNING" << int(olcWarning);
    QTest::newRow("other") << "Name \"main::x\" used only once: possible typo at t.pl line 3." << int(olcOther);
    // The word also counts inside a longer word, so Errors=5 is an error.
    QTest::newRow("mid-word") << "Errors=5" << int(olcError);
}

void tst_tvSyntaxCheck::classifyLine()
{
    QFETCH(QString, line);
    QFETCH(int, expected);
    QCOMPARE(int(TSyntaxCheck::ClassifyLine(line)), expected);
}

void tst_tvSyntaxCheck::lineReference_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("number");
    QTest::newRow("error") << "syntax error at /site/t.pl line 12, near \"}\"" << true << "/site/t.pl" << 12;
    // The file starts after the first " at ", so a name that itself contains " at " stays whole.
    QTest::newRow("greedy-file") << "x at a at b.pl line 7." << true << "a at b.pl" << 7;
    QTest::newRow("spaces-in-path") << "died at /my site/t~tmp~.pl line 3." << true << "/my site/t~tmp~.pl" << 3;
    // The reference ends with the first line number; the input-handle note that follows it is
    // ignored.
    QTest::newRow("input-handle-line") << "Use of uninitialized value $n at /s/form.pl line 8, <$fh> line 1."
                                       << true << "/s/form.pl" << 8;
    QTest::newRow("input-handle-chunk") << "died at /s/a b.pl line 12, <STDIN> chunk 3." << true << "/s/a b.pl" << 12;
    QTest::newRow("no-reference") << "/tmp/t.pl syntax OK" << false << "" << 0;
    // Without digits after "line", no reference is returned.
    QTest::newRow("digits-missing") << "oops at t.pl line x" << false << "" << 0;
    // A number too large for int yields no reference rather than a wrapped value.
    QTest::newRow("digits-overflow") << "at t.pl line 99999999999999" << false << "" << 0;
}

void tst_tvSyntaxCheck::lineReference()
{
    QFETCH(QString, line);
    QFETCH(bool, found);
    QFETCH(QString, file);
    QFETCH(int, number);
    // File and Line are read only when the optional holds a value.
    const auto reference = TSyntaxCheck::ParseLineReference(line);
    QCOMPARE(reference.has_value(), found);
    if (found) {
        QCOMPARE(reference->File, file);
        QCOMPARE(reference->Line, number);
    }
}

void tst_tvSyntaxCheck::splitOutput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    // CR LF, lone CR and LF each end a line, and a final break adds no empty last line.
    QTest::newRow("crlf-cr-mixed") << QByteArray("a\r\nb\rc\n") << QStringList{"a", "b", "c"};
    QTest::newRow("no-final-break") << QByteArray("a\nlast") << QStringList{"a", "last"};
    // Empty lines between breaks are kept as empty strings.
    QTest::newRow("empty-lines-kept") << QByteArray("a\n\nb") << QStringList{"a", "", "b"};
    // The explicit size 4 keeps the NUL in the data; it is dropped, joining the text around it.
    QTest::newRow("zero-bytes-skipped") << QByteArray("a\0b\n", 4) << QStringList{"ab"};
    // The bytes are decoded as UTF-8.
    QTest::newRow("utf8") << QByteArray("caf\xC3\xA9\n") << QStringList{QString::fromUtf8("caf\u00E9")};
}

void tst_tvSyntaxCheck::splitOutput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(TSyntaxCheck::SplitOutput(bytes), lines);
}

void tst_tvSyntaxCheck::resolveInterpreter()
{
    // Configured and present: used as it is.
    QCOMPARE(TSyntaxCheck::ResolveInterpreter(m_perl), QFileInfo(m_perl).absoluteFilePath());
    // Configured but gone: no interpreter, even though one is on the path.
    QCOMPARE(TSyntaxCheck::ResolveInterpreter(m_dir.filePath(QStringLiteral("no-perl"))), QString());
    // Empty: the one on the path.
    const QString folder = QFileInfo(m_perl).absolutePath();
    // Passing perl's own folder as the search path makes the lookup independent of the
    // environment; only the file name is compared.
    QCOMPARE(QFileInfo(TSyntaxCheck::ResolveInterpreter(QString(), folder)).fileName(), QStringLiteral("perl"));
    // Empty and none on the path.
    QCOMPARE(TSyntaxCheck::ResolveInterpreter(QString(), m_dir.path()), QString());
}

void tst_tvSyntaxCheck::checkReportsInterpreterLines_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("lineClass");
    QTest::addColumn<int>("errorLine");
    // errorLine 0 means only a line of the given class is needed, with no line number checked.
    QTest::newRow("clean") << QByteArray("use strict;\nprint \"hi\\n\";\n") << int(olcSuccess) << 0;
    QTest::newRow("syntax-error") << QByteArray("use strict;\nmy $x = 1;\n\nmy $y = ;\nprint $x;\n")
                                  << int(olcError) << 4;
}

void tst_tvSyntaxCheck::checkReportsInterpreterLines()
{
    QFETCH(QByteArray, script);
    QFETCH(int, lineClass);
    QFETCH(int, errorLine);
    const QString path = writeScript(QStringLiteral("check.pl"), script);
    QVERIFY(!path.isEmpty());
    TSyntaxChecker checker;
    QSignalSpy finished(&checker, &TSyntaxChecker::Finished);
    // Start returns true once launched, and IsRunning stays true until Finished has been emitted.
    QVERIFY(checker.Start(m_perl, TSyntaxCheck::SwitchForLevel(2), path));
    QVERIFY(checker.IsRunning());
    // Up to 20 seconds is allowed for perl to finish.
    QVERIFY(finished.wait(20000));
    QVERIFY(!checker.IsRunning());
    // The first emission's first argument is the QStringList of output lines.
    const QStringList lines = finished.first().first().toStringList();
    bool seen = false;
    for (const QString &line : lines) {
        // Lines of another class are skipped; in the error case, only a line referring to
        // errorLine counts, and its file must be the checked script.
        if (TSyntaxCheck::ClassifyLine(line) != TOutputLineClass(lineClass))
            continue;
        if (errorLine) {
            const auto reference = TSyntaxCheck::ParseLineReference(line);
            if (!reference || reference->Line != errorLine)
                continue;
            QCOMPARE(reference->File, path);
        }
        seen = true;
    }
    QVERIFY2(seen, qPrintable(lines.join(QLatin1Char('\n'))));
}

void tst_tvSyntaxCheck::secondCheckWhileRunningIsRefused()
{
    // A BEGIN block runs during the check, which keeps the first check busy for a while.
    const QString slow = writeScript(QStringLiteral("slow.pl"), "BEGIN { select(undef, undef, undef, 1.0) }\n1;\n");
    const QString other = writeScript(QStringLiteral("other.pl"), "print 1;\n");
    TSyntaxChecker checker;
    QSignalSpy finished(&checker, &TSyntaxChecker::Finished);
    QVERIFY(checker.Start(m_perl, QStringLiteral("-c"), slow));
    // While the first check runs, a second Start returns false and queues nothing, so exactly one
    // Finished arrives.
    QVERIFY(!checker.Start(m_perl, QStringLiteral("-c"), other));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
    const QStringList lines = finished.first().first().toStringList();
    QVERIFY2(lines.join(QLatin1Char('\n')).contains(QLatin1String("slow.pl syntax OK")), qPrintable(lines.join('\n')));
    // Once it has ended, the next check is taken.
    QVERIFY(checker.Start(m_perl, QStringLiteral("-c"), other));
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.last().first().toStringList().join(QLatin1Char('\n')).contains(QLatin1String("other.pl syntax OK")));
}

void tst_tvSyntaxCheck::missingInterpreterReportsStartFailure()
{
    TSyntaxChecker checker;
    QSignalSpy finished(&checker, &TSyntaxChecker::Finished);
    QSignalSpy failed(&checker, &TSyntaxChecker::StartFailed);
    // Start still returns true for a missing interpreter; the failure arrives later as
    // StartFailed, and Finished is never emitted.
    QVERIFY(checker.Start(m_dir.filePath(QStringLiteral("missing-perl")), QStringLiteral("-c"), m_dir.filePath("x.pl")));
    QVERIFY(failed.wait(10000));
    QVERIFY(!checker.IsRunning());
    QCOMPARE(finished.size(), 0);
}

QTEST_GUILESS_MAIN(tst_tvSyntaxCheck)
#include "tst_tvSyntaxCheck.moc"
