/*
 * Finds the file name under a caret by growing a run of name characters out from the caret column,
 * then resolves it against the document's folder.
 */
#include "TFileNameAtCursor.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
        || u == '/' || u == ':' || u == '\\' || u == '_';
}

} // namespace

QString FileNameAtCursor(const QString &line, int column)
{
    // Example: in "see a/b.txt now", column 6 gives start 4 and end 11, so "a/b.txt".
    if (column < 0 || column >= line.size() || !isNameChar(line.at(column)))
        return QString();
    int start = column;
    while (start > 0 && isNameChar(line.at(start - 1)))
        --start;
    int end = column;
    while (end < line.size() && isNameChar(line.at(end)))
        ++end;
    return line.mid(start, end - start);
}

QString ResolveNameAtCursor(const QString &documentFileName, const QString &name)
{
    QString relative = name;
    // Backslashes become slashes so that Windows-style names resolve on any platform; an absolute
    // name replaces the folder.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QFileInfo(documentFileName).absolutePath();
    return QDir::cleanPath(QDir(folder).absoluteFilePath(relative));
}
