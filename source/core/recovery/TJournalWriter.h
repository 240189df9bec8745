#pragma once

#include "recovery/TRecoveryJournal.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>

// Writes and removes journal files on a thread of its own, one job after the other, so that the
// window's thread never waits for a disk and the jobs for one file stay in the order given.
class TJournalWriter : public QObject
{
    Q_OBJECT
public:
    explicit TJournalWriter(QObject *parent = nullptr);
    ~TJournalWriter() override; // waits for the jobs still queued

    // The document (text included) is the writer's from now on; `written` follows. With pieces,
    // those are the text, in order, and document.Text is not used.
    void Write(const QString &path, TJournalDocument document, quint64 ticket, QList<QByteArray> pieces = {});
    void Remove(const QString &path);
    // Returns once every job given so far has ended.
    void WaitForDone();
    int Pending() const { return m_pending.load(); }

signals:
    // On the writer's owner thread; `milliseconds` is the time the write took.
    void written(const QString &path, quint64 ticket, bool ok, const QString &error, qint64 milliseconds);

private:
    QThreadPool m_pool;
    std::atomic<int> m_pending{0};
};
