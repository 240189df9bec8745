// Marks, bookmarks and the editing commands of a document window.
#include "Documents/tvEditorForm.h"

#include "text/TDateTimeFormat.h"

#include <Qsci/qsciscintilla.h>

#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

qsizetype FirstNonBlank(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line.at(i).unicode() > u' ')
            return i;
    return -1;
}

// Text put into the editor uses its LF breaks.
QString WithEditorBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Characters of a line without its break.
int LineChars(const QsciScintilla *editor, int line)
{
    QString text = editor->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return int(text.size());
}

class TUndoStep
{
public:
    explicit TUndoStep(QsciScintilla *editor) : m_editor(editor) { m_editor->beginUndoAction(); }
    ~TUndoStep() { m_editor->endUndoAction(); }

private:
    QsciScintilla *m_editor;
};

} // namespace

// ---- marked line -------------------------------------------------------------------------

void TEditorForm::GotoLineAndMark(int column, int line)
{
    const int lines = Editor->lines();
    const int caretLine = qBound(0, line - 1, qMax(lines - 1, 0));
    const int visible = int(Editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    Editor->setFirstVisibleLine(qMax(0, line - 1 - visible / 3));
    Editor->setCursorPosition(caretLine, qBound(0, column - 1, LineChars(Editor, caretLine)));
    Editor->markerDeleteAll(cMarkedLineMarker);
    m_markedLine = qMax(line, 0);
    RefreshLineColours();
    if (m_markedLine > 0 && m_markedLine <= lines)
        Editor->markerAdd(m_markedLine - 1, cMarkedLineMarker);
}

void TEditorForm::ClearMarkedLine()
{
    if (m_markedLine == 0)
        return;
    Editor->markerDeleteAll(cMarkedLineMarker);
    m_markedLine = 0;
}

// ---- bookmarks ---------------------------------------------------------------------------

void TEditorForm::ToggleBookmark()
{
    int line = 0;
    int index = 0;
    Editor->getCursorPosition(&line, &index);
    if (Editor->markersAtLine(line) & (1u << cBookmarkMarker)) {
        for (auto it = m_bookmarkColumns.begin(); it != m_bookmarkColumns.end();) {
            const int at = Editor->markerLine(it.key());
            if (at == line || at < 0) {
                if (at == line)
                    Editor->markerDeleteHandle(it.key());
                it = m_bookmarkColumns.erase(it);
            } else {
                ++it;
            }
        }
        Editor->markerDelete(line, cBookmarkMarker); // any mark left by merged lines
    } else {
        const int handle = Editor->markerAdd(line, cBookmarkMarker);
        if (handle >= 0)
            m_bookmarkColumns.insert(handle, index);
    }
}

QList<int> TEditorForm::BookmarkLines() const
{
    QList<int> lines;
    for (int line = Editor->markerFindNext(0, 1u << cBookmarkMarker); line >= 0;
         line = Editor->markerFindNext(line + 1, 1u << cBookmarkMarker))
        lines.append(line);
    return lines;
}

void TEditorForm::GotoBookmarkLine(int line)
{
    int column = 0;
    for (auto it = m_bookmarkColumns.cbegin(); it != m_bookmarkColumns.cend(); ++it)
        if (Editor->markerLine(it.key()) == line) {
            column = it.value();
            break;
        }
    Editor->setCursorPosition(line, qMin(column, LineChars(Editor, line)));
    Editor->ensureCursorVisible();
}

void TEditorForm::NextBookmark()
{
    GotoBookmarkFromCaret(1);
}

void TEditorForm::PreviousBookmark()
{
    GotoBookmarkFromCaret(-1);
}

// Walks the lines from the caret in the given direction, wrapping at either end, to the first
// line holding a bookmark.
void TEditorForm::GotoBookmarkFromCaret(int step)
{
    const int n = Editor->lines();
    if (n < 2)
        return;
    int caret = 0;
    int index = 0;
    Editor->getCursorPosition(&caret, &index);
    for (int i = 1; i < n; ++i) {
        const int line = ((caret + step * i) % n + n) % n;
        if (Editor->markersAtLine(line) & (1u << cBookmarkMarker)) {
            GotoBookmarkLine(line);
            return;
        }
    }
}

void TEditorForm::RemoveBookmarks()
{
    Editor->markerDeleteAll(cBookmarkMarker);
    m_bookmarkColumns.clear();
}

// ---- editing commands --------------------------------------------------------------------

void TEditorForm::ToggleComment()
{
    int caretLine = 0;
    int caretIndex = 0;
    Editor->getCursorPosition(&caretLine, &caretIndex);
    if (!Editor->hasSelectedText())
        Editor->setSelection(caretLine, 0, caretLine, LineChars(Editor, caretLine));

    QStringList lines = WithEditorBreaks(Editor->selectedText()).split(QLatin1Char('\n'));
    int mode = 0; // 0 undecided, 1 comment, 2 uncomment
    for (QString &line : lines) {
        const qsizetype first = FirstNonBlank(line);
        if (first < 0)
            continue;
        if (mode == 0)
            mode = line.at(first) == QLatin1Char('#') ? 2 : 1;
        if (mode == 1)
            line.prepend(QLatin1Char('#'));
        else if (line.at(first) == QLatin1Char('#'))
            line.remove(first, 1);
    }
    const QString result = lines.join(QLatin1Char('\n'));
    if (result.isEmpty() || mode == 0)
        return;
    {
        TUndoStep step(Editor);
        Editor->replaceSelectedText(result);
    }
    if (caretIndex > 0) {
        const int index = mode == 1 ? caretIndex + 1 : caretIndex - 1;
        Editor->setCursorPosition(caretLine, qBound(0, index, LineChars(Editor, caretLine)));
    } else {
        Editor->setCursorPosition(caretLine, 0);
    }
}

void TEditorForm::CutAppend()
{
    QClipboard *clipboard = QApplication::clipboard();
    const QString held = clipboard->text();
    if (held.isEmpty()) {
        Editor->cut();
        return;
    }
    clipboard->setText(held + Editor->selectedText());
    Editor->removeSelectedText();
}

void TEditorForm::CopyAppend()
{
    QClipboard *clipboard = QApplication::clipboard();
    const QString held = clipboard->text();
    if (held.isEmpty()) {
        Editor->copy();
        return;
    }
    clipboard->setText(held + Editor->selectedText());
}

namespace {

// The lines a block command works on: the selected ones, or the caret's line. A selection ending
// at the start of a line does not take that line.
std::pair<int, int> blockLines(QsciScintilla *editor)
{
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom < 0) {
        editor->getCursorPosition(&lineFrom, &indexFrom);
        return {lineFrom, lineFrom};
    }
    return {lineFrom, (indexTo == 0 && lineTo > lineFrom) ? lineTo - 1 : lineTo};
}

} // namespace

void TEditorForm::Indent()
{
    const auto [first, last] = blockLines(Editor);
    TUndoStep step(Editor);
    for (int line = first; line <= last; ++line)
        Editor->indent(line);
}

void TEditorForm::Unindent()
{
    const auto [first, last] = blockLines(Editor);
    TUndoStep step(Editor);
    for (int line = first; line <= last; ++line)
        Editor->unindent(line);
}

void TEditorForm::InsertDateTime()
{
    InsertText(FormatDateTimePattern(m_host->DocumentSettings().DateTimeFormat, QDateTime::currentDateTime()));
}

void TEditorForm::InsertText(const QString &text)
{
    {
        TUndoStep step(Editor);
        Editor->replaceSelectedText(WithEditorBreaks(text));
    }
    Editor->ensureCursorVisible();
}

QString TEditorForm::SelectedTextOrWord() const
{
    if (Editor->hasSelectedText())
        return Editor->selectedText();
    int line = 0;
    int index = 0;
    Editor->getCursorPosition(&line, &index);
    return Editor->wordAtLineIndex(line, index);
}

// ---- typing aids -------------------------------------------------------------------------

bool TEditorForm::HandleTypedCharacter(QChar ch)
{
    const TDocumentSettings settings = m_host->DocumentSettings();
    QString pair;
    if (ch == QLatin1Char('"') && settings.CloseDoubleQuote)
        pair = QStringLiteral("\"\"");
    else if (ch == QLatin1Char('\'') && settings.CloseSingleQuote)
        pair = QStringLiteral("''");
    else if (ch == QLatin1Char('(') && settings.CloseParentheses)
        pair = QStringLiteral("()");
    else if (ch == QLatin1Char('[') && settings.CloseSquareBracket)
        pair = QStringLiteral("[]");

    if (!pair.isEmpty()) {
        TUndoStep step(Editor);
        Editor->replaceSelectedText(pair);
        int line = 0;
        int index = 0;
        Editor->getCursorPosition(&line, &index);
        Editor->setCursorPosition(line, index - 1);
        return true;
    }
    if (ch == QLatin1Char('{') && settings.CloseBrace) {
        int line = 0;
        int index = 0;
        Editor->getCursorPosition(&line, &index);
        const QString current = Editor->text(line);
        const qsizetype first = FirstNonBlank(current);
        // Auto-indent is forced for this: both new lines take the caret line's indentation.
        QString indent = current.left(first < 0 ? LineChars(Editor, line) : first);
        if (indent.size() > index)
            indent.truncate(index);
        const QString inner = indent + QString(settings.TabWidth, QLatin1Char(' '));
        TUndoStep step(Editor);
        Editor->replaceSelectedText(QStringLiteral("{\n") + inner + QStringLiteral("\n") + indent
                                    + QStringLiteral("}"));
        Editor->setCursorPosition(line + 1, int(inner.size()));
        return true;
    }
    return false;
}

bool TEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Editor->viewport() && event->type() == QEvent::MouseButtonPress) {
        ClearMarkedLine();
        return false;
    }
    if (watched != Editor || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);

    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Insert) {
        QMetaObject::invokeMethod(this, &TEditorForm::CheckInsertMode, Qt::QueuedConnection);
        return false;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        Editor->replaceSelectedText(QStringLiteral("<br>"));
        return false; // the editor then inserts the line break itself
    }
    const QString text = key->text();
    if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return HandleTypedCharacter(text.at(0));
    return false;
}
