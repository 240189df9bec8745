/*
 * Runs find, replace and go-to on a QScintilla editor, reading and writing the search text,
 * replacement and options in the shared configuration. ShowFind and ShowReplace run a dialog
 * through askCriteria, which also tags the editor with a property holding the regex choice;
 * FindNext and FindPrevious do nothing until that tag exists. Search turns the editor's byte
 * positions into UTF-16 indices for the text finder, picks the scope and the start point, then
 * either selects one match or passes every match to replaceAll. replaceAll makes all its
 * replacements one undo action and asks through confirm before each when prompting.
 */
#include "Search/tvDocumentSearch.h"

#include "Documents/tvEditorForm.h"
#include "Search/tvConfirmationForm.h"
#include "Search/tvGotoForm.h"
#include "Search/tvReplaceForm.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "editor/tvSearchRules.h"
#include "editor/tvTextFinder.h"

#include <QApplication>
#include <QDialog>

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

// Set on an editor once a find or replace dialog has given it a search engine; the value is
// whether that engine takes regular expressions.
const char *const cEngineProperty = "ambrixSearchEngine";

// Scintilla positions used throughout are byte offsets into the editor's UTF-8 text; Utf8Offsets
// converts them to and from QString indices.
long sendLong(QsciScintilla *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

// SCI_SETSEL takes the anchor first and the caret second, so with caretAtStart the caret lands
// before the match and a backward search continues from there.
void selectOccurrence(QsciScintilla *editor, long start, long end, bool caretAtStart)
{
    if (caretAtStart)
        sendLong(editor, QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(end), start);
    else
        sendLong(editor, QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
    sendLong(editor, QsciScintillaBase::SCI_SCROLLCARET);
}

} // namespace

TDocumentSearch::TDocumentSearch(TConfiguration &config) : m_config(config) {}

// Runs the find or replace dialog for the document; true when it closed with "Find" and there is
// a text to search for. Either way the editor now has a search engine for Find Next.
bool TDocumentSearch::askCriteria(TSearchForm &form, TEditorForm *document, const std::function<void()> &helpRequested)
{
    // The connection's context is the form, so it ends with the dialog, which the callers hold as
    // a local.
    if (helpRequested)
        QObject::connect(&form, &TSearchForm::helpRequested, &form, helpRequested);
    form.Load(document->SelectedTextOrWord());
    if (Prompter().RunDialog(form) != QDialog::Accepted)
        return false;
    // The tag is set only on acceptance; an editor whose dialog was always closed with Close stays
    // without one, and Find Next ignores it.
    document->Editor->setProperty(cEngineProperty, m_config.UseRegularExpressions);
    return !m_config.LastSearchText.isEmpty();
}

void TDocumentSearch::ShowFind(TEditorForm *document, const std::function<void()> &helpRequested)
{
    if (!document)
        return;
    TSearchForm form(m_config, document);
    if (askCriteria(form, document, helpRequested))
        Search(document->Editor, m_config.SearchOptions);
}

void TDocumentSearch::ShowReplace(TEditorForm *document, const std::function<void()> &helpRequested)
{
    if (!document)
        return;
    TReplaceForm form(m_config, document);
    if (!askCriteria(form, document, helpRequested))
        return;
    // Replace always runs as replace-all with prompting; "Yes to All" in the prompt turns the
    // questions off.
    TEditorSearchOptions options = m_config.SearchOptions;
    options.include(ssoReplace);
    options.include(ssoReplaceAll);
    options.include(ssoPrompt);
    Search(document->Editor, options);
}

void TDocumentSearch::FindNext(QsciScintilla *editor)
{
    if (!editor || !editor->property(cEngineProperty).isValid())
        return;
    // Only case, whole-word and selected-only are kept: the direction is forward and
    // ssoEntireScope is dropped, so the search continues from the selection or caret instead of
    // restarting at the scope edge.
    const TEditorSearchOptions stored = m_config.SearchOptions;
    TEditorSearchOptions options;
    for (TEditorSearchOption o : {ssoMatchCase, ssoWholeWord, ssoSelectedOnly})
        options.set(o, stored.contains(o));
    Search(editor, options);
}

void TDocumentSearch::FindPrevious(QsciScintilla *editor)
{
    if (!editor || !editor->property(cEngineProperty).isValid())
        return;
    const TEditorSearchOptions stored = m_config.SearchOptions;
    // As in FindNext, but starting from ssoBackwards so the search runs toward the start.
    TEditorSearchOptions options{ssoBackwards};
    for (TEditorSearchOption o : {ssoMatchCase, ssoWholeWord, ssoSelectedOnly})
        options.set(o, stored.contains(o));
    Search(editor, options);
}

bool TDocumentSearch::Search(QsciScintilla *editor, TEditorSearchOptions options)
{
    if (!editor || m_config.LastSearchText.isEmpty())
        return false;
    const QVariant engine = editor->property(cEngineProperty);
    // An untagged editor, reached by a direct call to Search, uses the current regex setting; a
    // tagged one keeps the choice made when its dialog closed.
    const bool regex = engine.isValid() ? engine.toBool() : m_config.UseRegularExpressions;
    const TTextFinder finder({m_config.LastSearchText, options.contains(ssoMatchCase),
                              options.contains(ssoWholeWord), regex});
    // A search text the finder rejects is reported with the finder's error text, and nothing is
    // selected or replaced.
    if (!finder.IsValid()) {
        ShowError(finder.ErrorString());
        return false;
    }

    const QString text = editor->text();
    const long selStart = sendLong(editor, QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long selEnd = sendLong(editor, QsciScintillaBase::SCI_GETSELECTIONEND);
    const long caret = sendLong(editor, QsciScintillaBase::SCI_GETCURRENTPOS);
    const bool backwards = options.contains(ssoBackwards);
    const bool hasSelection = selStart != selEnd;

    qsizetype scopeStart = 0;
    qsizetype scopeEnd = text.size();
    // Selected-only narrows the scope only when something is selected; with no selection the whole
    // text is searched.
    if (options.contains(ssoSelectedOnly) && hasSelection) {
        scopeStart = Utf8Offsets::ToUtf16(text, selStart);
        scopeEnd = Utf8Offsets::ToUtf16(text, selEnd);
    }
    qsizetype from;
    // Example: forward search, selection at bytes 10 to 15, neither entire-scope nor
    // selected-only: the search starts at the index of byte 15, so the selected occurrence is not
    // found again. With selected-only, the caret is the start point instead.
    if (options.contains(ssoEntireScope))
        from = backwards ? scopeEnd : scopeStart;
    else if (hasSelection && !options.contains(ssoSelectedOnly))
        // After an occurrence was selected the next search starts beyond it, either way.
        from = Utf8Offsets::ToUtf16(text, backwards ? selStart : selEnd);
    else
        from = Utf8Offsets::ToUtf16(text, caret);

    if (options.contains(ssoReplace))
        return replaceAll(editor, finder, text, from, scopeStart, scopeEnd, backwards, options.contains(ssoPrompt));

    const TTextMatch found = finder.Find(text, from, scopeStart, scopeEnd, backwards);
    if (!found.IsValid()) {
        notFound(editor, backwards);
        return false;
    }
    // found.Start is a UTF-16 index; for "aéb" and a match on "b" it is 2, which is byte 3 because
    // "é" takes two bytes, and the end is byte 4.
    const long start = long(Utf8Offsets::ToUtf8(text, found.Start));
    const long end = start + long(found.Groups.value(0).toUtf8().size());
    selectOccurrence(editor, start, end, backwards);
    return true;
}

bool TDocumentSearch::replaceAll(QsciScintilla *editor, const TTextFinder &finder, const QString &text, qsizetype from,
                                 qsizetype scopeStart, qsizetype scopeEnd, bool backwards, bool prompt)
{
    // Backwards takes the matches between the scope start and the start point, forwards those
    // between the start point and the scope end. The walk below needs them in ascending order of
    // Start.
    QVector<TTextMatch> matches = backwards ? finder.FindAll(text, scopeStart, from) : finder.FindAll(text, from, scopeEnd);
    if (matches.isEmpty()) {
        notFound(editor, backwards);
        return false;
    }
    // Byte offsets of every occurrence, found in one walk over the text.
    QVector<long> byteStart(matches.size());
    QVector<long> byteEnd(matches.size());
    {
        // Each step converts only the text between the previous match and this one and adds the
        // bytes, so the text is walked once instead of once per match from the beginning.
        qsizetype at = 0;
        long bytes = 0;
        for (int i = 0; i < matches.size(); ++i) {
            bytes += long(Utf8Offsets::ToUtf8(QStringView(text).mid(at), matches[i].Start - at));
            at = matches[i].Start;
            byteStart[i] = bytes;
            byteEnd[i] = bytes + long(matches[i].Groups.value(0).toUtf8().size());
        }
    }
    // Backwards the occurrences are visited last to first, so the questions follow the search
    // direction.
    QVector<int> order(matches.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = backwards ? int(order.size()) - 1 - i : i;

    // With prompting on and a replacement equal to the search text, every occurrence is passed
    // over without a question.
    const bool sameText = m_config.LastReplaceText == m_config.LastSearchText;
    bool askEach = prompt;
    // Example, forwards: replacing a 3-byte "cat" with the 5-byte "tiger" makes shift 2, so a
    // later match stored at byte 20 is edited at byte 22. Backwards, edits only touch text after
    // the matches still to come, so no shift is needed.
    long shift = 0; // what the replacements so far moved the later text by (forwards only)
    // All replacements, including those made before a Cancel, undo as one step.
    editor->beginUndoAction();
    for (int i : order) {
        const long start = byteStart[i] + shift;
        const long end = byteEnd[i] + shift;
        if (askEach) {
            if (sameText)
                continue;
            selectOccurrence(editor, start, end, backwards);
            const int answer = confirm(editor, start, end);
            // Cancel stops the loop; replacements already made stay in place.
            if (answer == TConfirmationForm::Cancel)
                break;
            if (answer == TConfirmationForm::No)
                continue;
            if (answer == TConfirmationForm::YesToAll)
                askEach = false;
        }
        // SCI_REPLACETARGET is given the byte length explicitly, so the replacement is written in
        // full.
        const QByteArray replacement = finder.Replacement(matches[i], m_config.LastReplaceText).toUtf8();
        sendLong(editor, QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
        sendLong(editor, QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(end));
        editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()),
                              replacement.constData());
        // The caret goes after the new text forwards, or before it backwards, with nothing
        // selected.
        const long newEnd = start + long(replacement.size());
        sendLong(editor, QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(backwards ? start : newEnd),
                 backwards ? start : newEnd);
        if (!backwards)
            shift += long(replacement.size()) - (end - start);
    }
    editor->endUndoAction();
    sendLong(editor, QsciScintillaBase::SCI_SCROLLCARET);
    if (prompt) {
        // Back to the document after the confirmations, so that its shortcuts work at once.
        editor->window()->activateWindow();
        editor->setFocus();
    }
    return true;
}

// Places the question beside the occurrence: its start is turned into viewport and then screen
// coordinates, the line height gives the bottom of its line, and ConfirmationTopLeft chooses the
// dialog's top-left within the editor's parent window. Returns the modal result, one of the
// TAnswer codes.
int TDocumentSearch::confirm(QsciScintilla *editor, long start, long end)
{
    Q_UNUSED(end);
    TConfirmationForm form(m_config.LastSearchText, editor);
    QWidget *viewport = editor->viewport();
    const int x = int(sendLong(editor, QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, start));
    const int y = int(sendLong(editor, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, start));
    // SCI_TEXTHEIGHT takes a line number, so the line of the start position is looked up first.
    const int lineHeight = int(sendLong(editor, QsciScintillaBase::SCI_TEXTHEIGHT,
                                        static_cast<unsigned long>(sendLong(editor, QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                                            static_cast<unsigned long>(start)))));
    const QPoint occurrence = viewport->mapToGlobal(QPoint(x, y));
    // The parent's area is used when there is one; a parentless editor uses its own.
    QWidget *window = editor->parentWidget() ? editor->parentWidget() : editor;
    const QRect client(window->mapToGlobal(QPoint(0, 0)), window->size());
    form.move(ConfirmationTopLeft(client, occurrence.x(), occurrence.y(), occurrence.y() + lineHeight, form.size()));
    return Prompter().RunDialog(form);
}

// After the beep and the message the selection collapses to its start (backwards) or its end
// (forwards), leaving the caret at that point.
void TDocumentSearch::notFound(QsciScintilla *editor, bool backwards)
{
    QApplication::beep();
    ShowInformationBox(QStringLiteral("\"%1\" not found").arg(m_config.LastSearchText));
    const long point = sendLong(editor, backwards ? QsciScintillaBase::SCI_GETSELECTIONSTART : QsciScintillaBase::SCI_GETSELECTIONEND);
    sendLong(editor, QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(point), point);
}

void TDocumentSearch::ShowGoto(TEditorForm *document)
{
    if (!document)
        return;
    // The dialog calls GotoText with the typed text and closes after that single move.
    TGotoForm form([document](const QString &text) { GotoText(document, text); }, document);
    Prompter().RunDialog(form);
}

void TDocumentSearch::GotoText(TEditorForm *document, const QString &text)
{
    int line = 0;
    int index = 0;
    document->Editor->getCursorPosition(&line, &index);
    const TCaretPlace place = ApplyGotoText(text, {line + 1, index + 1});
    document->GotoLineAndMark(place.Column, place.Line);
}
