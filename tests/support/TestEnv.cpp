/*
 * Locates the source and build trees from paths compiled in as macros, isolates the per-user
 * configuration folder, and offers file and event-loop helpers for tests.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace TestEnv {

QString sourceDir() { return QStringLiteral(AMBRIX_SOURCE_DIR); }
QString binDir() { return QStringLiteral(AMBRIX_BIN_DIR); }
QString binary(const QString &name) { return QDir(binDir()).filePath(name); }

QString isolateUserConfig()
{
    // Made on the first call only, so later calls set the variable to the same folder again.
    static QTemporaryDir dir; // lives until the test process ends
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    return dir.path();
}

QString findProgram(const QString &name) { return QStandardPaths::findExecutable(name); }

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // A short write or a failed flush counts as failure, and the file may then be left truncated
    // or partly written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
           && file.flush();
}

bool runEventsPast(int ms, int timeoutMs)
{
    bool ran = false;
    // The marker is the callbacks' context: when a timed-out wait returns and the marker is
    // destroyed, the pending call or timer is dropped and never writes to ran.
    QObject marker;
    if (ms <= 0) {
        QMetaObject::invokeMethod(&marker, [&ran] { ran = true; }, Qt::QueuedConnection);
    } else {
        // Timers fire in the order they fall due, so this one comes after any earlier one.
        QTimer::singleShot(ms, Qt::PreciseTimer, &marker, [&ran] { ran = true; });
    }
    return QTest::qWaitFor([&ran] { return ran; }, timeoutMs);
}

} // namespace TestEnv
