/*
 * Formats and keeps the lines of the transfer log. The static helpers build prefixed lines for
 * commands, replies, status and exceptions. Append stores a line, dropping the oldest lines past
 * cMaxLines, and emits LineAdded.
 */
#include "ftp/TFtpTransferLog.h"

namespace {

QString TrimRight(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\r')
                       || text.at(end - 1) == QLatin1Char('\n') || text.at(end - 1) == QLatin1Char('\t')))
        --end;
    text.truncate(end);
    return text;
}

// A long session must not grow the log without bound.
constexpr qsizetype cMaxLines = 5000;

} // namespace

TFtpTransferLog::TFtpTransferLog(QObject *parent) : QObject(parent) {}

QString TFtpTransferLog::CommandLine(const QString &command)
{
    // Any command that contains PASS anywhere, not only the PASS command itself, is masked as a
    // whole.
    if (command.contains(QLatin1String("PASS")))
        return QStringLiteral("COMMAND:> PASS *");
    return QStringLiteral("COMMAND:> ") + TrimRight(command);
}

QString TFtpTransferLog::ReplyLine(const QString &reply)
{
    return TrimRight(reply);
}

QString TFtpTransferLog::StatusLine(const QString &text)
{
    return QStringLiteral("STATUS:> ") + text;
}

QString TFtpTransferLog::ExceptionLine(const QString &message)
{
    return QStringLiteral("EXCEPTION:> ") + message;
}

void TFtpTransferLog::Clear()
{
    m_lines.clear();
}

void TFtpTransferLog::Append(const QString &line)
{
    // Removes just enough of the oldest lines that the list holds cMaxLines after the append; at
    // 5000 lines, one line is removed.
    if (m_lines.size() >= cMaxLines)
        m_lines.remove(0, m_lines.size() - cMaxLines + 1);
    m_lines.append(line);
    emit LineAdded(line);
}
