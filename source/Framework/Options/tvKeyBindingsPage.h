#pragma once

#include "Options/tvOptionsPage.h"
#include "editor/tvKeystrokes.h"

#include <QVector>

class QKeySequenceEdit;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TEditorConfiguration;

// "Key Bindings": edits a copy of the editor key bindings; storing hands the copy to the editor
// settings, which write "keystrokes.dat" and rebind the open editors.
class TKeyBindingsPage : public TOptionsPage
{
    Q_OBJECT
public:
    TKeyBindingsPage(TEditorConfiguration &config, QWidget *parent);

    void LoadPage() override;
    TResult<void> StorePage() override;

    // The readable name of an editor command ("Command %1" for a number the editor does not know)
    // and the text of a binding's keys (empty for none).
    static QString CommandName(int command);
    static QString KeystrokeText(const TKeystroke &keystroke);

    const QVector<TKeystroke> &Bindings() const { return m_bindings; }
    // The buttons' actions on the selected row.
    void AssignKeystroke();
    void ClearKeystroke();
    void ResetToDefaults();

private:
    void FillList();
    void ShowSelected();
    int SelectedBinding() const;
    void UpdateRow(QTreeWidgetItem *item);

    TEditorConfiguration &m_config;
    QVector<TKeystroke> m_bindings;
    QTreeWidget *m_list;
    QLineEdit *m_command;
    QKeySequenceEdit *m_shortCut;
};
