#pragma once

#include "Documents/IDocumentHost.h"
#include "recovery/TRecoveryFolder.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class ICommandHost;
class QTimer;
class TJournalWriter;

// Texts up to this size are copied for their journal at once; larger ones in pieces of cCopyPiece.
inline constexpr qint64 cCopyAtOnce = 8 << 20;
inline constexpr qint64 cCopyPiece = 1 << 20;

// The window side of the recovery journals. Every modified document gets its text written to a
// journal `Delay` seconds after the first change the journal does not hold yet, and never more
// often than that, on the writer's thread; a document that is saved, brought back to its saved
// text or closed without saving loses its journal. At start, journals that a run left behind are
// offered (TRecoveryForm) for restoring, comparing or discarding.
class TRecoveryController : public QObject
{
    Q_OBJECT
public:
    TRecoveryController(ICommandHost &host, TRecoveryFolder &folder, TJournalWriter &writer, QObject *parent = nullptr);
    ~TRecoveryController() override;

    // Seconds between a change and its journal (read on every change: the option may change).
    void SetDelaySource(std::function<int()> seconds) { m_delay = std::move(seconds); }

    // From the host.
    void DocumentChanged(TEditorForm *document, TDocumentChanges changes);
    // The document closes after its close question (saved, or the user said No): its journal goes.
    void DocumentClosing(TEditorForm *document);

    // Writes the document's journal now instead of after the delay (when it is modified).
    void WriteNow(TEditorForm *document) { WriteJournal(document); }

    // The end of the run. WriteAllNow: the journal of every modified document, written before it
    // returns (an end without questions). RemoveAll: every journal of this run (a clean exit,
    // where each document was saved or given up).
    void WriteAllNow();
    void RemoveAll();

    // The journal file of a document, empty while none is written.
    QString JournalPath(TEditorForm *document) const;
    // Whether a large text is still being copied for its journal.
    bool Copying(TEditorForm *document) const { return m_states.contains(document) && m_states[document].Copy; }
    qint64 LastWriteMilliseconds() const { return m_lastWriteMs; }
    // What the last journal cost the window's thread at most between two events (the copy of the
    // text or of one piece of it), in microseconds of the thread's own running time.
    qint64 LastCopyMicroseconds() const { return m_lastCopyUs; }

    // Start-up: asks about the journals left by ended runs, when there are any.
    void OfferLeftJournals();
    // What the dialog's buttons do.
    QList<TEditorForm *> Restore(const QList<TRecoveryFolder::TLeftJournal> &journals);
    void Discard(const QList<TRecoveryFolder::TLeftJournal> &journals);
    void Compare(const TRecoveryFolder::TLeftJournal &journal);

signals:
    void journalWritten(TEditorForm *document, qint64 milliseconds);
    void journalRemoved(TEditorForm *document);

private:
    // A large text copied a piece at a time between the window's events, kept in step with the
    // edits made meanwhile: the pieces always hold the document's text from its start up to Copied.
    struct TCopy
    {
        QList<QByteArray> Pieces;
        qint64 Copied = 0;
        qint64 LongestStepUs = 0;
        std::unique_ptr<QObject> Context; // ends the edit connection and the pending step with it
        void Insert(qint64 position, const QByteArray &bytes);
        void Remove(qint64 position, qint64 length);
    };
    struct TState
    {
        quint64 Number = 0;
        QTimer *Timer = nullptr;
        bool Dirty = false;   // a change the journal does not hold
        bool Writing = false;
        bool OnDisk = false;  // a journal is written (or being written)
        quint64 Ticket = 0;
        std::shared_ptr<TCopy> Copy; // while a large text is being copied
    };
    TState &StateOf(TEditorForm *document);
    void Schedule(TEditorForm *document);
    void WriteJournal(TEditorForm *document);
    void RemoveJournal(TEditorForm *document);
    void OnWritten(const QString &path, quint64 ticket, bool ok, const QString &error, qint64 milliseconds);
    int DelayMs() const;
    TJournalDocument Snapshot(TEditorForm *document, bool withText) const;
    void StartCopy(TEditorForm *document);
    void CopyStep(TEditorForm *document);
    void StopCopy(TState &state);
    void Send(TEditorForm *document, TJournalDocument journal, QList<QByteArray> pieces);
    TEditorForm *OpenFor(const TJournalDocument &journal);
    TEditorForm *FindOpen(const TJournalDocument &journal) const;
    QString BlankFile(const QString &name);

    ICommandHost &m_host;
    TRecoveryFolder &m_folder;
    TJournalWriter &m_writer;
    std::function<int()> m_delay;
    QHash<TEditorForm *, TState> m_states;
    quint64 m_nextNumber = 1;
    quint64 m_nextTicket = 1;
    qint64 m_lastWriteMs = -1;
    qint64 m_lastCopyUs = -1;
    bool m_errorShown = false;
    std::unique_ptr<QTemporaryDir> m_blankFolder; // empty files that restored documents open from
};
