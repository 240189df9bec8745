#pragma once

#include "Options/tvOptionsPage.h"
#include "settings/tvConfiguration.h"

#include <QList>

class QAction;
class QKeySequenceEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The shortcuts of the main window's commands by category. Changes reach the commands at once;
// storing writes "keymapping.dat", reverting puts back what that file holds.
class TKeyMappingsPage : public TOptionsPage
{
public:
    explicit TKeyMappingsPage(ICommandHost *mainForm, QWidget *parent = nullptr);

    void LoadPage() override;
    TResult<void> StorePage() override;
    void RevertPage() override;

    void DoAssignShortCut();
    void DoClearShortCut();

    // Selects the category (as listed) and the command (by action name) as a click would.
    bool SelectCategory(const QString &category);
    bool SelectCommand(const QString &actionName);
    QAction *SelectedCommand() const;

    QListWidget *CategoryList = nullptr;
    QTreeWidget *ShortCutList = nullptr;
    QLineEdit *OldHotKey = nullptr;
    QKeySequenceEdit *NewHotKey = nullptr;
    QPushButton *btnAssign = nullptr;
    QPushButton *btnClear = nullptr;

    // A command's caption without its access-key marker, and a shortcut as the lists show it.
    static QString CommandCaption(const QAction *action);
    static QString ShortcutText(const QKeySequence &keys);

private:
    void FillCategories();
    void FillCommands();
    void CommandChanged();
    QAction *CommandWithShortcut(const QKeySequence &keys, const QAction *except) const;

    ICommandHost *m_mainForm;        // not owned; may be null
    QList<TKeymapEntry> m_loadedKeymap; // the shortcuts when the page was loaded
};
