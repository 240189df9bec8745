/*
 * Provides the in-memory text view, a shared character lookup and the backward character walk used
 * by the completion rules. TStringTextAccess keeps at least one line and clamps its caret into the
 * text. TBackwardScanner fetches lines through any ITextAccess one at a time as it moves up.
 */
#include "insight/tvTextAccess.h"

#include <QRegularExpression>

#include <algorithm>

QChar ITextAccess::CharAt(int line, int column) const
{
    if (line < 0 || line >= LineCount() || column < 0)
        return QChar();
    const QString text = LineText(line);
    return column < text.size() ? text.at(column) : QChar();
}

TStringTextAccess::TStringTextAccess(const QStringList &lines, int caretLine, int caretColumn)
    : m_lines(lines), m_caretLine(caretLine), m_caretColumn(caretColumn)
{
    // An empty list becomes one empty line so the caret clamps below have a valid range of 0..0.
    if (m_lines.isEmpty())
        m_lines.append(QString());
    m_caretLine = std::clamp(m_caretLine, 0, int(m_lines.size()) - 1);
    m_caretColumn = std::clamp(m_caretColumn, 0, int(m_lines.at(m_caretLine).size()));
}

TStringTextAccess TStringTextAccess::FromMarkedText(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    for (int i = 0; i < lines.size(); ++i) {
        // Only the first bar in the text marks the caret; any later bars stay as text.
        const qsizetype bar = lines.at(i).indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            lines[i].remove(bar, 1);
            return TStringTextAccess(lines, i, int(bar));
        }
    }
    const int last = int(lines.size()) - 1;
    return TStringTextAccess(lines, last, int(lines.at(last).size()));
}

QString TStringTextAccess::LineText(int line) const
{
    return line >= 0 && line < m_lines.size() ? m_lines.at(line) : QString();
}

TBackwardScanner::TBackwardScanner(const ITextAccess &text)
    : TBackwardScanner(text, text.CaretLine(), text.CaretColumn())
{
}

TBackwardScanner::TBackwardScanner(const ITextAccess &text, int line, int column)
    : m_text(text), m_line(line), m_column(column)
{
    m_lineText = m_text.LineText(m_line);
    // A column past the line's end is pulled back to it, so the first Next visits the line's last
    // character.
    m_column = std::min(m_column, int(m_lineText.size()));
}

bool TBackwardScanner::Next()
{
    --m_column;
    while (m_column < 0) {
        // Past the start, line -1 and an empty line text mark the end. Char must not be called in
        // that state, since m_lineText has no character at 0.
        if (m_line <= 0) {
            m_line = -1;
            m_column = 0;
            m_lineText.clear();
            return false;
        }
        --m_line;
        m_lineText = m_text.LineText(m_line);
        m_column = int(m_lineText.size()) - 1;
    }
    return true;
}
