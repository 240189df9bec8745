#pragma once

#include "Widgets/tvDialogForm.h"
#include "editor/tvEditorTypes.h"

#include <QPointer>

#include <functional>

class QListWidget;
class QsciScintilla;

// "Syntax Highlighting": chooses the highlighter of one editor by hand and the dialect of the SQL
// highlighter. The choice is not stored: the highlighter belongs to the document for the rest of
// its time in the window, and the dialect holds for all documents until the settings are read again.
class TSelectSyntaxForm : public TDialogForm
{
    Q_OBJECT
public:
    // applied runs after Apply so that the caller can show the new language (status bar).
    explicit TSelectSyntaxForm(QsciScintilla *editor, std::function<void()> applied = {}, QWidget *parent = nullptr);

    QListWidget *SchemeBox() const { return m_schemeBox; }
    QListWidget *SqlDialectBox() const { return m_sqlDialectBox; }
    THighlighterKind SelectedHighlighter() const;

    void DoChangeScheme(); // Apply: closes with OK

private:
    void FormCreate();

    QPointer<QsciScintilla> m_editor;
    std::function<void()> m_applied;
    QListWidget *m_schemeBox;
    QListWidget *m_sqlDialectBox;
};

// The change-syntax command: shows the chooser for the editor (nothing without one). Returns true
// when a scheme was applied.
bool ExecChangeSyntax(QsciScintilla *editor, const std::function<void()> &applied = {});
