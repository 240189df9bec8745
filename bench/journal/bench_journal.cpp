// The recovery journal of a large document while the user goes on typing: the main window with a
// 100 MB document, one character typed every 20 ms, the journal written every second. Prints the
// longest time the window's event loop was kept from running (a 2 ms timer's lateness), the time
// the window's thread spent taking the text for each journal, and the time of each journal write
// on the writer's thread.
//   bench_journal FILE [WRITES]   FILE: a large text file (bench_load generate makes one)
#include "Documents/tvEditorForm.h"
#include "Host/TServices.h"
#include "Recovery/tvRecoveryController.h"
#include "ini/TIniFileEx.h"
#include "settings/TSettingKeys.h"
#include "tvMainForm.h"
#include "util/tvPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_journal FILE [WRITES]\n");
        return 2;
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int writes = argc > 2 ? std::atoi(argv[2]) : 5;
    // "0" writes: the same typing for 10 s without any journal, to tell the journal's share.
    const bool journaling = writes > 0;
    if (SetUpFolders() == TSetUpFoldersResult::UserFolderFailed)
        return 1;
    {
        TIniFileEx ini(UserFolder() + QStringLiteral("settings.dat"));
        (void)Settings::RecoveryDelay.Write(ini, journaling ? 1 : 3600);
    }
    TServices services;
    TMainForm window(services);
    window.show();
    QElapsedTimer clock;
    clock.start();
    TEditorForm *document = window.OpenDocument(file, false, 0);
    if (!document)
        return 1;
    std::printf("document: %lld bytes, loaded in %lld ms\n", static_cast<long long>(QFileInfo(file).size()),
                static_cast<long long>(clock.elapsed()));
    // Typing near the top: the highlighter then styles only the lines on show, and what is
    // measured is the journal, not the first styling of half the file.
    document->Editor->setCursorPosition(10, 0);
    app.processEvents();

    // The loop's heartbeat: every lateness of this timer is time the window could not react.
    qint64 longestStall = 0;
    qint64 last = -1;
    QElapsedTimer beat;
    beat.start();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = beat.nsecsElapsed();
        if (last >= 0)
            longestStall = qMax(longestStall, (now - last) / 1000 - 2000);
        last = now;
    });
    int typed = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        document->Editor->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, typed++ % 40 == 39 ? "\n" : "x");
    });
    QList<qint64> writeTimes;
    qint64 longestCopyUs = 0;
    QObject::connect(&window.Recovery(), &TRecoveryController::journalWritten, [&](TEditorForm *, qint64 ms) {
        writeTimes << ms;
        longestCopyUs = qMax(longestCopyUs, window.Recovery().LastCopyMicroseconds());
        if (writeTimes.size() >= writes)
            QCoreApplication::exit(0); // quit() would close the window, and it would ask
    });
    if (!journaling)
        QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(0); });
    heartbeat.start(2);
    typing.start(20);
    app.exec();
    heartbeat.stop();
    typing.stop();

    qint64 total = 0;
    for (qint64 ms : writeTimes)
        total += ms;
    std::printf("characters typed meanwhile: %d\n", typed);
    std::printf("journal writes: %lld, each %lld ms on average (writer's thread); times:", static_cast<long long>(writeTimes.size()),
                static_cast<long long>(writeTimes.isEmpty() ? 0 : total / writeTimes.size()));
    for (qint64 ms : writeTimes)
        std::printf(" %lld", static_cast<long long>(ms));
    std::printf("\nlongest piece of the copy on the window's thread: %.1f ms of its running time\n",
                double(longestCopyUs) / 1000.0);
    std::printf("longest event-loop stall while typing: %.1f ms (target <= 50)\n", double(longestStall) / 1000.0);
    // The document goes without its close question; its journal with the services' folder.
    window.Recovery().RemoveAll();
    return 0;
}
