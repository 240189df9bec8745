#pragma once

#include "editor/tvAutoCorrection.h"
#include "editor/tvEditorTypes.h"
#include "editor/tvHighlighterTable.h"
#include "editor/tvCodeInsightProviders.h"
#include "settings/THighlighterAttributeValue.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QsciLexer;
class QsciScintilla;
class TCompletionPopup;
class TIniFileEx;
class TConfiguration;
class TPerlModuleIndex;

// The editor services shared by every document editor: the highlighters, the completion list and
// parameter hints with the three code-insight providers, the end-tag writer and auto-correction.
// One per program (TServices). Every lexer it hands out is a fresh, configured instance
// owned by the caller's object; the module keeps track of them so that new settings and a new SQL
// dialect reach every open document.
class TEditorModule : public QObject
{
    Q_OBJECT
public:
    explicit TEditorModule(TConfiguration &configuration, QObject *parent = nullptr);
    ~TEditorModule() override;

    // ---- highlighters
    const THighlighterTable &Highlighters() const { return m_table; }
    THighlighterKind FindHighlighter(const QString &fileName) const { return m_table.FindHighlighter(fileName); }
    QsciLexer *CreateHighlighter(THighlighterKind kind, QObject *parent);
    QsciLexer *CreateHighlighterFor(const QString &fileName, QObject *parent, const QString &firstLine = QString());
    // Gives the editor a new highlighter of the kind (None: plain text), owned by the editor's
    // parent (by the module for an editor without one); the old one is released when it is ours.
    void SetHighlighter(QsciScintilla *editor, THighlighterKind kind);
    static THighlighterKind HighlighterOf(const QsciScintilla *editor);
    // The editor font on every style of every highlighter (each style keeps its bold and italic).
    void SetHighlighterFont(const QFont &font);

    void LoadHighlighterSettings();
    // Writes every highlighter's section: "Filter" and the attributes that have a value, and the
    // scheme markers of the multi-language highlighter (its masks are fixed and not written).
    // Fails when the settings file could not be written.
    TResult<void> SaveHighlighterSettings() const;
    THighlighterAttributeValue AttributeValue(THighlighterKind kind, const QString &storageName) const;
    THighlighterAttributeValue SchemeMarker(int scheme) const { return m_markers[scheme]; }
    // Live changes: every open document shows them at once.
    void SetAttributeValue(THighlighterKind kind, const QString &storageName, const THighlighterAttributeValue &value);
    void SetSchemeMarker(int scheme, const THighlighterAttributeValue &value);
    void SetHighlighterMasks(THighlighterKind kind, const QString &masks); // the file filter follows on UpdateFileFilters

    // The highlighter settings held in memory. Reloading the settings file alone cannot undo a
    // live change to an attribute the file has no key for, so an editor of them keeps a copy.
    struct THighlighterState
    {
        QHash<int, QHash<QString, THighlighterAttributeValue>> Values;
        std::array<THighlighterAttributeValue, 5> Markers;
        QHash<int, QString> Masks;
    };
    THighlighterState HighlighterState() const;
    void RestoreHighlighterState(const THighlighterState &state);
    QColor CssTokenColor(int token) const;

    int SqlDialect() const { return m_sqlDialect; }
    void SetSqlDialect(int dialect); // in memory only; every open SQL document follows

    QString PerlMasks() const { return m_table.Masks(THighlighterKind::Perl); }
    void SetPerlMasks(const QString &masks);

    // The filter of the open and save dialogs; FileFiltersChanged tells the explorers.
    void UpdateFileFilters();
    QString FileFilter() const { return m_fileFilter; }

    // ---- auto-correction
    void LoadAutoCorrectSettings();
    TAutoCorrection &AutoCorrection() { return m_autoCorrection; }

    // ---- the attached editor
    void SetEditor(QsciScintilla *editor);
    QsciScintilla *Editor() const;
    static TEditorLanguage LanguageAtCaret(QsciScintilla *editor);
    TEditorLanguage LanguageAtCaret() const;

    // ---- completion
    int CompletionDelay() const { return m_completionTimer.interval(); }
    void SetCompletionDelay(int milliseconds);
    bool CompletionShown() const { return m_completionShown; }
    const TCodeInsightProviders &Providers() const { return *m_providers; }
    // Runs a completion request now (the timer's and Ctrl+Space's action).
    void ExecuteCompletion();
    // Where the module names after "use " come from (not owned; none: no such list).
    void SetPerlModuleIndex(TPerlModuleIndex *index);
    void ExecuteParameterHint();
    bool IsCompletionVisible() const;
    TCompletionPopup *CompletionPopup() const { return m_popup.get(); }
    // Inserts the selected item (Enter, Tab); false when no list is open.
    bool CompleteSelected();
    void CloseCompletion();
    bool IsParameterHintVisible() const;
    // The emphasised part of the hint on show (the current parameter), empty without a hint.
    QString ParameterHintEmphasis() const;

signals:
    // Also when only the Perl highlighter's masks changed (the settings keep those, see TServices).
    void FileFiltersChanged(const QString &filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TConfiguration &m_configuration;
    void ApplySettingsTo(QsciLexer *lexer, THighlighterKind kind) const;
    void ReapplyAll();
    bool HandleKeyPress(QKeyEvent *event);
    void HandleKeyRelease(QKeyEvent *event);
    void HandleArrowLike();
    bool InsertEndTag();
    void AutoCorrectBeforeCaret();
    void RefilterCompletion();
    bool CompleteWithEndCharacter(QChar typed);
    void Complete(const QString &insertText);
    QString CurrentInput(long *startPosition) const;
    bool ExecuteModuleCompletion();
    void ShowCompletion(const TCompletionResult &result, long start, const QString &input, TEditorLanguage language);

    THighlighterTable m_table;
    int m_sqlDialect = 3;
    QHash<int, QHash<QString, THighlighterAttributeValue>> m_values; // kind -> storage name -> value
    std::array<THighlighterAttributeValue, 5> m_markers;
    QList<QPointer<QsciLexer>> m_lexers;
    QString m_fileFilter;
    std::optional<QFont> m_font;

    TAutoCorrection m_autoCorrection;
    std::unique_ptr<TCodeInsightProviders> m_providers;
    QPointer<QsciScintilla> m_editor;
    bool m_completionShown = false;
    bool m_closeEmptyElements = true;
    QTimer m_completionTimer;
    QTimer m_parameterTimer;
    std::unique_ptr<TCompletionPopup> m_popup;
    long m_completionStart = 0;
    QString m_completionInput; // the typed text the list was last filtered by
    QString m_hintText;        // the parameter hint on show, where, and its emphasised part
    long m_hintPosition = -1;
    QString m_hintEmphasis;
    TEditorLanguage m_completionLanguage = elNone;
    TPerlModuleIndex *m_perlModules = nullptr; // not owned
    bool m_moduleCompletion = false; // the list shows module names: "::" belongs to the typed text
    bool m_moduleListAwaited = false; // asked for while the module names were being listed
    QsciLexer *m_cssPrototype = nullptr; // owned (child); the colours of CSS tokens inside pages
};

// The program's editor services, made and registered by their owner (TServices, or a test through
// TCurrentInstance<TEditorModule>); the program stops with a message when there are none.
TEditorModule &GetEditorModule();
bool EditorModuleExists();
