#include "PlatformProcesses.h"
#include "ProcessProbe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>

// Every process here is a copy of sleep under a name no other program uses, started by the test.
class TestPlatformProcesses : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;

    bool alive(qint64 pid) const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.mid(close + 2, 1) != "Z";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_program = m_dir.filePath(QStringLiteral("AmbrixNapper%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), m_program));
        QVERIFY(QFile::setPermissions(m_program, QFile::ReadOwner | QFile::ExeOwner));
    }

    void killsMatchingChildren_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        const QString file = m_program.mid(m_program.lastIndexOf(QLatin1Char('/')) + 1);
        QTest::newRow("file name") << file << true;
        QTest::newRow("file name in other case") << file.toUpper() << true;
        QTest::newRow("full path") << m_program << true;
        QTest::newRow("full path in other case") << m_program.toLower() << true;
        QTest::newRow("part of the name") << file.left(6) << false;
        QTest::newRow("other program") << QStringLiteral("sleep") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void killsMatchingChildren()
    {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QProcess first, second;
        first.start(m_program, {QStringLiteral("30")});
        second.start(m_program, {QStringLiteral("30")});
        QVERIFY(first.waitForStarted() && second.waitForStarted());

        QCOMPARE(KillProcessesByName(name), matches);
        if (matches) {
            QVERIFY(first.waitForFinished(5000));
            QVERIFY(second.waitForFinished(5000));
            QCOMPARE(first.exitStatus(), QProcess::CrashExit); // ended by a signal
        } else {
            // Our own SIGTERM, sent after the call, is what ends them: a SIGKILL from the call
            // would have come first and would be the signal they ended by, however late it landed.
            QCOMPARE(first.state(), QProcess::Running);
            QCOMPARE(second.state(), QProcess::Running);
            for (QProcess *process : {&first, &second}) {
                ::kill(pid_t(process->processId()), SIGTERM);
                QVERIFY(process->waitForFinished(10000));
                QCOMPARE(process->exitStatus(), QProcess::CrashExit);
                QCOMPARE(process->exitCode(), SIGTERM);
            }
        }
    }

    void leavesProcessesItDidNotStart()
    {
        qint64 pid = 0;
        // A detached start leaves the process to another parent: it is no longer ours to end.
        QVERIFY(QProcess::startDetached(m_program, {QStringLiteral("30")}, QString(), &pid));
        QTRY_VERIFY_WITH_TIMEOUT(alive(pid), 15000);
        QVERIFY(!KillProcessesByName(m_program));
        // A signal sent by the call may not have taken effect yet: none may be waiting either.
        QVERIFY(ProcessProbe::isAliveAndUnsignalled(pid_t(pid)));
        ::kill(pid_t(pid), SIGKILL);
    }

    void noMatchIsFalse() { QVERIFY(!KillProcessesByName(QStringLiteral("no-such-program-%1").arg(QCoreApplication::applicationPid()))); }
};

QTEST_GUILESS_MAIN(TestPlatformProcesses)
#include "tst_PlatformProcesses.moc"
