#pragma once

#include "Widgets/tvDialogForm.h"

class QPushButton;
class QRadioButton;
class QsciScintilla;

// Convert Case: turns the letters inside the markup tags of the active editor to upper or lower
// case ("&Apply"), leaving text, quoted values, comments and server blocks as they are.
class TTagCaseForm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TTagCaseForm(QsciScintilla *editor, QWidget *parent = nullptr);

    QRadioButton *UpperCaseButton() const { return m_upper; }
    QRadioButton *LowerCaseButton() const { return m_lower; }
    QPushButton *ApplyButton() const { return m_apply; }
    QPushButton *CancelButton() const { return m_cancel; }

    // Converts the editor's text in place as one undo step. Only the stretches that change are
    // replaced, so the caret, bookmarks and the document's line breaks and encoding stay as they
    // were; an unchanged text leaves the document unmodified. Returns whether anything changed.
    static bool ConvertEditor(QsciScintilla &editor, bool lower);

private:
    QsciScintilla *m_editor; // not owned; the active editor while the dialog is open
    QRadioButton *m_upper;
    QRadioButton *m_lower;
    QPushButton *m_apply;
    QPushButton *m_cancel;
};
