#include "errors/TWorkerErrors.h"

#include <QMutex>
#include <QTest>
#include <QThread>

#include <memory>
#include <stdexcept>

// An error of a worker thread's own work is caught there and handed to the installed handler on
// that thread; the thread ends normally and the program goes on.
class TestWorkerErrors : public QObject
{
    Q_OBJECT

    struct TSeen
    {
        TWorkerErrors::TError Error;
        QThread *Thread = nullptr;
    };
    QMutex m_lock;
    QList<TSeen> m_seen;

private slots:
    void init()
    {
        m_seen.clear();
        TWorkerErrors::SetHandler([this](const TWorkerErrors::TError &error) {
            QMutexLocker lock(&m_lock);
            m_seen << TSeen{error, QThread::currentThread()};
        });
    }
    void cleanup() { TWorkerErrors::SetHandler({}); }

    void errorsOfTheWorkReachTheHandler_data()
    {
        QTest::addColumn<int>("kind"); // 0 none, 1 an error with a message, 2 something else thrown
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");
        QTest::newRow("no error") << 0 << QString() << QString();
        QTest::newRow("runtime error") << 1 << "std::runtime_error" << "disk gone";
        QTest::newRow("not an error class") << 2 << "int" << QString();
    }
    void errorsOfTheWorkReachTheHandler()
    {
        QFETCH(int, kind);
        QFETCH(QString, className);
        QFETCH(QString, message);
        bool guarded = true;
        bool after = false;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            guarded = TWorkerErrors::Guard(QStringLiteral("Find in Files"), [kind] {
                if (kind == 1)
                    throw std::runtime_error("disk gone");
                if (kind == 2)
                    throw 42;
            });
            after = true; // the thread goes on after the error
        }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QVERIFY(after);
        QCOMPARE(guarded, kind == 0);
        QCOMPARE(m_seen.size(), kind == 0 ? 0 : 1);
        if (kind == 0)
            return;
        const TSeen &seen = m_seen.first();
        QCOMPARE(seen.Thread, worker.get()); // on the failing thread
        QCOMPARE(seen.Error.Where, QStringLiteral("Find in Files"));
        QCOMPARE(seen.Error.ClassName, className);
        QCOMPARE(seen.Error.HasMessage, kind == 1);
        QCOMPARE(seen.Error.Message, message);
    }
};

QTEST_GUILESS_MAIN(TestWorkerErrors)
#include "tst_workerErrors.moc"
