/*
 * Runs a TFileSearch on its own QThread and passes what it reports back to the owning thread as
 * queued calls that emit GroupFound, Progress and Finished. Start builds the search, attaches the
 * group and file callbacks, then starts the thread, which runs the search and posts finish as its
 * last step. m_running and m_search change only on the owner's thread: Start sets them and finish
 * clears them. A finished thread object is kept until the next Start or the destructor waits for
 * it and deletes it.
 */
#include "tvFileSearchRunner.h"

#include "errors/TWorkerErrors.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

namespace {
// Progress is posted at most once per this interval; files reported in between are skipped.
constexpr qint64 cProgressIntervalMs = 100;
} // namespace

TFileSearchRunner::TFileSearchRunner(QObject *parent)
    : QObject(parent)
{
    // Registering the types lets receivers connected through queued connections take them as
    // signal arguments.
    qRegisterMetaType<TSearchResults>();
    qRegisterMetaType<TFileSearchSummary>();
}

TFileSearchRunner::~TFileSearchRunner()
{
    // Aborting first lets the wait below end soon rather than after the whole search.
    Abort();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool TFileSearchRunner::Start(TFileSearchJob job)
{
    // m_running is cleared only by finish, so a second Start before Finished is refused.
    if (m_running)
        return false;
    // The earlier run has already posted finish, so this wait is short; the old thread object is
    // deleted before a new one is made.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_running = true;
    auto search = std::make_shared<TFileSearch>(std::move(job));
    m_search = search;
    // The worker only posts to this object; queued calls to an object that is gone are dropped,
    // and the destructor waits for the thread anyway.
    search->SetOnGroup([this](TSearchResults &&group) {
        QMetaObject::invokeMethod(this, [this, group = std::move(group)] { emit GroupFound(group); },
                                  Qt::QueuedConnection);
    });
    // The clock is shared by every copy of the callback and is invalid until the first file, so
    // the first file is always reported. Files at 0, 40 and 120 ms report at 0 and 120.
    auto clock = std::make_shared<QElapsedTimer>();
    search->SetOnFile([this, clock](const QString &fileName, int filesSearched) {
        if (clock->isValid() && clock->elapsed() < cProgressIntervalMs)
            return;
        clock->start();
        QMetaObject::invokeMethod(this, [this, fileName, filesSearched] { emit Progress(fileName, filesSearched); },
                                  Qt::QueuedConnection);
    });
    // Capturing search by value keeps the TFileSearch alive on the thread even after finish resets
    // m_search.
    m_thread = QThread::create([this, search] {
        TFileSearchSummary summary;
        // An error of the search goes to the error report; the search ends as if aborted.
        if (!TWorkerErrors::Guard(QStringLiteral("Find in Files"), [&] { summary = search->Run(); }))
            summary.Aborted = true;
        QMetaObject::invokeMethod(this, [this, summary] { finish(summary); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("FindInFiles"));
    m_thread->start();
    return true;
}

void TFileSearchRunner::Abort()
{
    if (m_search)
        m_search->Abort();
}

// True at once when no run was ever started.
bool TFileSearchRunner::Wait(int milliseconds) { return !m_thread || m_thread->wait(QDeadlineTimer(milliseconds)); }

void TFileSearchRunner::finish(const TFileSearchSummary &summary)
{
    // State is cleared before Finished is emitted, so a slot may call Start again from there.
    m_running = false;
    m_search.reset();
    emit Finished(summary);
}
