// `cmake --install` into a temporary prefix, then the installed programs run from there as a user
// would start them: they must find their shipped folders in share/ambrix/ and write only into
// the user's folders.
#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a program to its end; its standard output, or a failure naming what went wrong.
struct TRun
{
    // Stays -1 on a timeout or an abnormal exit.
    int Status = -1;
    QString Out;
    QString Err;
};

// By default the program runs in this process's environment with a 60 s limit. On a timeout Err
// names the program and the error, Out is empty and Status stays -1.
TRun run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
         int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    TRun result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.Err = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return result;
    }
    result.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Out = QString::fromUtf8(process.readAllStandardOutput());
    result.Err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The value printed after `name` on its own line of `ambrix-cli version`.
QString versionLine(const QString &output, const QString &name)
{
    // The name must be followed by a space, so "data" does not match a line beginning "database".
    // The first match wins, and the result is empty when no line matches. For example, "help
    // /p/share/ambrix/help/" gives "/p/share/ambrix/help/".
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.startsWith(name + QLatin1Char(' ')))
            return line.mid(name.size()).trimmed();
    return QString();
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private:
    // The install prefix, shared by every test after initTestCase has installed into it.
    QTemporaryDir m_prefix;
    // The parent of each test's own home ("user", "broken", "cli"), so the data seeded in one test
    // is not seen by another.
    QTemporaryDir m_home;
    QProcessEnvironment m_env;

    // Resolves a path relative to the install prefix.
    QString installed(const QString &path) const { return m_prefix.filePath(path); }

    // A user's start of the installed program: offscreen, with its own home and session.
    QProcessEnvironment userEnvironment(const QString &home) const
    {
        // Config and data go under the given home. With the runtime folder set to the home, the
        // session differs from any running instance, and the offscreen platform with no display
        // variables means the program needs no screen.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home); // a session of its own: no hand-over to others
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // Installs the existing build into the temporary prefix; nothing is compiled. On failure
        // the message shows stderr, then stdout.
        const TRun install = run(QStringLiteral(AMBRIX_CMAKE_COMMAND),
                                 {QStringLiteral("--install"), QStringLiteral(AMBRIX_BUILD_DIR), QStringLiteral("--prefix"),
                                  m_prefix.path()});
        QVERIFY2(install.Status == 0, qPrintable(install.Err + install.Out));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        // Only the two programs must carry the execute bit; layout() requires the reverse for
        // everything else.
        for (const char *path : {"bin/ambrix", "bin/ambrix-cli"})
            QTest::newRow(path) << QString::fromLatin1(path) << true;
        for (const char *path : {"share/ambrix/data/perl.xml", "share/ambrix/data/docking.dat",
                                 "share/ambrix/template/Perl Script.pl", "share/ambrix/project/README.txt",
                                 "share/ambrix/help/index.html", "share/ambrix/help/shortcuts.html",
                                 "share/ambrix/help/search-index.js", "share/applications/ambrix.desktop",
                                 "share/metainfo/example.tolvane.Ambrix.metainfo.xml",
                                 "share/icons/hicolor/scalable/apps/ambrix.svg",
                                 "share/icons/hicolor/16x16/apps/ambrix.png", "share/icons/hicolor/48x48/apps/ambrix.png",
                                 "share/icons/hicolor/256x256/apps/ambrix.png", "share/man/man1/ambrix.1",
                                 "share/man/man1/ambrix-cli.1"})
            QTest::newRow(path) << QString::fromLatin1(path) << false;
    }

    void layout()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(installed(path));
        // Each file must be a non-empty regular file.
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
        QCOMPARE(file.isExecutable(), executable);
    }

    // The installed program starts, finds share/ambrix/ and seeds the user's data folder from
    // it; a second start hands its file over to the running window.
    void installedProgramStarts()
    {
        const QString home = m_home.filePath(QStringLiteral("user"));
        QVERIFY(QDir().mkpath(home));
        const QProcessEnvironment env = userEnvironment(home);
        const QString document = home + QStringLiteral("/hello.pl");
        QVERIFY(TestEnv::writeFile(document, "print \"hello\\n\";\n"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(installed(QStringLiteral("bin/ambrix")), {document});
        QVERIFY2(first.waitForStarted(), qPrintable(first.errorString()));
        const QString seeded = home + QStringLiteral("/data/Ambrix/template/Perl Script.pl");
        // The wait also ends as soon as the program stops, so the next check can report its stderr
        // instead of waiting the full 60 s.
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(seeded) || first.state() != QProcess::Running,
                                  "the templates were not copied to the user's data folder", 60000);
        QVERIFY2(first.state() == QProcess::Running, qPrintable(QString::fromUtf8(first.readAllStandardError())));
        // The user's config folder is created on start.
        QVERIFY(QFileInfo(home + QStringLiteral("/config/Tolvane/Ambrix")).isDir());

        // Same environment, so same session: the second start hands the document over and must
        // exit with 0 while the first keeps running.
        const TRun second = run(installed(QStringLiteral("bin/ambrix")), {document}, env);
        QVERIFY2(second.Status == 0, qPrintable(second.Err));
        QCOMPARE(first.state(), QProcess::Running);

        // The desktop entry's "New Window" action: a window of its own, not a hand-over.
        QProcess own;
        own.setProcessEnvironment(env);
        // --new-window skips the hand-over. A start that handed over would already have exited, so
        // it must still be running after the wait.
        own.start(installed(QStringLiteral("bin/ambrix")), {QStringLiteral("--new-window"), document});
        QVERIFY(own.waitForStarted());
        QVERIFY(TestEnv::runEventsPast(3000));
        QVERIFY2(own.state() == QProcess::Running, qPrintable(QString::fromUtf8(own.readAllStandardError())));
        own.kill();
        own.waitForFinished();
        // stderr is read after the process ends. It must not contain "corrupted", the word
        // missingDataIsReported looks for.
        first.kill();
        first.waitForFinished();
        const QString errors = QString::fromUtf8(first.readAllStandardError());
        QVERIFY2(!errors.contains(QLatin1String("corrupted")), qPrintable(errors));
        // The installation was only read.
        QVERIFY(!QFileInfo::exists(installed(QStringLiteral("share/ambrix/Tolvane"))));
    }

    // A broken installation says so on the terminal, naming where it looked.
    void missingDataIsReported()
    {
        QTemporaryDir broken;
        QVERIFY(QDir().mkpath(broken.filePath(QStringLiteral("bin"))));
        // The broken prefix has bin/ambrix and share/ambrix/template but no data folder.
        QVERIFY(QDir().mkpath(broken.filePath(QStringLiteral("share/ambrix/template"))));
        QVERIFY(QFile::copy(installed(QStringLiteral("bin/ambrix")), broken.filePath(QStringLiteral("bin/ambrix"))));
        const QString home = m_home.filePath(QStringLiteral("broken"));
        QVERIFY(QDir().mkpath(home));
        QProcess program;
        program.setProcessEnvironment(userEnvironment(home));
        program.start(broken.filePath(QStringLiteral("bin/ambrix")), {});
        QVERIFY(program.waitForStarted());
        QString errors;
        // Reading stderr consumes it, so each attempt appends to errors until "corrupted" appears,
        // within 60 s.
        QTRY_VERIFY_WITH_TIMEOUT((errors += QString::fromUtf8(program.readAllStandardError())).contains(QLatin1String("corrupted")),
                                 60000);
        // The message must name the share/ambrix folder it looked in, with the path cleaned.
        QVERIFY2(errors.contains(QDir::cleanPath(broken.filePath(QStringLiteral("share/ambrix")))), qPrintable(errors));
        program.kill();
        program.waitForFinished();
    }

    void cliReportsFolders()
    {
        const QString home = m_home.filePath(QStringLiteral("cli"));
        QVERIFY(QDir().mkpath(home));
        const TRun version = run(installed(QStringLiteral("bin/ambrix-cli")), {QStringLiteral("version")}, userEnvironment(home));
        QVERIFY2(version.Status == 0, qPrintable(version.Err));
        // The first line is the program name and the version.
        QVERIFY(version.Out.startsWith(QStringLiteral("ambrix-cli %1\n").arg(QLatin1String(AMBRIX_EXPECTED_VERSION))));
        QCOMPARE(versionLine(version.Out, QStringLiteral("data")), installed(QStringLiteral("share/ambrix/data/")));
        QCOMPARE(versionLine(version.Out, QStringLiteral("help")), installed(QStringLiteral("share/ambrix/help/")));
        // Templates and project come from XDG_DATA_HOME plus "/Ambrix/", and the user folder from
        // XDG_CONFIG_HOME.
        QCOMPARE(versionLine(version.Out, QStringLiteral("templates")), home + QStringLiteral("/data/Ambrix/template/"));
        QCOMPARE(versionLine(version.Out, QStringLiteral("project")), home + QStringLiteral("/data/Ambrix/project/"));
        QCOMPARE(versionLine(version.Out, QStringLiteral("user folder")), home + QStringLiteral("/config/Tolvane/Ambrix/"));
    }

    // --version and --help answer without a window: no display is needed, nothing waits.
    void printsAndExits_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << "--version" << QStringLiteral("Ambrix %1\n").arg(QLatin1String(AMBRIX_EXPECTED_VERSION));
        QTest::newRow("help") << "--help" << "Usage: ambrix [OPTION]... [FILE]...";
    }

    void printsAndExits()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcessEnvironment env = userEnvironment(m_home.path());
        // The display variables were removed, so exit code 0 with the expected text shows the
        // option is answered before any window is opened. The limit is 20 s.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // would fail without a display
        const TRun printed = run(installed(QStringLiteral("bin/ambrix")), {option}, env, 20000);
        QCOMPARE(printed.Status, 0);
        // startsWith, because the help text goes on after the usage line.
        QVERIFY2(printed.Out.startsWith(expected), qPrintable(printed.Out + printed.Err));
    }

    void desktopFilesValidate_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop entry") << "desktop-file-validate"
                                       << QStringList{installed(QStringLiteral("share/applications/ambrix.desktop"))};
        QTest::newRow("AppStream") << "appstreamcli"
                                   << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                  installed(QStringLiteral("share/metainfo/example.tolvane.Ambrix.metainfo.xml"))};
    }

    void desktopFilesValidate()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        const QString program = TestEnv::findProgram(tool);
        // A validator that is missing skips only its own row.
        if (program.isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed")));
        const TRun check = run(program, args);
        // A check passes only when the tool exits with 0 and neither stream contains "error:".
        QVERIFY2(check.Status == 0, qPrintable(check.Out + check.Err));
        QVERIFY2(!check.Out.contains(QLatin1String("error:")) && !check.Err.contains(QLatin1String("error:")),
                 qPrintable(check.Out + check.Err));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
