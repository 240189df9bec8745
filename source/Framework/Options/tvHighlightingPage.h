#pragma once

#include "Editing/tvEditorModule.h"
#include "Options/tvOptionsPage.h"
#include "editor/tvHighlighterTable.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QsciLexer;
class QsciScintilla;
class TOptionColorButton;

// "Syntax Highlighting": the file masks, attribute colours and styles of every highlighter and the
// marker colours of the multi-language highlighter's schemes. Changes reach the highlighters at
// once, so every open document shows them; storing writes the highlighter sections of the
// settings, and reverting puts back what the highlighters held when the page was loaded and then
// reloads the stored settings.
class THighlightingPage : public TOptionsPage
{
    Q_OBJECT
public:
    explicit THighlightingPage(QWidget *parent);

    void LoadPage() override;
    TResult<void> StorePage() override;
    void RevertPage() override;

    // The sample text the preview shows for a highlighter.
    static QString SampleText(THighlighterKind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SelectHighlighter(int index);
    void SelectElement(int row);
    void SelectElementAtCaret();
    void ElementChanged();
    void MasksEdited(const QString &masks);
    THighlighterKind CurrentKind() const;
    THighlighterAttributeValue CurrentValue() const;

    QComboBox *m_schemeBox;
    QLineEdit *m_extensionEdit;
    QListWidget *m_elementList;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QCheckBox *m_underline;
    QCheckBox *m_strikeOut;
    TOptionColorButton *m_background;
    TOptionColorButton *m_foreground;
    QsciScintilla *m_editor;
    QPointer<QsciLexer> m_previewLexer; // owned by the page
    bool m_filling = false;
    bool m_changed = false;
    TEditorModule::THighlighterState m_loaded;
};
