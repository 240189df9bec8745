#include "recovery/TJournalWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

TJournalWriter::TJournalWriter(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1); // one after the other
    m_pool.setExpiryTimeout(-1);
    m_pool.setObjectName(QStringLiteral("recovery journal writer"));
}

TJournalWriter::~TJournalWriter() { m_pool.waitForDone(); }

void TJournalWriter::Write(const QString &path, TJournalDocument document, quint64 ticket, QList<QByteArray> pieces)
{
    ++m_pending;
    QPointer<TJournalWriter> self(this);
    m_pool.start([this, self, path, document = std::move(document), ticket, pieces = std::move(pieces)]() mutable {
        QElapsedTimer clock;
        clock.start();
        const TResult<void> result = pieces.isEmpty() ? TRecoveryJournal::Write(path, document)
                                                      : TRecoveryJournal::Write(path, document, pieces);
        // The copy of the text is freed here, not on the window's thread.
        document.Text.clear();
        pieces.clear();
        const qint64 elapsed = clock.elapsed();
        const QString error = result ? QString() : result.error();
        // The writer waits for its jobs before it goes, so `this` is alive here.
        QMetaObject::invokeMethod(this, [self, path, ticket, ok = bool(result), error, elapsed] {
            if (self)
                emit self->written(path, ticket, ok, error, elapsed);
        }, Qt::QueuedConnection);
        --m_pending;
    });
}

void TJournalWriter::Remove(const QString &path)
{
    ++m_pending;
    m_pool.start([this, path] {
        QFile::remove(path);
        --m_pending;
    });
}

void TJournalWriter::WaitForDone() { m_pool.waitForDone(); }
