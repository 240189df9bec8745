#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

// What one run of an external tool left behind once it ended.
struct TToolOutput
{
    int ExitCode = -1;
    bool Crashed = false;   // ended by a signal (a kill after the time limit or a cancel included)
    bool TimedOut = false;  // killed because the time limit ran out
    QByteArray StandardOutput; // with the error output too when the channels are merged
    QByteArray StandardError;

    // Ended by itself with exit code 0.
    bool Succeeded() const { return !Crashed && !TimedOut && ExitCode == 0; }
};

// Runs one external program at a time off the window's thread: hidden, with the given bytes (or
// nothing) on standard input, both outputs collected, and reports once when it has ended. A
// program that runs past the time limit is killed and reported as timed out. Cancel kills a running
// one at once with no report, so that the next Start can follow right away. A request while one
// runs is refused (Start returns false).
class TToolProcess : public QObject
{
    Q_OBJECT
public:
    explicit TToolProcess(QObject *parent = nullptr);
    ~TToolProcess() override;

    struct TRequest
    {
        QString Program;
        QStringList Arguments;
        QString WorkingFolder;  // empty: the process's own
        QByteArray Input;       // written to standard input, which is then closed
        bool MergeChannels = false;
    };

    bool IsRunning() const { return m_process != nullptr; }
    bool Start(const TRequest &request);
    void Cancel();

    // After this long a run is ended. 0 = no limit.
    void SetTimeLimitMs(int milliseconds) { m_timeLimitMs = milliseconds; }
    int TimeLimitMs() const { return m_timeLimitMs; }

signals:
    void Finished(const TToolOutput &output);
    // The program could not be started; no Finished follows.
    void StartFailed(const QString &errorText);

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);

    QPointer<QProcess> m_process;
    TToolOutput m_output;
    int m_timeLimitMs = 120000;
};
