/*
 * Tests TSingleInstance: the first start in a session claims the instance, and a later start gets
 * the second role and sends its file list to the first. The test executable also plays the other
 * processes: main checks argv for --send, --hold or --role and then runs runChild instead of the
 * suite, so the tests start applicationFilePath() with those arguments and read the exit code. The
 * tests cover the byte form of a file list, which environment variables make another session, a
 * hand-over in which the sender waits for the answer, and a first instance killed with its socket
 * file left behind. Each test builds a fresh key, so no two runs share an instance.
 */
#include "TestEnv.h"
#include "util/TSingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <cstring>

// The test program doubles as the other instance: "--send KEY files..." runs a later start,
// "--hold KEY" runs a first instance until it is killed.
namespace {

// Exit codes the parent checks: 10 plus the role for --role, 2 when Start() gave the wrong role, 3
// when SendFiles fails, and 0 on success.
int runChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // SessionKey is built in this child's own environment, which oneInstancePerSession sets up,
    // and the parent compares the exit code with 10 plus the role it expects.
    if (args.at(1) == QLatin1String("--role")) // the role a start in this session gets
        return 10 + int(TSingleInstance(TSingleInstance::SessionKey(args.at(2))).Start());
    TSingleInstance instance(args.at(2));
    const TSingleInstance::TRole role = instance.Start();
    if (args.at(1) == QLatin1String("--hold")) {
        if (role != TSingleInstance::rFirst)
            return 2;
        // The line is printed only after Start() has returned rFirst, so a parent that reads it
        // knows the instance is claimed. Without the flush, output to a pipe could wait in the
        // buffer.
        std::printf("ready\n");
        std::fflush(stdout);
        // Runs until killed; staleSocketOfCrashedInstance sends SIGKILL, so nothing is cleaned up
        // on exit.
        return app.exec();
    }
    if (role != TSingleInstance::rSecond)
        return 2;
    // The files are everything after the flag and the key.
    return instance.SendFiles(args.mid(3), 20000) ? 0 : 3;
}

// A new uuid on each call, so no key matches an instance from another test or another run.
QString uniqueKey() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void wireForm_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("lines");
        // The wire form is lines ending in CR LF, closed by one NUL, so an empty list is a single
        // NUL byte. The lengths are explicit because the literals hold NULs: 7 bytes for
        // "/a.pl\r\n", 9 for "/b c.pl\r\n" and 1 for the NUL make 17.
        QTest::newRow("empty list") << QByteArray("\0", 1) << QStringList();
        QTest::newRow("crlf lines") << QByteArray("/a.pl\r\n/b c.pl\r\n\0", 17) << QStringList{"/a.pl", "/b c.pl"};
        // Decoding also splits on a lone CR or LF and does not need the closing NUL.
        QTest::newRow("cr and lf alone") << QByteArray("/a\r/b\n/c") << QStringList{"/a", "/b", "/c"};
        // Everything after the first NUL is ignored: of the 9 bytes (4, then the NUL, then 4) only
        // "/a" is decoded.
        QTest::newRow("stops at nul") << QByteArray("/a\r\n\0/b\r\n", 9) << QStringList{"/a"};
        // File names travel as UTF-8.
        QTest::newRow("utf-8 names") << QStringLiteral("/tmp/\u00e9t\u00e9.pl\r\n").toUtf8()
                                     << QStringList{QStringLiteral("/tmp/\u00e9t\u00e9.pl")};
    }
    void wireForm()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, lines);
        QCOMPARE(TSingleInstance::DecodeFileList(data), lines);
        // Only rows in the form the encoder writes, ending in exactly one NUL, are checked in both
        // directions. Here that means "empty list" and "crlf lines".
        if (data.endsWith('\0') && data.count('\0') == 1)
            QCOMPARE(TSingleInstance::EncodeFileList(lines), data);
    }

    void handOverBetweenProcesses_data()
    {
        // The "*" is stripped from the name. Only those files are created, so ExistingFiles has a
        // missing path to drop.
        QTest::addColumn<QStringList>("names"); // relative to a temporary folder; "*" marks existing files
        QTest::newRow("one existing, one missing") << QStringList{"*there.pl", "missing.pl"};
        QTest::newRow("no parameters") << QStringList();
        QTest::newRow("two existing") << QStringList{"*one.pl", "*two words.html"};
    }
    // Another display or another session's runtime folder is another instance; the same
    // session is a later start.
    void oneInstancePerSession_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("role");
        // An empty variable leaves the child's environment unchanged, so it is in this session.
        QTest::newRow("same session") << QString() << QString() << int(TSingleInstance::rSecond);
        QTest::newRow("other X display") << "DISPLAY" << ":97" << int(TSingleInstance::rFirst);
        QTest::newRow("other Wayland display") << "WAYLAND_DISPLAY" << "wayland-7" << int(TSingleInstance::rFirst);
        QTest::newRow("other runtime folder") << "XDG_RUNTIME_DIR" << "/run/user/other" << int(TSingleInstance::rFirst);
    }
    void oneInstancePerSession()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(int, role);
        // Fixed values for this process, set before the first instance is built. The child gets a
        // copy with at most one variable changed. WAYLAND_DISPLAY is unset here, so the Wayland
        // row differs by having it set at all.
        qputenv("DISPLAY", ":96");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("XDG_RUNTIME_DIR", "/run/user/this");
        const QString key = uniqueKey();
        TSingleInstance first(TSingleInstance::SessionKey(key));
        QCOMPARE(first.Start(), TSingleInstance::rFirst);
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!variable.isEmpty())
            env.insert(variable, value);
        other.setProcessEnvironment(env);
        // The child's --role branch also uses SessionKey on the same key, so the two keys differ
        // only by session.
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--role"), key});
        QVERIFY(other.waitForFinished(20000));
        QCOMPARE(other.exitCode(), 10 + role);
    }

    void handOverBetweenProcesses()
    {
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        QStringList args, existing;
        // The name is taken by value so that the "*" can be removed from the copy.
        for (QString name : names) {
            const bool exists = name.startsWith(QLatin1Char('*'));
            if (exists)
                name.remove(0, 1);
            const QString path = dir.filePath(name);
            if (exists) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                existing << path;
            }
            args << path;
        }

        const QString key = uniqueKey();
        // A plain key, as the --send child uses one.
        TSingleInstance first(key);
        QCOMPARE(first.Start(), TSingleInstance::rFirst);

        QProcess second;
        QStringList received, opened;
        bool secondWaited = false;
        // received keeps the raw lines and opened keeps the ones that ExistingFiles finds on disk.
        // The wait inside the slot runs while the sender is still blocked on its answer.
        connect(&first, &TSingleInstance::filesReceived, this, [&](const QStringList &lines) {
            received = lines;
            opened = TSingleInstance::ExistingFiles(lines);
            // The later start must still be waiting for us: one that went on without our answer
            // ends here, and is seen ending however slowly it runs.
            secondWaited = !QTest::qWaitFor([&] { return second.state() != QProcess::Running; }, 1000);
        });
        second.start(QCoreApplication::applicationFilePath(), QStringList{"--send", key} + args);
        QVERIFY(second.waitForStarted());
        // QTRY spins the event loop, so the first instance's server accepts the connection and
        // runs the slot while the test waits, for up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The sender passes missing paths on unchanged; only the receiver filters them.
        QCOMPARE(received, args);
        QCOMPARE(opened, existing);
        // With no parameters, received and opened would match even if the slot never ran. Only
        // secondWaited shows that filesReceived fired for the empty list.
        QVERIFY(secondWaited);
    }

    void staleSocketOfCrashedInstance()
    {
        const QString key = uniqueKey();
        QProcess crashed;
        crashed.start(QCoreApplication::applicationFilePath(), QStringList{"--hold", key});
        QVERIFY(crashed.waitForStarted());
        // canReadLine needs events to be processed, which QTRY does; "ready" arrives only once the
        // child holds the first role.
        QTRY_VERIFY_WITH_TIMEOUT(crashed.canReadLine(), 10000);
        QCOMPARE(crashed.readLine().trimmed(), QByteArray("ready"));
        {
            // The block scope destroys this second-role instance before the kill.
            TSingleInstance later(key); // while it lives, a start is a later one
            QCOMPARE(later.Start(), TSingleInstance::rSecond);
        }
        crashed.kill(); // SIGKILL: neither lock nor socket file is cleaned up
        QVERIFY(crashed.waitForFinished());
        TSingleInstance probe(key);
        // probe is never started; only its ServerName() is used to locate the socket file under
        // the system temp folder.
        const QString socketFile = QDir(QDir::tempPath()).filePath(probe.ServerName());
        QVERIFY(QFile::exists(socketFile)); // stale socket left behind

        TSingleInstance next(key);
        // Start() must see that the socket is stale and take over as the first instance.
        QCOMPARE(next.Start(), TSingleInstance::rFirst);
        // And it really serves: a later start reaches it.
        QStringList received{"unset"};
        // received starts as {"unset"}, so a slot that never runs fails the comparison.
        connect(&next, &TSingleInstance::filesReceived, this, [&](const QStringList &lines) { received = lines; });
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), QStringList{"--send", key, "/x"});
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received, QStringList{"/x"});
    }
};

int main(int argc, char *argv[])
{
    // argc >= 3 guarantees that runChild can read the flag and the key. Any other command line
    // runs the test suite.
    if (argc >= 3 && (std::strcmp(argv[1], "--send") == 0 || std::strcmp(argv[1], "--hold") == 0
                      || std::strcmp(argv[1], "--role") == 0))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleInstance.moc"
