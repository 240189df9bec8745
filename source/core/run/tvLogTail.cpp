/*
 * Reads only the last cLogTailBytes bytes of a log file and splits them into lines under a heading
 * made from the title. A file that is unset or missing gives a single notice line rather than a
 * failure, while an open, seek or read error on an existing file fails.
 */
#include "run/tvLogTail.h"

#include <QFile>
#include <QFileInfo>

TResult<QStringList> ReadLogTail(const QString &fileName, const QString &title)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return QStringList{QString::fromLatin1(cLogMissingText).arg(title)};
    // A plain read-only open: the server may go on writing the file meanwhile.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TFailure(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const qint64 size = file.size();
    // For example, a 30000-byte file seeks to 19760, so the first line read may begin in the
    // middle of a line.
    if (size > cLogTailBytes && !file.seek(size - cLogTailBytes))
        return TFailure(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return TFailure(file.errorString());
    QStringList lines{QStringLiteral("LAST PART OF ") + title.toUpper()};
    QByteArray current;
    bool open = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            lines << QString::fromUtf8(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    // A last line with no CR or LF still counts; an empty file gives only the heading.
    if (open)
        lines << QString::fromUtf8(current);
    return lines;
}
