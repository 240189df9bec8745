#include "run/tvLogTail.h"

#include <QFile>
#include <QFileInfo>

bool ReadLogTail(const QString &fileName, const QString &title, QStringList *lines, QString *errorText)
{
    lines->clear();
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) {
        *lines << QString::fromLatin1(cLogMissingText).arg(title);
        return true;
    }
    // A plain read-only open: the server may go on writing the file meanwhile.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (size > cLogTailBytes && !file.seek(size - cLogTailBytes)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    *lines << QStringLiteral("LAST PART OF ") + title.toUpper();
    QByteArray current;
    bool open = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            *lines << QString::fromUtf8(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        *lines << QString::fromUtf8(current);
    return true;
}
