/*
 * Shows the shortcuts of the main window's actions, grouped by each action's "category" property,
 * and lets the user change them. LoadPage takes a snapshot of the host's keymap and fills the
 * category list. Picking a category refills the command tree. Picking a command shows its shortcut
 * in OldHotKey and clears NewHotKey. Assign and Clear write straight to the QAction, so a change
 * is in force at once. StorePage asks the host to save the keymap. RevertPage first puts back the
 * snapshot and then reloads the file. FillCategories and CommandWithShortcut are only reached once
 * a host is set.
 */
#include "Options/tvKeyMappingsPage.h"

#include "Host/tvActionTable.h"
#include "Host/ICommandHost.h"
#include "Widgets/tvMessages.h"
#include "settings/TShortcutCodes.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Category items keep the full category name, number included, under this role, and command rows
// keep the action's objectName. Lookups therefore never depend on the shown text.
constexpr int cNameRole = Qt::UserRole;

QString categoryOf(const QAction *action) { return action->property("category").toString(); }

// "01-File" is listed as "File"; the number only orders the categories like the menus.
QString categoryCaption(const QString &category)
{
    // Example: for "01-File" the dash is at 2, so the caption is mid(3) = "File". A name with no
    // dash, or one that starts with a dash (index 0), is shown unchanged.
    const qsizetype dash = category.indexOf(QLatin1Char('-'));
    return dash > 0 ? category.mid(dash + 1) : category;
}

bool listed(const QAction *action)
{
    // Commands whose feature is absent have no menu entry to learn a shortcut from.
    const TActionInfo *info = FindActionInfo(action->objectName().toLatin1().constData());
    // Actions that have no entry in the action table are listed too.
    return !info || info->Availability != TActionAvailability::aaAbsent;
}

} // namespace

TKeyMappingsPage::TKeyMappingsPage(ICommandHost *mainForm, QWidget *parent)
    : TOptionsPage(parent)
    , m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("KeyMappingsPage"));
    CategoryList = new QListWidget;
    CategoryList->setObjectName(QStringLiteral("CategoryList"));
    CategoryList->setMaximumWidth(110);

    ShortCutList = new QTreeWidget;
    ShortCutList->setObjectName(QStringLiteral("ShortCutList"));
    ShortCutList->setColumnCount(2);
    ShortCutList->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("ShortCut")});
    ShortCutList->setRootIsDecorated(false);
    ShortCutList->setUniformRowHeights(true);
    ShortCutList->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    OldHotKey = new QLineEdit;
    OldHotKey->setObjectName(QStringLiteral("OldHotKey"));
    OldHotKey->setReadOnly(true);
    NewHotKey = new QKeySequenceEdit;
    NewHotKey->setObjectName(QStringLiteral("NewHotKey"));
    // A command holds one key combination; the stored form has room for no more.
    connect(NewHotKey, &QKeySequenceEdit::editingFinished, this, [this] {
        const QKeySequence keys = NewHotKey->keySequence();
        // Example: typing Ctrl+K, Ctrl+B leaves only Ctrl+K.
        if (keys.count() > 1)
            NewHotKey->setKeySequence(QKeySequence(keys[0]));
    });

    btnAssign = new QPushButton(QStringLiteral("Assign"));
    btnAssign->setObjectName(QStringLiteral("btnAssign"));
    btnClear = new QPushButton(QStringLiteral("Clear"));
    btnClear->setObjectName(QStringLiteral("btnClear"));
    connect(btnAssign, &QPushButton::clicked, this, &TKeyMappingsPage::DoAssignShortCut);
    connect(btnClear, &QPushButton::clicked, this, &TKeyMappingsPage::DoClearShortCut);

    auto *layout = new QGridLayout(this);
    layout->addWidget(CategoryList, 0, 0, 3, 1);
    layout->addWidget(ShortCutList, 0, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Current ShortCut:")), 1, 1);
    layout->addWidget(OldHotKey, 1, 2);
    layout->addWidget(btnClear, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("New ShortCut:")), 2, 1);
    layout->addWidget(NewHotKey, 2, 2);
    layout->addWidget(btnAssign, 2, 3);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(2, 1);

    // FillCategories selects row 0, and that selection fills the command tree for the first time
    // through this connection.
    connect(CategoryList, &QListWidget::currentRowChanged, this, [this] { FillCommands(); });
    connect(ShortCutList, &QTreeWidget::currentItemChanged, this, [this] { CommandChanged(); });
}

QString TKeyMappingsPage::CommandCaption(const QAction *action)
{
    QString text = action->text();
    // In a caption, "&&" stands for a real ampersand. It is parked as \x01 while the single
    // access-key markers are removed, then restored. Example: "Save &As && Close" becomes "Save As
    // & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

QString TKeyMappingsPage::ShortcutText(const QKeySequence &keys) { return keys.toString(QKeySequence::NativeText); }

void TKeyMappingsPage::LoadPage()
{
    if (!m_mainForm)
        return;
    // The snapshot is taken before any edit, so RevertPage can put back what was in force when the
    // page opened.
    m_loadedKeymap = m_mainForm->KeymapEntries();
    FillCategories();
}

void TKeyMappingsPage::FillCategories()
{
    QStringList categories;
    for (QAction *action : m_mainForm->Actions())
        if (listed(action) && !categories.contains(categoryOf(action)))
            categories << categoryOf(action);
    // Sorting by the full name orders categories by their numeric prefix, not by the shown
    // caption.
    std::sort(categories.begin(), categories.end());
    CategoryList->clear();
    for (const QString &category : std::as_const(categories)) {
        auto *item = new QListWidgetItem(categoryCaption(category), CategoryList);
        item->setData(cNameRole, category);
    }
    if (CategoryList->count() > 0)
        CategoryList->setCurrentRow(0);
}

void TKeyMappingsPage::FillCommands()
{
    // The selection is remembered before clear(), so refilling after an assign or clear keeps the
    // same command selected.
    const QString selected = SelectedCommand() ? SelectedCommand()->objectName() : QString();
    ShortCutList->clear();
    const QListWidgetItem *category = CategoryList->currentItem();
    if (!m_mainForm || !category)
        return;
    const QString wanted = category->data(cNameRole).toString();
    QTreeWidgetItem *reselect = nullptr;
    for (QAction *action : m_mainForm->Actions()) {
        if (!listed(action) || categoryOf(action) != wanted)
            continue;
        auto *item = new QTreeWidgetItem(ShortCutList, {CommandCaption(action), ShortcutText(action->shortcut())});
        item->setIcon(0, action->icon());
        item->setData(0, cNameRole, action->objectName());
        if (action->objectName() == selected)
            reselect = item;
    }
    // After clear() there is no current item, so setCurrentItem emits currentItemChanged and runs
    // CommandChanged. When nothing is reselected, CommandChanged is called directly so the edits
    // do not keep a stale shortcut.
    if (reselect)
        ShortCutList->setCurrentItem(reselect);
    else
        CommandChanged();
}

void TKeyMappingsPage::CommandChanged()
{
    const QAction *action = SelectedCommand();
    OldHotKey->setText(action ? ShortcutText(action->shortcut()) : QString());
    NewHotKey->clear();
}

QAction *TKeyMappingsPage::SelectedCommand() const
{
    const QTreeWidgetItem *item = ShortCutList->currentItem();
    // The action is looked up by name each time. This gives null when there is no host or no
    // current row.
    return item && m_mainForm ? m_mainForm->Action(item->data(0, cNameRole).toString()) : nullptr;
}

bool TKeyMappingsPage::SelectCategory(const QString &category)
{
    for (int row = 0; row < CategoryList->count(); ++row)
        if (CategoryList->item(row)->text() == category) {
            CategoryList->setCurrentRow(row);
            return true;
        }
    return false;
}

bool TKeyMappingsPage::SelectCommand(const QString &actionName)
{
    for (int row = 0; row < ShortCutList->topLevelItemCount(); ++row)
        if (ShortCutList->topLevelItem(row)->data(0, cNameRole).toString() == actionName) {
            ShortCutList->setCurrentItem(ShortCutList->topLevelItem(row));
            return true;
        }
    return false;
}

QAction *TKeyMappingsPage::CommandWithShortcut(const QKeySequence &keys, const QAction *except) const
{
    for (QAction *action : m_mainForm->Actions())
        if (action != except && !action->shortcut().isEmpty() && action->shortcut()[0] == keys[0])
            return action;
    return nullptr;
}

void TKeyMappingsPage::DoAssignShortCut()
{
    QAction *action = SelectedCommand();
    if (!action)
        return;
    const QKeySequence typed = NewHotKey->keySequence();
    // An empty entry means the shortcut is removed.
    const QKeySequence keys = typed.isEmpty() ? QKeySequence() : QKeySequence(typed[0]);
    // Assigning the shortcut the command already has changes nothing and does not mark the page
    // modified.
    if (keys == action->shortcut())
        return;
    // "keymapping.dat" cannot hold some combinations (the Meta key); they would be lost at the
    // next start, so they are not taken now.
    if (!keys.isEmpty() && KeyCombinationToShortcut(keys[0]) == 0) {
        ShowWarning(QStringLiteral("The shortcut [%1] cannot be stored.").arg(ShortcutText(keys)));
        return;
    }
    // The page counts as modified from here on, even if the user then declines to overwrite
    // another command's shortcut.
    SetModified();
    if (!keys.isEmpty()) {
        if (QAction *other = CommandWithShortcut(keys, action)) {
            const QString question = QStringLiteral("Selected shortcut [%1] is assigned to \"%2\". Would you like to "
                                                    "overwrite it ?")
                                         .arg(ShortcutText(keys), CommandCaption(other));
            if (!AskYesNo(question, QStringLiteral("Confirmation")))
                return;
            // The other command is cleared first, so no two commands share the key. The whole tree
            // is refilled because the other command may be listed in this category.
            other->setShortcut(QKeySequence());
            action->setShortcut(keys);
            FillCommands();
            CommandChanged();
            return;
        }
    }
    // With no conflict, only the current row's text needs updating.
    action->setShortcut(keys);
    if (QTreeWidgetItem *item = ShortCutList->currentItem())
        item->setText(1, ShortcutText(keys));
    CommandChanged();
}

void TKeyMappingsPage::DoClearShortCut()
{
    QAction *action = SelectedCommand();
    if (!action)
        return;
    SetModified();
    action->setShortcut(QKeySequence());
    // The row is rebuilt and stays selected through the name remembered in FillCommands.
    FillCommands();
    CommandChanged();
}

TResult<void> TKeyMappingsPage::StorePage()
{
    if (m_mainForm)
        return m_mainForm->SaveKeymap();
    return {};
}

void TKeyMappingsPage::RevertPage()
{
    // An unmodified page neither reapplies the snapshot nor rereads the file.
    if (!m_mainForm || !IsModified())
        return;
    // First what was in force when the page opened (a command missing from the file keeps that),
    // then what the file holds.
    m_mainForm->ApplyKeymapEntries(m_loadedKeymap);
    m_mainForm->LoadKeymap();
}
