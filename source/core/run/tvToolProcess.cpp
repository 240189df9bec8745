/*
 * Runs one external program at a time. Start creates a QProcess owned by this object and connects
 * its output, finish and error signals. A run ends through onFinished, onError or Cancel, and each
 * of them clears m_process so that the next Start is accepted. Output bytes collect in m_output as
 * they arrive and are handed over whole in Finished.
 */
#include "run/tvToolProcess.h"

#include <QTimer>

TToolProcess::TToolProcess(QObject *parent)
    : QObject(parent)
{
}

TToolProcess::~TToolProcess()
{
    if (m_process) {
        // Disconnecting first keeps the kill from reaching onFinished and emitting Finished during
        // destruction; the wait is capped at two seconds.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
        delete m_process;
    }
}

bool TToolProcess::Start(const TRequest &request)
{
    if (m_process)
        return false;
    m_output = TToolOutput();
    auto *process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(request.MergeChannels ? QProcess::MergedChannels : QProcess::SeparateChannels);
    if (request.Input.isEmpty())
        process->setStandardInputFile(QProcess::nullDevice());
    if (!request.WorkingFolder.isEmpty())
        process->setWorkingDirectory(request.WorkingFolder);
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this, process] { m_output.StandardOutput += process->readAllStandardOutput(); });
    connect(process, &QProcess::readyReadStandardError, this,
            [this, process] { m_output.StandardError += process->readAllStandardError(); });
    connect(process, &QProcess::finished, this, &TToolProcess::onFinished);
    connect(process, &QProcess::errorOccurred, this, &TToolProcess::onError);
    if (m_timeLimitMs > 0)
        QTimer::singleShot(m_timeLimitMs, process, [this, process] {
            if (process == m_process) {
                m_output.TimedOut = true;
                process->kill();
            }
        });
    process->start(request.Program, request.Arguments);
    // If start has already failed and onError has cleared m_process, nothing is written.
    if (!request.Input.isEmpty() && m_process == process) {
        // The pipe takes the bytes as the program reads them; the event loop keeps writing.
        process->write(request.Input);
        process->closeWriteChannel();
    }
    return true;
}

void TToolProcess::Cancel()
{
    QProcess *process = m_process;
    if (!process)
        return;
    m_process = nullptr;
    m_output = TToolOutput();
    process->disconnect(this);
    // The killed program is reaped by the event loop; the object goes once it has.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

void TToolProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    QProcess *process = m_process;
    if (!process)
        return;
    // Reads whatever is still buffered, since finished can arrive before the last readyRead has
    // been handled.
    m_output.StandardOutput += process->readAllStandardOutput();
    m_output.StandardError += process->readAllStandardError();
    m_output.ExitCode = exitCode;
    m_output.Crashed = status == QProcess::CrashExit;
    m_process = nullptr;
    process->deleteLater();
    // m_process is cleared and the output moved out before the emit, so a slot may call Start
    // again at once.
    const TToolOutput output = std::move(m_output);
    m_output = TToolOutput();
    emit Finished(output);
}

void TToolProcess::onError(QProcess::ProcessError error)
{
    // Only a failed start is handled here; a crash or a kill still ends in finished and is
    // reported there.
    if (error != QProcess::FailedToStart || !m_process)
        return;
    const QString text = m_process->errorString();
    m_process->deleteLater();
    m_process = nullptr;
    m_output = TToolOutput();
    emit StartFailed(text);
}
