#pragma once

#include "tvFileSearch.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

// Runs TFileSearch on a worker thread and reports back on the owner's thread: the groups as they
// are found, the progress (at most a few times a second), and the summary at the end. One run at
// a time; destroying the runner aborts the run and waits for the thread.
class TFileSearchRunner : public QObject
{
    Q_OBJECT
public:
    explicit TFileSearchRunner(QObject *parent = nullptr);
    ~TFileSearchRunner() override;

    // False when a run is still going.
    bool Start(TFileSearchJob job);
    void Abort();
    bool IsRunning() const { return m_running; }
    // Blocks until the thread has ended (tests, shutdown); true when it has.
    bool Wait(int milliseconds);

signals:
    void GroupFound(const TSearchResults &group);
    void Progress(const QString &fileName, int filesSearched);
    void Finished(const TFileSearchSummary &summary);

private:
    void finish(const TFileSearchSummary &summary);

    std::shared_ptr<TFileSearch> m_search;
    QThread *m_thread = nullptr; // owned; deleted once it has ended
    bool m_running = false;
};
