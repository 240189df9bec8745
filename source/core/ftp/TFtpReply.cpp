/*
 * Turns the raw bytes of an FTP control connection into whole replies, and pulls ports and paths
 * out of reply texts. Feed cuts its buffer at each LF, drops a trailing CR and passes each line to
 * AddLine, which starts a reply from a three-digit code or, while a multi-line reply is open,
 * collects lines until the closing one. Finished replies wait in m_replies for HasReply and
 * TakeReply; bytes without a line break stay buffered for the next Feed.
 */
#include "ftp/TFtpReply.h"

#include <QRegularExpression>

namespace {

// Returns the number only when all of the first three characters are digits: "220 Ready" gives
// 220, while "22x" or a shorter line gives 0, meaning no code.
int LeadingCode(const QString &line)
{
    if (line.size() < 3)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (!line.at(i).isDigit())
            return 0;
    return line.left(3).toInt();
}

} // namespace

void TFtpReplyReader::Reset()
{
    m_buffer.clear();
    m_current = TFtpReply();
    m_inMultiLine = false;
    m_replies.clear();
}

TResult<void> TFtpReplyReader::Feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    for (;;) {
        const qsizetype eol = m_buffer.indexOf('\n');
        if (eol < 0)
            break;
        QByteArray raw = m_buffer.left(eol);
        m_buffer.remove(0, eol + 1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Each complete line is checked here; the check after the loop catches a line whose break
        // has not yet arrived.
        if (raw.size() > cMaxLineLength)
            return TFailure(QStringLiteral("The server sent a reply line that is too long"));
        // The first bad line stops parsing, and any lines after it stay in the buffer.
        if (TResult<void> added = AddLine(QString::fromUtf8(raw)); !added)
            return added;
    }
    if (m_buffer.size() > cMaxLineLength)
        return TFailure(QStringLiteral("The server sent a reply line that is too long"));
    return {};
}

TResult<void> TFtpReplyReader::AddLine(const QString &line)
{
    const int code = LeadingCode(line);
    if (!m_inMultiLine) {
        if (code == 0)
            return TFailure(QStringLiteral("The server sent something that is not an FTP reply: %1").arg(line.left(80)));
        m_current = TFtpReply();
        m_current.Code = code;
        m_current.Lines.append(line);
        // A dash after the code opens a multi-line reply, which is queued only when its closing
        // line arrives.
        if (line.size() > 3 && line.at(3) == QLatin1Char('-')) {
            m_inMultiLine = true;
            return {};
        }
        m_replies.append(m_current);
        return {};
    }
    m_current.Lines.append(line);
    // Inner lines are kept whatever they start with, so "123-more" inside a "123-" reply does not
    // close it; only the same code followed by a space, or the bare code, closes it.
    if (code == m_current.Code && (line.size() == 3 || line.at(3) == QLatin1Char(' '))) {
        m_inMultiLine = false;
        m_replies.append(m_current);
    }
    return {};
}

std::optional<quint16> ParsePasvPort(const QString &reply)
{
    static const QRegularExpression re(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
    const QRegularExpressionMatch m = re.match(reply);
    if (!m.hasMatch())
        return std::nullopt;
    // Only the last two numbers (the port bytes) are used and the host numbers are ignored:
    // (10,0,0,1,19,137) gives 19*256+137 = 5001.
    const int p1 = m.captured(5).toInt();
    const int p2 = m.captured(6).toInt();
    if (p1 > 255 || p2 > 255 || (p1 == 0 && p2 == 0))
        return std::nullopt;
    return quint16(p1 * 256 + p2);
}

std::optional<quint16> ParseEpsvPort(const QString &reply)
{
    // The delimiter is whatever character follows "(", repeated three times before the port and
    // once after it, as in "(|||6446|)".
    static const QRegularExpression re(QStringLiteral("\\((.)\\1\\1(\\d+)\\1\\)"));
    const QRegularExpressionMatch m = re.match(reply);
    if (!m.hasMatch())
        return std::nullopt;
    const int port = m.captured(2).toInt();
    if (port <= 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

QString ParsePwdReply(const QString &reply)
{
    // The path is the text between the first quote and the next lone quote, with a doubled quote
    // read as one quote; a missing closing quote gives an empty string.
    const qsizetype open = reply.indexOf(QLatin1Char('"'));
    if (open < 0)
        return QString();
    QString path;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply.at(i) == QLatin1Char('"')) {
            if (i + 1 < reply.size() && reply.at(i + 1) == QLatin1Char('"')) {
                path += QLatin1Char('"');
                ++i;
                continue;
            }
            return path;
        }
        path += reply.at(i);
    }
    return QString();
}
