/*
 * Holds the helper that completion providers use to read the word just left of a position on a
 * line.
 */
#include "insight/tvCodeInsight.h"

namespace {
bool isIdentifierChar(QChar c, bool allowHyphen)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || (allowHyphen && c == QLatin1Char('-'));
}
} // namespace

QString TCodeInsight::IdentifierEndingAt(const ITextAccess &text, int line, int column, bool allowHyphen)
{
    const QString lineText = text.LineText(line);
    // The column is clamped to the last character; an empty line leaves end at -1 and yields empty
    // text.
    int end = std::min(column, int(lineText.size()) - 1);
    while (end >= 0 && IsBlankOrControl(lineText.at(end)))
        --end;
    int start = end;
    // With allowHyphen, "font-size" is read whole; without it only "size".
    while (start >= 0 && isIdentifierChar(lineText.at(start), allowHyphen))
        --start;
    return lineText.mid(start + 1, end - start);
}
