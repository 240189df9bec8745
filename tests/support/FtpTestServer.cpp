/*
 * Runs the Python FTP server script as a child process and learns its port from the "PORT <n>"
 * line it prints on standard output. Output read while waiting is kept in m_output, and Logins
 * adds to it, so log-in lines printed during start-up are not lost.
 */
#include "FtpTestServer.h"

#include "TestEnv.h"

#include <QElapsedTimer>

FtpTestServer::FtpTestServer() = default;

FtpTestServer::~FtpTestServer()
{
    Kill();
}

bool FtpTestServer::Start(int throttleBytesPerSecond)
{
    QStringList args = {TestEnv::sourceDir() + QStringLiteral("/tests/support/ftp_server.py"), QStringLiteral("--root"),
                        m_root.path()};
    if (throttleBytesPerSecond > 0)
        args << QStringLiteral("--throttle") << QString::number(throttleBytesPerSecond);
    args << m_extraArguments;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        m_process.waitForReadyRead(200);
        m_output += m_process.readAllStandardOutput();
        const qsizetype pos = m_output.indexOf("PORT ");
        const qsizetype eol = m_output.indexOf('\n', pos);
        if (pos >= 0 && eol > pos) {
            // For "PORT 2121\n", pos + 5 is the first digit and eol - pos - 5 is the length,
            // giving 2121; a number that does not parse becomes 0 and counts as failure.
            m_port = quint16(m_output.mid(pos + 5, eol - pos - 5).trimmed().toUInt());
            return m_port != 0;
        }
        if (m_process.state() != QProcess::Running)
            break;
    }
    // On a time-out or an early exit, whatever the script wrote to standard error becomes the
    // message.
    m_error = QString::fromLocal8Bit(m_process.readAllStandardError());
    if (m_error.isEmpty())
        m_error = QStringLiteral("the FTP server did not report its port");
    return false;
}

void FtpTestServer::Kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList FtpTestServer::Logins()
{
    m_output += m_process.readAllStandardOutput();
    QStringList result;
    for (const QByteArray &line : m_output.split('\n'))
        if (line.startsWith("LOGIN "))
            result << QString::fromUtf8(line.trimmed());
    return result;
}
