#pragma once

#include "settings/tvConfiguration.h"

#include <functional>

class QWidget;
class QsciScintilla;
class TEditorForm;

// Find, replace and go-to in one document, with the search state kept by the settings object.
// Every dialog (find, replace, confirmation, go-to) is shown through the prompter.
class TDocumentSearch
{
public:
    explicit TDocumentSearch(TConfiguration &config);

    // The find or replace dialog, then the search with the stored options (and, for replace,
    // every occurrence in scope offered for replacement). helpRequested runs the help command.
    void ShowFind(TEditorForm *document, const std::function<void()> &helpRequested = {});
    void ShowReplace(TEditorForm *document, const std::function<void()> &helpRequested = {});
    // Repeat the last search; nothing before ShowFind or ShowReplace gave this editor an engine.
    void FindNext(QsciScintilla *editor);
    void FindPrevious(QsciScintilla *editor);
    // Searches for the last search text; returns whether an occurrence was found. With ssoReplace
    // the occurrences are replaced (asking before each with ssoPrompt).
    bool Search(QsciScintilla *editor, TEditorSearchOptions options);

    // The Go To dialog for the document; the move is made with GotoLineAndMark.
    void ShowGoto(TEditorForm *document);
    static void GotoText(TEditorForm *document, const QString &text);

private:
    bool askCriteria(class TSearchForm &form, TEditorForm *document, const std::function<void()> &helpRequested);
    bool replaceAll(QsciScintilla *editor, const class TTextFinder &finder, const QString &text, qsizetype from,
                    qsizetype scopeStart, qsizetype scopeEnd, bool backwards, bool prompt);
    int confirm(QsciScintilla *editor, long start, long end);
    void notFound(QsciScintilla *editor, bool backwards);

    TConfiguration &m_config;
};
