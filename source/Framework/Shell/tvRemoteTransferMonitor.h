#pragma once

#include "Widgets/tvProgressForm.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QStatusBar;
class QTimer;
class QWidget;
class TRemoteFileService;

// Shows the remote documents' saves and reloads while they run: the step and the bytes in the
// status bar at once, and the progress window with Cancel once a transfer has taken more than
// ProgressDelayMs. Cancel stops the transfer in the service: a save then leaves the server's
// file as it was and the document modified. What a successful save left undone (the old mode not
// restored) is shown as a warning once the transfer has ended.
class TRemoteTransferMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int ProgressDelayMs = 1000;

    TRemoteTransferMonitor(TRemoteFileService &service, QStatusBar *statusBar, QWidget *window);
    ~TRemoteTransferMonitor() override;

    // A transfer of a document has started: follow it until it finishes.
    void Watch(int id);
    // The progress window of a watched transfer (null while none shows).
    TProgressForm *ProgressForm() const { return m_progress; }

private:
    struct TWatched
    {
        QString Text;
        QString Warning;
        qint64 Done = 0;
        qint64 Total = -1;
        QTimer *Delay = nullptr;
    };
    void OnProgress(int id, const QString &text, qint64 done, qint64 total);
    void OnFinished(int id, bool ok, const QString &errorText);
    void ShowProgressWindow(int id);
    void UpdateProgressWindow(int id);
    void CloseProgressWindow();
    QString StatusText(const TWatched &w) const;

    TRemoteFileService &m_service;
    QPointer<QStatusBar> m_statusBar;
    QPointer<QWidget> m_window;
    QHash<int, TWatched> m_watched;
    QPointer<TProgressForm> m_progress;
    int m_progressId = 0;
};
