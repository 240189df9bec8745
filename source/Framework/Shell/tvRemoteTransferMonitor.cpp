/*
 * Follows each watched transfer of a TRemoteFileService by its id. Watch starts a delay timer, and
 * Progress reports update the entry's step and byte counts and the status bar. A timer that fires
 * before Finished opens the progress window for that transfer. Only one progress window exists,
 * tied to m_progressId. Finished drops the entry, its timer and any window, clears the step from
 * the status bar and shows a stored warning later.
 */
#include "tvRemoteTransferMonitor.h"

#include "Widgets/tvMessages.h"
#include "Widgets/tvProgressForm.h"
#include "ftp/TRemoteFileService.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

TRemoteTransferMonitor::TRemoteTransferMonitor(TRemoteFileService &service, QStatusBar *statusBar, QWidget *window)
    : QObject(window)
    , m_service(service)
    , m_statusBar(statusBar)
    , m_window(window)
{
    connect(&m_service, &TRemoteFileService::Progress, this, &TRemoteTransferMonitor::OnProgress);
    connect(&m_service, &TRemoteFileService::Finished, this, &TRemoteTransferMonitor::OnFinished);
    connect(&m_service, &TRemoteFileService::Warning, this, [this](int id, const QString &text) {
        const auto it = m_watched.find(id);
        if (it != m_watched.end())
            it->Warning = text;
    });
}

TRemoteTransferMonitor::~TRemoteTransferMonitor() { CloseProgressWindow(); }

void TRemoteTransferMonitor::Watch(int id)
{
    // Single-shot: a transfer that finishes within ProgressDelayMs has its timer deleted in
    // OnFinished and never shows a window.
    TWatched &w = m_watched[id];
    w.Delay = new QTimer(this);
    w.Delay->setSingleShot(true);
    connect(w.Delay, &QTimer::timeout, this, [this, id] { ShowProgressWindow(id); });
    w.Delay->start(ProgressDelayMs);
}

QString TRemoteTransferMonitor::StatusText(const TWatched &w) const
{
    // A total of -1 (unknown) or 0 shows the step alone; otherwise text "Step" with 512 of 2048
    // gives "Step (512 of 2048 bytes)".
    if (w.Total > 0)
        return QStringLiteral("%1 (%2 of %3 bytes)").arg(w.Text).arg(w.Done).arg(w.Total);
    return w.Text;
}

void TRemoteTransferMonitor::OnProgress(int id, const QString &text, qint64 done, qint64 total)
{
    const auto it = m_watched.find(id);
    if (it == m_watched.end())
        return;
    // An empty text keeps the last step. A negative done counts as 0, and a negative total is
    // ignored unless done is 0, so total -1 with done 300 keeps the known size while a fresh step
    // at 0 resets it to unknown.
    if (!text.isEmpty())
        it->Text = text;
    it->Done = qMax<qint64>(done, 0);
    if (total >= 0 || done == 0)
        it->Total = total;
    if (m_statusBar)
        m_statusBar->showMessage(StatusText(*it));
    if (id == m_progressId)
        UpdateProgressWindow(id);
}

void TRemoteTransferMonitor::ShowProgressWindow(int id)
{
    // Only one window at a time; a second transfer whose delay ends meanwhile gets none.
    if (!m_watched.contains(id) || m_progress)
        return;
    m_progress = new TProgressForm; // frees itself when closed
    m_progressId = id;
    QPointer<TRemoteTransferMonitor> self(this);
    // The guarded pointer makes a Cancel after the monitor is gone do nothing.
    m_progress->SetCancelHandler([self, id] {
        if (self)
            self->m_service.Cancel(id); // reports at once: OnFinished closes the window
    });
    UpdateProgressWindow(id);
    m_progress->show();
}

void TRemoteTransferMonitor::UpdateProgressWindow(int id)
{
    if (!m_progress)
        return;
    const TWatched &w = m_watched[id];
    m_progress->SetText(w.Text);
    if (w.Total > 0) {
        // QProgressBar takes int, so totals beyond INT_MAX are capped, and done is held at total
        // so the bar never runs past its end.
        m_progress->progressBar()->setRange(0, int(qMin<qint64>(w.Total, INT_MAX)));
        m_progress->progressBar()->setValue(int(qMin<qint64>(w.Done, w.Total)));
    } else {
        m_progress->progressBar()->setRange(0, 0); // busy: the size is not known yet
    }
}

void TRemoteTransferMonitor::CloseProgressWindow()
{
    if (m_progress) {
        // The handler is dropped before closing so the closed window can no longer reach the
        // service.
        m_progress->SetCancelHandler({});
        m_progress->close();
    }
    m_progress = nullptr;
    m_progressId = 0;
}

void TRemoteTransferMonitor::OnFinished(int id, bool, const QString &)
{
    const auto it = m_watched.find(id);
    if (it == m_watched.end())
        return;
    // Copied before erase, since the iterator's entry is gone afterwards.
    const TWatched w = *it;
    m_watched.erase(it);
    delete w.Delay;
    if (id == m_progressId)
        CloseProgressWindow();
    // The step shown goes; a message put there since (the close that did not happen) stays. A
    // failure is the document's to show.
    if (m_statusBar && m_statusBar->currentMessage() == StatusText(w))
        m_statusBar->clearMessage();
    if (!w.Warning.isEmpty()) {
        // Not from inside the service's report: the box waits for the event loop.
        const QString warning = w.Warning;
        // The queued call waits for the event loop, so the message box is not opened inside the
        // service's report.
        QTimer::singleShot(0, this, [warning] { ShowWarning(warning); });
    }
}
