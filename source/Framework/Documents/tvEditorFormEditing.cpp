// Marks, bookmarks and the editing commands of a document window.
#include "Documents/tvEditorForm.h"

#include "Editing/tvTypingAidMarks.h"
#include "editor/tvTypingAids.h"
#include "text/TDateTimeFormat.h"

#include <Qsci/qsciscintilla.h>

#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Returns the index of the first character above a space, so tabs and control characters count as
// blank; for example "  #x" gives 2.
qsizetype FirstNonBlank(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line.at(i).unicode() > u' ')
            return i;
    // -1 stands for both an empty line and an all-blank one; callers test for a negative result
    // before indexing the line.
    return -1;
}

// Text put into the editor uses its LF breaks.
QString WithEditorBreaks(QString text)
{
    // CRLF pairs are turned into LF first, so the next step only meets lone CRs and never turns
    // one CRLF into two breaks; for example "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Characters of a line without its break.
int LineChars(const QsciScintilla *editor, int line)
{
    // The editor's line text includes its break, and chopping both CR and LF keeps column bounds
    // at the visible end of the line.
    QString text = editor->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return int(text.size());
}

// Groups every editor change made while an instance lives into one undo action; callers close it
// with an inner scope so that caret moves after the edit are not part of the group.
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
    // line and column are 1-based; the caret line is clamped into the text, and the marker is set
    // only when the requested line exists.
    const int lines = Editor->lines();
    const int caretLine = qBound(0, line - 1, qMax(lines - 1, 0));
    const int visible = int(Editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    Editor->setFirstVisibleLine(qMax(0, line - 1 - visible / 3));
    Editor->setCursorPosition(caretLine, qBound(0, column - 1, LineChars(Editor, caretLine)));
    Editor->markerDeleteAll(cMarkedLineMarker);
    // Keeps the requested 1-based line even past the end of the text; a negative request is stored
    // as 0, which means no marked line.
    m_markedLine = qMax(line, 0);
    RefreshLineColours();
    if (m_markedLine > 0 && m_markedLine <= lines)
        Editor->markerAdd(m_markedLine - 1, cMarkedLineMarker);
}

void TEditorForm::ClearMarkedLine()
{
    // Zero means nothing is marked, so the editor is left untouched.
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
    // A marker shows up as a bit in the line's marker mask; m_bookmarkColumns maps each bookmark
    // marker handle to the column it was set at.
    if (Editor->markersAtLine(line) & (1u << cBookmarkMarker)) {
        for (auto it = m_bookmarkColumns.begin(); it != m_bookmarkColumns.end();) {
            const int at = Editor->markerLine(it.key());
            // Handles whose marker is gone (a negative line) are dropped on the way, so the map
            // does not keep dead entries.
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
        // A negative handle means no marker was added, and then no column is recorded.
        const int handle = Editor->markerAdd(line, cBookmarkMarker);
        if (handle >= 0)
            m_bookmarkColumns.insert(handle, index);
    }
}

QList<int> TEditorForm::BookmarkLines() const
{
    QList<int> lines;
    // Yields the 0-based bookmarked lines in ascending order; markerFindNext returns -1 once no
    // later line holds the marker, which ends the loop.
    for (int line = Editor->markerFindNext(0, 1u << cBookmarkMarker); line >= 0;
         line = Editor->markerFindNext(line + 1, 1u << cBookmarkMarker))
        lines.append(line);
    return lines;
}

void TEditorForm::SetBookmarks(const QList<int> &lines)
{
    for (int line : lines) {
        // Out-of-range lines and lines already bookmarked are skipped, so duplicates in the list
        // add only one marker; these bookmarks return to column 0.
        if (line < 0 || line >= Editor->lines() || (Editor->markersAtLine(line) & (1u << cBookmarkMarker)))
            continue;
        const int handle = Editor->markerAdd(line, cBookmarkMarker);
        if (handle >= 0)
            m_bookmarkColumns.insert(handle, 0);
    }
}

void TEditorForm::GotoBookmarkLine(int line)
{
    int column = 0;
    // The first handle whose marker sits on the line supplies the column; without one the caret
    // goes to column 0.
    for (auto it = m_bookmarkColumns.cbegin(); it != m_bookmarkColumns.cend(); ++it)
        if (Editor->markerLine(it.key()) == line) {
            column = it.value();
            break;
        }
    // The stored column is clamped because the line may have become shorter since the bookmark was
    // set.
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
    // With fewer than two lines there is no other line to move to.
    if (n < 2)
        return;
    int caret = 0;
    int index = 0;
    Editor->getCursorPosition(&caret, &index);
    // i starts at 1, so the caret's own line is never a target, and a single bookmark elsewhere is
    // reached from either direction.
    for (int i = 1; i < n; ++i) {
        // The second modulo keeps backward steps in range: caret 0, step -1 and 10 lines give (-1
        // % 10 + 10) % 10 = 9, the last line.
        const int line = ((caret + step * i) % n + n) % n;
        if (Editor->markersAtLine(line) & (1u << cBookmarkMarker)) {
            GotoBookmarkLine(line);
            return;
        }
    }
}

void TEditorForm::RemoveBookmarks()
{
    // The markers and the handle map are cleared together so no column outlives its marker.
    Editor->markerDeleteAll(cBookmarkMarker);
    m_bookmarkColumns.clear();
}

// ---- editing commands --------------------------------------------------------------------

void TEditorForm::ToggleComment()
{
    int caretLine = 0;
    int caretIndex = 0;
    Editor->getCursorPosition(&caretLine, &caretIndex);
    // Without a selection, the caret's line is selected without its break, so the replacement
    // cannot join it with the next line.
    if (!Editor->hasSelectedText())
        Editor->setSelection(caretLine, 0, caretLine, LineChars(Editor, caretLine));

    QStringList lines = WithEditorBreaks(Editor->selectedText()).split(QLatin1Char('\n'));
    int mode = 0; // 0 undecided, 1 comment, 2 uncomment
    for (QString &line : lines) {
        const qsizetype first = FirstNonBlank(line);
        // Blank lines neither decide the mode nor change.
        if (first < 0)
            continue;
        // The first non-blank line decides for all lines. For example "#a", "b" and "  #c"
        // uncomment to "a", "b" and "  c", while "a" and "#b" comment to "#a" and "##b".
        if (mode == 0)
            mode = line.at(first) == QLatin1Char('#') ? 2 : 1;
        if (mode == 1)
            line.prepend(QLatin1Char('#'));
        else if (line.at(first) == QLatin1Char('#'))
            line.remove(first, 1);
    }
    const QString result = lines.join(QLatin1Char('\n'));
    // Mode 0 means every line was blank, so nothing is replaced.
    if (result.isEmpty() || mode == 0)
        return;
    {
        TUndoStep step(Editor);
        Editor->replaceSelectedText(result);
    }
    // The caret follows the added or removed "#", one column right or left, clamped to the line;
    // at column 0 it stays there.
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
    // With an empty clipboard this is an ordinary cut; otherwise the selection is appended, so
    // clipboard "ab" and selection "cd" leave "abcd".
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
    // Behaves like CutAppend but leaves the selection in the text.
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
    // getSelection reports -1 when there is no selection; the caret's line is then the whole
    // block.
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
    // All lines are indented inside one undo step, so a single undo reverts the whole block.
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
    // The pattern comes from the host's document settings and is filled with the current local
    // time.
    InsertText(FormatDateTimePattern(m_host->DocumentSettings().DateTimeFormat, QDateTime::currentDateTime()));
}

void TEditorForm::InsertText(const QString &text)
{
    {
        TUndoStep step(Editor);
        // Replaces the selection, or inserts at the caret when nothing is selected, with the
        // breaks normalised to LF.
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
    // Without a selection this falls back to the word at the caret.
    return Editor->wordAtLineIndex(line, index);
}

// ---- typing aids -------------------------------------------------------------------------

namespace {

QChar charAt(QsciScintilla *editor, long position)
{
    // A position outside the text gives a null QChar, which never matches a typed character.
    if (position < 0 || position >= editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
        return QChar();
    const int c = int(editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, position));
    // The document is read byte by byte: a byte of 0x80 or more belongs to a multi-byte character
    // and is reported as U+FFFD, so only ASCII characters ever match; masking with 0xFF also
    // covers a byte returned as negative.
    return (c & 0xFF) < 0x80 ? QChar(c & 0x7F) : QChar(QChar::ReplacementCharacter);
}

// The caret's line split at the caret (columns in characters); false for a selection spanning
// lines or a rectangular or multiple selection, where the aids stay out of the way.
bool caretLineParts(QsciScintilla *editor, int &line, QString &before, QString &after)
{
    // Aids work only with one ordinary selection.
    if (editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS) != 1
        || editor->SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE))
        return false;
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom < 0)
        editor->getCursorPosition(&lineFrom, &indexFrom), lineTo = lineFrom, indexTo = indexFrom;
    if (lineFrom != lineTo)
        return false;
    QString text = editor->text(lineFrom);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    line = lineFrom;
    // The selected text itself falls in neither part, since the typed character replaces it.
    before = text.left(indexFrom);
    after = text.mid(indexTo);
    return true;
}

} // namespace

void TEditorForm::ForgetTypingAids()
{
    // A negative m_aidLine means no aid is active, so there are no marks or brace block to drop.
    if (m_aidLine < 0)
        return;
    TypingAidMarks::Clear(Editor);
    m_aidLine = -1;
    m_braceBlock = {};
}

bool TEditorForm::HandleTypedCharacter(QChar ch)
{
    // Returns true when the character was handled here and the key is consumed; false lets the
    // editor insert it as usual. Overwrite mode always gets plain typing.
    if (Editor->overwriteMode())
        return false;
    const long caret = Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const bool empty = !Editor->hasSelectedText();

    // A closing character typed in front of the one an aid put there only steps over it.
    if (empty && IsClosingCharacter(ch) && charAt(Editor, caret) == ch && TypingAidMarks::IsMarked(Editor, caret)
        && StepsOverClosing(ch, charAt(Editor, caret - 1))) {
        TypingAidMarks::Unmark(Editor, caret);
        // Moving the caret over the existing character also removes its mark, so a second one
        // typed after it is inserted normally.
        Editor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret + 1);
        // CHOOSECARETX makes later up and down moves start from the new column.
        Editor->SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
        return true;
    }

    const TDocumentSettings settings = m_host->DocumentSettings();
    TTypingAidSwitches switches;
    switches.DoubleQuote = settings.CloseDoubleQuote;
    switches.SingleQuote = settings.CloseSingleQuote;
    switches.Parentheses = settings.CloseParentheses;
    switches.SquareBracket = settings.CloseSquareBracket;
    switches.Brace = settings.CloseBrace;
    const QChar closing = ClosingCharacterFor(ch, switches);
    int line = 0;
    QString before;
    QString after;
    // No closing character is enabled for ch, or the selection spans lines: plain typing.
    if (closing.isNull() || !caretLineParts(Editor, line, before, after))
        return false;
    // An empty side of the caret is passed on as a null QChar.
    if (!MayAddClosing(ch, before.isEmpty() ? QChar() : before.back(), after.isEmpty() ? QChar() : after.front()))
        return false;

    if (ch == QLatin1Char('{') && BraceOpensBlock(before, after)) {
        // As if typed with auto-indent on: "{" stays on the line, an empty line indented one
        // level deeper holds the caret, and "}" follows on a line of its own at the line's
        // indentation.
        const QString current = Editor->text(line);
        const qsizetype first = FirstNonBlank(current);
        // The indentation is the line's leading blanks, or the whole line when it is blank.
        QString indent = current.left(first < 0 ? LineChars(Editor, line) : first);
        // With the caret inside the indentation, the indentation ends at the caret; "    x" with
        // the caret at column 2 gives "  ".
        if (indent.size() > before.size())
            indent.truncate(before.size());
        // The inner level is TabWidth spaces, never a tab. With indent "  " and TabWidth 4 the
        // block is "{\n      \n  }", and the caret lands at column 6 of the next line.
        const QString inner = indent + QString(settings.TabWidth, QLatin1Char(' '));
        const QString block = QStringLiteral("{\n") + inner + QStringLiteral("\n") + indent + QStringLiteral("}");
        {
            TUndoStep step(Editor);
            Editor->replaceSelectedText(block);
        }
        Editor->setCursorPosition(line + 1, int(inner.size()));
        m_aidLine = line + 1;
        // Scintilla positions are bytes, so Start is the line's start plus the UTF-8 length of the
        // text before the caret, which is where "{" went. The recorded generation lets Backspace
        // undo the block only while no other edit has happened since.
        m_braceBlock.Start = Editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line)
                           + long(before.toUtf8().size());
        m_braceBlock.Length = long(block.toUtf8().size());
        m_braceBlock.Caret = Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        m_braceBlock.Generation = m_editGeneration;
        return true;
    }

    {
        TUndoStep step(Editor);
        Editor->replaceSelectedText(QString(ch) + closing);
    }
    // After the replacement the caret follows both characters; one back puts it between them.
    // Typing "(" at position 10 gives "()" at 10 and 11, and the caret ends at 11.
    const long closingAt = Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) - 1;
    Editor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, closingAt);
    Editor->SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
    // The mark lets a typed closing character step over this one and lets Backspace remove the
    // pair.
    TypingAidMarks::Mark(Editor, closingAt);
    m_aidLine = line;
    m_braceBlock = {};
    return true;
}

// Backspace right after an aid takes back what it put: the brace block as a whole while nothing
// else happened since, or an opening character together with the closing one the aid put
// right behind it.
bool TEditorForm::HandleBackspace()
{
    if (Editor->overwriteMode() || Editor->hasSelectedText())
        return false;
    const long caret = Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // The block is taken back only while one exists, the edit generation is unchanged, and the
    // caret is still where the aid left it.
    if (m_braceBlock.Length > 0 && m_braceBlock.Generation == m_editGeneration && m_braceBlock.Caret == caret) {
        // Copied first because ForgetTypingAids resets m_braceBlock.
        const TBraceBlock block = m_braceBlock;
        ForgetTypingAids();
        TUndoStep step(Editor);
        // Deleting Start..Length removes the "{" as well, so the line returns to its text before
        // the brace was typed.
        Editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, block.Start, block.Length);
        Editor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, block.Start);
        Editor->SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
        return true;
    }
    if (caret < 1 || !TypingAidMarks::IsMarked(Editor, caret))
        return false;
    const QChar opening = charAt(Editor, caret - 1);
    const TTypingAidSwitches all;
    // The pair is checked with a default TTypingAidSwitches rather than the document settings, and
    // the character behind the caret must be the closing one for the character before it.
    if (opening.isNull() || ClosingCharacterFor(opening, all) != charAt(Editor, caret))
        return false;
    TUndoStep step(Editor);
    // Both characters are ASCII, as charAt only matches those, so two bytes cover the pair.
    Editor->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, caret - 1, 2L);
    Editor->SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
    return true;
}

bool TEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse press in the text area clears the marked line, and the press still reaches the
    // editor.
    if (watched == Editor->viewport() && event->type() == QEvent::MouseButtonPress) {
        ClearMarkedLine();
        return false;
    }
    if (watched != Editor || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);

    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Insert) {
        // Queued so that CheckInsertMode runs after the editor has handled Insert itself.
        QMetaObject::invokeMethod(this, &TEditorForm::CheckInsertMode, Qt::QueuedConnection);
        return false;
    }
    // Masking out KeypadModifier lets Shift with either Enter key count; any other modifier added
    // to Shift does not.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        Editor->replaceSelectedText(QStringLiteral("<br>"));
        return false; // the editor then inserts the line break itself
    }
    // Shift stays allowed for typed characters because many opening characters need it, but
    // Shift+Backspace goes straight to the editor.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (key->key() == Qt::Key_Backspace && plain && !(key->modifiers() & Qt::ShiftModifier))
        return HandleBackspace();
    const QString text = key->text();
    // Only keys producing exactly one character reach the aids, and a true result from them
    // consumes the key.
    if (text.size() == 1 && plain)
        return HandleTypedCharacter(text.at(0));
    return false;
}

// ---- replacing lines (a tool's result) ---------------------------------------------------

void TEditorForm::ReplaceLines(int firstLine, int lineCount, const QString &text, const QVector<int> &lineMap)
{
    // firstLine is 0-based, and lineMap gives, for each old line offset inside the range, its new
    // offset from firstLine, or a negative value for a removed line.
    const int oldLines = Editor->lines();
    firstLine = qBound(0, firstLine, qMax(0, oldLines - 1));
    // The range is clamped to the text: with 10 lines, firstLine 8 and lineCount 5, lineCount
    // becomes 2.
    lineCount = qBound(0, lineCount, oldLines - firstLine);
    const int oldEnd = firstLine + lineCount; // first line after the range
    auto mapLine = [&](int line) -> int {     // -1: the line has gone
        if (line < firstLine)
            return line;
        const int at = line - firstLine;
        if (at >= lineCount)
            return -2; // after the range: Scintilla moves it, and it is found again by its marker
        // Inside the range this returns an offset from firstLine, not a line number; offsets
        // beyond lineMap count as gone.
        return at < lineMap.size() ? lineMap.at(at) : -1;
    };

    // What goes with the lines: the caret (and its distance to the first non-blank character),
    // the bookmarks of the range with their columns, the marked line, the view.
    int caretLine = 0;
    int caretIndex = 0;
    Editor->getCursorPosition(&caretLine, &caretIndex);
    // The caret's indentation is recorded as a count of leading blanks, 0 for a blank line.
    const qsizetype caretIndent = qMax<qsizetype>(0, FirstNonBlank(Editor->text(caretLine)));
    const int top = Editor->firstVisibleLine();
    QList<QPair<int, int>> bookmarks; // old line in the range, column
    // Bookmarks inside the range leave the map here; the ones whose lines survive are added again
    // after the replacement with their columns.
    for (auto it = m_bookmarkColumns.begin(); it != m_bookmarkColumns.end();) {
        const int at = Editor->markerLine(it.key());
        if (at >= firstLine && at < oldEnd) {
            bookmarks.append({at, it.value()});
            it = m_bookmarkColumns.erase(it);
        } else {
            ++it;
        }
    }
    const int marked = m_markedLine - 1; // 0-based, -1 none

    const long start = long(Editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(firstLine)));
    // When the range reaches the end of the text, it ends at the document length rather than at a
    // following line.
    const long end = oldEnd >= oldLines
                         ? long(Editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
                         : long(Editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(oldEnd)));
    // Scintilla's target replacement takes bytes, so the text is normalised to LF and encoded as
    // UTF-8.
    const QByteArray bytes = WithEditorBreaks(text).toUtf8();
    {
        TUndoStep step(Editor);
        Editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, start, end);
        Editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                              bytes.constData());
    }
    const int newCount = int(Editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start + long(bytes.size())))
                       - firstLine + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1);
    const int delta = newCount - lineCount;

    // Marks of the removed lines gathered on the range's first line; they are set anew.
    for (int line = firstLine; line < firstLine + newCount && line < Editor->lines(); ++line) {
        Editor->markerDelete(line, cBookmarkMarker);
        Editor->markerDelete(line, cMarkedLineMarker);
    }
    // Bookmarks whose lines were removed are dropped; the others go to firstLine plus their mapped
    // offset.
    for (const auto &[line, column] : bookmarks) {
        const int to = mapLine(line);
        if (to < 0)
            continue;
        const int handle = Editor->markerAdd(firstLine + to, cBookmarkMarker);
        if (handle >= 0)
            m_bookmarkColumns.insert(handle, column);
    }
    if (marked >= 0) {
        const int to = mapLine(marked);
        if (marked < firstLine)
            m_markedLine = marked + 1;
        else if (to == -2)
            m_markedLine = marked + delta + 1;
        else
            m_markedLine = to >= 0 ? firstLine + to + 1 : 0;
        Editor->markerDeleteAll(cMarkedLineMarker);
        if (m_markedLine > 0)
            Editor->markerAdd(m_markedLine - 1, cMarkedLineMarker);
        RefreshLineColours();
    }

    int newCaret = caretLine;
    // A caret below the range moves by delta; one inside it goes to the nearest surviving line at
    // or above it, or to firstLine when none survives.
    if (caretLine >= oldEnd)
        newCaret = caretLine + delta;
    else if (caretLine >= firstLine) {
        newCaret = firstLine;
        for (int line = caretLine; line >= firstLine; --line)
            if (const int to = mapLine(line); to >= 0) {
                newCaret = firstLine + to;
                break;
            }
    }
    newCaret = qBound(0, newCaret, Editor->lines() - 1);
    // The caret keeps its place in the line's text: an indentation that changed moves it along.
    const qsizetype newIndent = qMax<qsizetype>(0, FirstNonBlank(Editor->text(newCaret)));
    // The caret keeps its distance from the text: column 6 with an indentation of 4 that becomes 2
    // moves to column 4.
    const int newIndex = int(qBound(qsizetype(0), caretIndex + newIndent - caretIndent, qsizetype(LineChars(Editor, newCaret))));
    // Restoring the first visible line keeps the view from jumping after the replacement.
    Editor->setFirstVisibleLine(top);
    Editor->setCursorPosition(newCaret, newIndex);
}
