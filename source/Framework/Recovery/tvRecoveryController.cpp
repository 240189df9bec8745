#include "Recovery/tvRecoveryController.h"

#include "Compare/tvCompareMainForm.h"
#include "Documents/tvEditorForm.h"
#include "Errors/tvExceptionForm.h"
#include "Host/ICommandHost.h"
#include "Recovery/tvRecoveryForm.h"
#include "Widgets/IPrompter.h"
#include "recovery/TJournalWriter.h"
#include "text/TSafeFileWriter.h"
#include "util/TFileIdentity.h"
#include "util/TStringUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <ctime>

TRecoveryController::TRecoveryController(ICommandHost &host, TRecoveryFolder &folder, TJournalWriter &writer,
                                         QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_folder(folder)
    , m_writer(writer)
    , m_delay([] { return 5; })
{
    connect(&m_writer, &TJournalWriter::written, this, &TRecoveryController::OnWritten);
}

TRecoveryController::~TRecoveryController() = default;

int TRecoveryController::DelayMs() const { return qBound(1, m_delay(), 3600) * 1000; }

TRecoveryController::TState &TRecoveryController::StateOf(TEditorForm *document)
{
    auto it = m_states.find(document);
    if (it != m_states.end())
        return it.value();
    TState state;
    state.Number = m_nextNumber++;
    state.Timer = new QTimer(this);
    state.Timer->setSingleShot(true);
    connect(state.Timer, &QTimer::timeout, this, [this, document] { WriteJournal(document); });
    // A document destroyed without its close handling (the program ending) keeps its journal.
    connect(document, &QObject::destroyed, this, [this, document] {
        const auto found = m_states.find(document);
        if (found == m_states.end())
            return;
        StopCopy(found.value());
        found->Timer->deleteLater();
        m_states.erase(found);
    });
    return m_states.insert(document, state).value();
}

void TRecoveryController::DocumentChanged(TEditorForm *document, TDocumentChanges changes)
{
    if (!m_folder.Claimed()
        || !(changes & (TDocumentChange::dcText | TDocumentChange::dcModified | TDocumentChange::dcFormat
                        | TDocumentChange::dcCaption)))
        return;
    if (document->IsModified()) {
        TState &state = StateOf(document);
        state.Dirty = true;
        if (state.Copy && (changes & TDocumentChange::dcFormat)) {
            // A reload or a new format: the pieces may not follow; the next write starts afresh.
            StopCopy(state);
            state.Writing = false;
        }
        Schedule(document);
    } else if (m_states.contains(document)) {
        RemoveJournal(document); // saved, or back at its saved text
    }
}

void TRecoveryController::Schedule(TEditorForm *document)
{
    TState &state = StateOf(document);
    // The first change the journal lacks starts the clock; later ones ride along, so that typing
    // without a pause is journaled every `Delay` seconds and never more often.
    if (!state.Timer->isActive() && !state.Writing)
        state.Timer->start(DelayMs());
}

namespace {

// The time the calling thread has run, in microseconds: what a step costs the window's thread,
// whatever else the machine is doing.
qint64 threadMicroseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

qint64 textLength(TEditorForm *document)
{
    return document->Editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
}

// The bytes [position, position + length) of the control's text, copied without moving its gap
// (which would move the text after it).
void copyRange(QsciScintilla *editor, qint64 position, qint64 length, char *to)
{
    const qint64 gap = editor->SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION);
    auto copy = [editor, &to](qint64 from, qint64 size) {
        if (size <= 0)
            return;
        std::memcpy(to, reinterpret_cast<const char *>(editor->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                                                             static_cast<unsigned long>(from), long(size))),
                    size_t(size));
        to += size;
    };
    if (position < gap && position + length > gap) {
        copy(position, gap - position);
        copy(gap, position + length - gap);
    } else {
        copy(position, length);
    }
}

} // namespace

void TRecoveryController::TCopy::Insert(qint64 position, const QByteArray &bytes)
{
    qint64 at = 0;
    for (qsizetype i = 0; i < Pieces.size(); ++i) {
        const qint64 size = Pieces[i].size();
        if (position <= at + size) {
            const qint64 split = position - at;
            if (split == size) {
                Pieces.insert(i + 1, bytes);
            } else {
                const QByteArray tail = Pieces[i].mid(split);
                Pieces[i].truncate(split);
                Pieces.insert(i + 1, tail);
                Pieces.insert(i + 1, bytes);
            }
            Copied += bytes.size();
            return;
        }
        at += size;
    }
    Pieces.append(bytes); // at the end of what is copied
    Copied += bytes.size();
}

void TRecoveryController::TCopy::Remove(qint64 position, qint64 length)
{
    const qint64 end = qMin(position + length, Copied);
    if (position >= end)
        return;
    qint64 at = 0; // where piece i starts, before the removal
    for (qsizetype i = 0; i < Pieces.size() && at < end;) {
        const qint64 size = Pieces[i].size();
        const qint64 from = qMax(position, at) - at;
        const qint64 to = qMin(end, at + size) - at;
        at += size;
        if (from >= to) {
            ++i;
        } else if (from == 0 && to == size) {
            Pieces.removeAt(i);
        } else {
            Pieces[i].remove(from, to - from);
            ++i;
        }
    }
    Copied -= end - position;
}

TJournalDocument TRecoveryController::Snapshot(TEditorForm *document, bool withText) const
{
    TJournalDocument journal;
    if (!document->IsLocal()) {
        journal.Kind = TJournalDocument::jkRemote;
        journal.Account = document->AccountGuid();
        journal.RemotePath = document->RemoteName();
        if (IRemoteDocumentStore *store = m_host.RemoteStore())
            journal.Host = store->HostName(document->AccountGuid());
        journal.FileName = document->FileName();
    } else if (QFileInfo(document->FileName()).isRelative()) {
        journal.Kind = TJournalDocument::jkUntitled; // "Untitled0.pl" has no folder until saved
        journal.FileName = document->FileName();
    } else {
        journal.Kind = TJournalDocument::jkLocal;
        journal.FileName = document->FileName();
        journal.DiskTime = document->FileTime();
    }
    journal.Encoding = document->Encoding();
    journal.WithBom = document->WithBom();
    journal.CodePage = document->Encoding() == teAnsi ? document->CodePage().Name() : QString();
    journal.LineFormat = document->LineFormat();
    document->Editor->getCursorPosition(&journal.CaretLine, &journal.CaretIndex);
    journal.FirstVisibleLine = document->Editor->firstVisibleLine();
    journal.Written = QDateTime::currentDateTime();
    if (withText) {
        const qint64 length = textLength(document);
        journal.Text.resize(length);
        copyRange(document->Editor, 0, length, journal.Text.data());
    }
    return journal;
}

void TRecoveryController::WriteJournal(TEditorForm *document)
{
    TState &state = StateOf(document);
    state.Timer->stop();
    if (!document->IsModified())
        return;
    if (state.Writing) {
        state.Dirty = true; // written again once this write has ended
        return;
    }
    state.Dirty = false;
    state.Writing = true;
    state.OnDisk = true;
    state.Ticket = m_nextTicket++;
    if (textLength(document) > cCopyAtOnce) {
        StartCopy(document);
        return;
    }
    const qint64 started = threadMicroseconds();
    TJournalDocument snapshot = Snapshot(document, true);
    m_lastCopyUs = threadMicroseconds() - started;
    Send(document, std::move(snapshot), {});
}

void TRecoveryController::Send(TEditorForm *document, TJournalDocument journal, QList<QByteArray> pieces)
{
    const TState &state = StateOf(document);
    m_writer.Write(m_folder.JournalPath(state.Number), std::move(journal), state.Ticket, std::move(pieces));
}

void TRecoveryController::StartCopy(TEditorForm *document)
{
    TState &state = StateOf(document);
    auto copy = std::make_shared<TCopy>();
    copy->Context = std::make_unique<QObject>();
    state.Copy = copy;
    // Edits made while the copy goes on change what is copied already the same way.
    TCopy *raw = copy.get();
    QsciScintilla *editor = document->Editor;
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, copy->Context.get(),
            [raw, editor](int position, int type, const char *, int length, int, int, int, int, int, int) {
                if (position >= raw->Copied || length <= 0)
                    return;
                if (type & QsciScintillaBase::SC_MOD_INSERTTEXT) {
                    QByteArray bytes(length, Qt::Uninitialized);
                    copyRange(editor, position, length, bytes.data());
                    raw->Insert(position, bytes);
                } else if (type & QsciScintillaBase::SC_MOD_DELETETEXT) {
                    raw->Remove(position, length);
                }
            });
    QTimer::singleShot(0, copy->Context.get(), [this, document] { CopyStep(document); });
}

void TRecoveryController::CopyStep(TEditorForm *document)
{
    TState &state = StateOf(document);
    const std::shared_ptr<TCopy> copy = state.Copy;
    if (!copy)
        return;
    const qint64 started = threadMicroseconds();
    const qint64 length = textLength(document);
    if (copy->Copied > length) { // the text changed in a way the edits did not tell (a reload)
        StopCopy(state);
        state.Writing = false;
        WriteJournal(document);
        return;
    }
    const qint64 size = qMin(cCopyPiece, length - copy->Copied);
    if (size > 0) {
        QByteArray piece(size, Qt::Uninitialized);
        copyRange(document->Editor, copy->Copied, size, piece.data());
        copy->Pieces << piece;
        copy->Copied += size;
    }
    if (copy->Copied < length) {
        copy->LongestStepUs = qMax(copy->LongestStepUs, threadMicroseconds() - started);
        QTimer::singleShot(0, copy->Context.get(), [this, document] { CopyStep(document); });
        return;
    }
    // All of it: the header as the document is now, and the pieces to the writer.
    TJournalDocument journal = Snapshot(document, false);
    QList<QByteArray> pieces = std::move(copy->Pieces);
    copy->LongestStepUs = qMax(copy->LongestStepUs, threadMicroseconds() - started);
    m_lastCopyUs = copy->LongestStepUs;
    StopCopy(state);
    Send(document, std::move(journal), std::move(pieces));
}

void TRecoveryController::StopCopy(TState &state)
{
    if (!state.Copy)
        return;
    state.Copy->Context.reset(); // no more edits, no pending step
    state.Copy.reset();
}

void TRecoveryController::RemoveJournal(TEditorForm *document)
{
    const auto it = m_states.find(document);
    if (it == m_states.end())
        return;
    it->Timer->stop();
    it->Dirty = false;
    if (it->Copy) {
        StopCopy(it.value()); // nothing goes to the writer
        it->Writing = false;
    }
    if (it->OnDisk) {
        it->OnDisk = false;
        m_writer.Remove(m_folder.JournalPath(it->Number)); // after a write still queued
        emit journalRemoved(document);
    }
}

void TRecoveryController::OnWritten(const QString &path, quint64 ticket, bool ok, const QString &error,
                                    qint64 milliseconds)
{
    Q_UNUSED(path);
    TEditorForm *document = nullptr;
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
        if (it->Ticket == ticket)
            document = it.key();
    if (!document)
        return;
    TState &state = m_states[document];
    state.Writing = false;
    m_lastWriteMs = milliseconds;
    if (!ok && !m_errorShown) {
        m_errorShown = true; // said once: it would say the same at every write
        ReportError(error);
    }
    if (ok && state.OnDisk)
        emit journalWritten(document, milliseconds);
    if (state.Dirty && document->IsModified())
        state.Timer->start(DelayMs()); // never sooner than `Delay` after the last write
}

void TRecoveryController::DocumentClosing(TEditorForm *document) { RemoveJournal(document); }

void TRecoveryController::WriteAllNow()
{
    if (!m_folder.Claimed())
        return;
    for (TEditorForm *document : m_host.Documents()) {
        if (!document->IsModified())
            continue;
        TState &state = StateOf(document);
        StopCopy(state);
        state.Timer->stop();
        // At once, whatever the size: the program is about to end. A write still running is
        // followed by this one in the queue.
        state.Dirty = false;
        state.Writing = true;
        state.OnDisk = true;
        state.Ticket = m_nextTicket++;
        Send(document, Snapshot(document, true), {});
    }
    m_writer.WaitForDone();
}

void TRecoveryController::RemoveAll()
{
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
        RemoveJournal(it.key());
    m_writer.WaitForDone();
}

QString TRecoveryController::JournalPath(TEditorForm *document) const
{
    const auto it = m_states.find(document);
    return it != m_states.end() && it->OnDisk ? m_folder.JournalPath(it->Number) : QString();
}

// ---- start-up ----------------------------------------------------------------------------

void TRecoveryController::OfferLeftJournals()
{
    QStringList unreadable;
    const QList<TRecoveryFolder::TLeftJournal> journals = m_folder.TakeOverLeftJournals(&unreadable);
    if (!journals.isEmpty()) {
        TRecoveryForm form(journals, m_host.Window());
        form.SetCompareHandler([this](const TRecoveryFolder::TLeftJournal &journal) { Compare(journal); });
        switch (Prompter().RunDialog(form)) {
        case TRecoveryForm::rcRestore:
            Restore(form.Checked());
            break;
        case TRecoveryForm::rcDiscard:
            Discard(form.Checked());
            break;
        default:
            break; // kept for the next start
        }
    }
    m_folder.ReleaseTakenOver();
}

TEditorForm *TRecoveryController::FindOpen(const TJournalDocument &journal) const
{
    for (TEditorForm *document : m_host.Documents()) {
        switch (journal.Kind) {
        case TJournalDocument::jkLocal:
            if (document->IsLocal() && TFileIdentity::SameLocalFile(journal.FileName, document->FileName()))
                return document;
            break;
        case TJournalDocument::jkRemote:
            if (!document->IsLocal() && document->AccountGuid() == journal.Account
                && TFileIdentity::SameRemotePath(journal.RemotePath, document->RemoteName()))
                return document;
            break;
        case TJournalDocument::jkUntitled:
            break; // an untitled document of this run is another one
        }
    }
    return nullptr;
}

QString TRecoveryController::BlankFile(const QString &name)
{
    if (!m_blankFolder)
        m_blankFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ambrix-recovered-XXXXXX"));
    // One folder per file: two documents of the same name must not share a file.
    const QString folder = QStringLiteral("%1/%2").arg(m_blankFolder->path()).arg(m_nextTicket++);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("recovered") : name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    return path;
}

TEditorForm *TRecoveryController::OpenFor(const TJournalDocument &journal)
{
    if (TEditorForm *open = FindOpen(journal)) {
        m_host.ActivateDocument(open);
        return open;
    }
    switch (journal.Kind) {
    case TJournalDocument::jkLocal: {
        if (QFileInfo(journal.FileName).isFile())
            return m_host.OpenDocument(journal.FileName, false, 0);
        // The file is gone: the document keeps its name and asks where to save.
        const QString blank = BlankFile(QFileInfo(journal.FileName).fileName());
        TEditorForm *document = blank.isEmpty() ? nullptr : m_host.OpenDocument(blank, false, 0);
        if (document) {
            document->SetFileName(journal.FileName);
            document->SetFileTime(QDateTime());
        }
        return document;
    }
    case TJournalDocument::jkUntitled: {
        // A new untitled document of this run, with the extension (and so the highlighter) it had.
        const QString blank = BlankFile(journal.FileName);
        return blank.isEmpty() ? nullptr : m_host.OpenDocument(blank, true, 0);
    }
    case TJournalDocument::jkRemote: {
        // No download: the kept text is the newer one, and saving uploads it.
        const QString blank = BlankFile(TStringUtils::ExtractFileNameEx(journal.RemotePath));
        return blank.isEmpty() ? nullptr : m_host.OpenRemoteDocument(blank, journal.RemotePath, journal.Account);
    }
    }
    return nullptr;
}

QList<TEditorForm *> TRecoveryController::Restore(const QList<TRecoveryFolder::TLeftJournal> &journals)
{
    QList<TEditorForm *> restored;
    for (const TRecoveryFolder::TLeftJournal &left : journals) {
        TResult<TJournalDocument> read = TRecoveryJournal::Read(left.Path);
        if (!read) {
            ReportError(read.error());
            continue;
        }
        const TJournalDocument &journal = read.value();
        TEditorForm *document = OpenFor(journal);
        if (!document)
            continue; // the reason was shown; the journal stays for another try
        const TTextFormat format = journal.Format();
        document->TakeRecoveredText(journal.Text, format);
        document->Editor->setCursorPosition(journal.CaretLine, journal.CaretIndex);
        document->Editor->setFirstVisibleLine(journal.FirstVisibleLine);
        document->UpdateStatusBar();
        // This run's journal is written before the old one goes: the text is never only in memory.
        WriteJournal(document);
        m_writer.Remove(left.Path);
        restored << document;
    }
    return restored;
}

void TRecoveryController::Discard(const QList<TRecoveryFolder::TLeftJournal> &journals)
{
    for (const TRecoveryFolder::TLeftJournal &journal : journals)
        TRecoveryFolder::Discard(journal.Path);
}

void TRecoveryController::Compare(const TRecoveryFolder::TLeftJournal &left)
{
    TResult<TJournalDocument> read = TRecoveryJournal::Read(left.Path);
    if (!read) {
        ReportError(read.error());
        return;
    }
    const TJournalDocument &journal = read.value();
    TTextFormat format = journal.Format();
    // A code page that cannot hold the kept text: compared as UTF-8 rather than not at all.
    TResult<QByteArray> bytes = TTextFileCodec::Encode(journal.Text, format);
    if (!bytes) {
        format.Encoding = teUtf8;
        bytes = TTextFileCodec::Encode(journal.Text, format);
    }
    const QString kept = BlankFile(QStringLiteral("%1 (unsaved)").arg(QFileInfo(journal.FileName).fileName()));
    if (kept.isEmpty() || !bytes)
        return;
    if (const TResult<void> written = TSafeFileWriter::Write(kept, bytes.value()); !written) {
        ReportError(written.error());
        return;
    }
    // Not a child of the main window: it lives on its own and frees itself when closed.
    auto *window = new TCompareMainForm();
    window->LoadSide(0, journal.FileName);
    window->LoadSide(1, kept);
    window->showMaximized();
    window->ExecCompare();
}
