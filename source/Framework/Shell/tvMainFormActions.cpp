// The command table made into actions, menus, tool bar and pop-up menus, and the rules that
// enable commands from the state of the documents.
#include "tvCustomMainForm.h"

#include "Documents/tvEditorForm.h"
#include "Host/tvActionTable.h"
#include "tvMdiTabControl.h"
#include "settings/TShortcutCodes.h"
#include "Host/TServices.h"
#include "settings/tvConfiguration.h"
#include "tvStatusPanels.h"
#include "gui/CommandIcons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Removes accelerator marks: a doubled && stands for a literal ampersand, so it is parked as \x01
// while single & go, then restored; "Save && &Close" becomes "Save & Close".
QString stripAccelerator(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The lookup key for Menu(): the caption without accelerators or spaces, so a title "File &Format"
// is found as "FileFormat".
QString menuObjectName(const QString &title) { return stripAccelerator(title).remove(QLatin1Char(' ')); }

// A menu entry that shows a command under another caption and follows its state.
QAction *proxyAction(QAction *target, const QString &caption, QObject *parent)
{
    auto *proxy = new QAction(caption, parent);
    proxy->setIcon(target->icon());
    proxy->setEnabled(target->isEnabled());
    proxy->setVisible(target->isVisible());
    proxy->setShortcut(target->shortcut());
    // Triggering the proxy triggers the command itself, so a checkable command toggles and its
    // wired handler runs once.
    QObject::connect(proxy, &QAction::triggered, target, &QAction::trigger);
    // Enabled, visible and shortcut follow the command on every change; caption and check state do
    // not.
    QObject::connect(target, &QAction::changed, proxy, [proxy, target] {
        proxy->setEnabled(target->isEnabled());
        proxy->setVisible(target->isVisible());
        proxy->setShortcut(target->shortcut());
    });
    // The key is shown beside the caption but only fires while the menu has focus, so the window
    // never holds the same key twice, which Qt would treat as ambiguous and fire neither.
    proxy->setShortcutContext(Qt::WidgetShortcut); // the command itself owns the key
    return proxy;
}

} // namespace

// One QAction per table row, owned by the window: m_actions serves lookup by name, m_actionOrder
// keeps table order for Actions, Shortcuts and the keymap.
void TCustomMainForm::CreateActions()
{
    for (const TActionInfo &info : ActionTable()) {
        auto *action = new QAction(QString::fromUtf8(info.Caption), this);
        const QString name = QLatin1String(info.Name);
        action->setObjectName(name);
        action->setProperty("category", QString::fromUtf8(info.Category));
        action->setProperty("rule", info.Rule);
        action->setProperty("imageIndex", info.ImageIndex);
        action->setData(info.Tag);
        action->setCheckable(info.Checkable);
        action->setToolTip(info.Hint ? QString::fromUtf8(info.Hint) : stripAccelerator(action->text()));
        // Table shortcuts are in portable text form, read independently of the user's locale.
        if (info.Shortcut)
            action->setShortcut(QKeySequence::fromString(QLatin1String(info.Shortcut), QKeySequence::PortableText));
        if (info.IconName) {
            // SP_CustomBase marks a row with no standard-style fallback; CommandIcon then gets an
            // empty icon.
            const QIcon fallback = info.Fallback != QStyle::SP_CustomBase ? style()->standardIcon(info.Fallback) : QIcon();
            action->setIcon(CommandIcon(QLatin1String(info.IconName), fallback));
        }
        // Absent commands are hidden; every command not marked wired starts disabled, and
        // SetActionEnabled keeps it so, so only commands that can have a handler are ever usable.
        if (info.Availability == TActionAvailability::aaAbsent)
            action->setVisible(false);
        if (info.Availability != TActionAvailability::aaWired)
            action->setEnabled(false);
        addAction(action); // keys work while the menu bar is hidden (preview, full screen)
        m_actions.insert(name, action);
        m_actionOrder << action;
    }
    // Requires acCredits in the table; its caption takes the product name current at this point.
    Action(QStringLiteral("acCredits"))->setText(QStringLiteral("&About %1...").arg(m_productName));
}

// Must follow CreateActions: every menu and tool bar entry is looked up by action name.
void TCustomMainForm::CreateMenus()
{
    // Fills `menu` from entries; returns a map of sub-menus by object name.
    auto fill = [this](QMenu *menu, std::span<const char *const> entries) {
        QList<QMenu *> stack{menu};
        for (const char *raw : entries) {
            const QString entry = QString::fromUtf8(raw);
            QMenu *current = stack.last();
            if (entry == QLatin1String("-")) {
                current->addSeparator();
            } else if (entry.startsWith(QLatin1Char('>'))) {
                QMenu *sub = current->addMenu(entry.mid(1));
                sub->setObjectName(menuObjectName(entry.mid(1)));
                m_menus.insert(sub->objectName(), sub);
                stack << sub;
            } else if (entry == QLatin1String("<")) {
                // Each "<" closes the innermost open sub-menu, so the entries must pair with ">".
                stack.removeLast();
            } else if (entry == QLatin1String("@Reopen")) {
                // Created once, so several "@Reopen" entries across the tables share one menu and
                // one aboutToShow connection.
                if (!m_recentMenu) {
                    m_recentMenu = new QMenu(QStringLiteral("Reopen"), this);
                    m_recentMenu->setObjectName(QStringLiteral("Reopen"));
                    m_menus.insert(m_recentMenu->objectName(), m_recentMenu);
                    connect(m_recentMenu, &QMenu::aboutToShow, this, &TCustomMainForm::FillRecentFilesMenu);
                }
                current->addMenu(m_recentMenu);
            } else if (entry == QLatin1String("@WindowList")) {
                // The open documents follow the fixed entries; rebuilt each time the menu opens.
                connect(current, &QMenu::aboutToShow, this, [this, current] { FillWindowListMenu(current); });
            } else {
                // Without a bar indexOf gives -1 and left(-1) returns the whole string, so plain
                // names work too.
                const qsizetype bar = entry.indexOf(QLatin1Char('|'));
                QAction *action = Action(entry.left(bar));
                Q_ASSERT(action);
                if (bar < 0)
                    current->addAction(action);
                else
                    current->addAction(proxyAction(action, entry.mid(bar + 1), current));
            }
        }
    };

    for (const TMenuLayout &info : MainMenuTable()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(info.Title));
        menu->setObjectName(menuObjectName(menu->title()));
        m_menus.insert(menu->objectName(), menu);
        fill(menu, info.Entries);
    }
    // Before the File menu shows, the format and encoding checks are set from the active document;
    // requires a File menu in the table.
    connect(Menu(QStringLiteral("File")), &QMenu::aboutToShow, this, &TCustomMainForm::RefreshFormatChecks);
    // The menu bar stays inside the window on every platform, rather than a global one.
    menuBar()->setNativeMenuBar(false);

    m_toolBar = addToolBar(QStringLiteral("Standard"));
    m_toolBar->setObjectName(QStringLiteral("StandardToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const char *raw : ToolBarTable()) {
        const QString entry = QString::fromUtf8(raw);
        if (entry == QLatin1String("-")) {
            m_toolBar->addSeparator();
            continue;
        }
        m_toolBar->addAction(Action(entry));
    }
    // The Open button drops down the recent files.
    if (auto *open = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(Action(QStringLiteral("acOpenFile"))))) {
        open->setMenu(m_recentMenu);
        open->setPopupMode(QToolButton::MenuButtonPopup);
    }

    // The tab strip gets its own tool bar row below the standard one; it starts hidden and follows
    // the tab control's visibilityChanged.
    addToolBarBreak();
    m_tabBarHolder = addToolBar(QStringLiteral("Documents"));
    m_tabBarHolder->setObjectName(QStringLiteral("DocumentTabs"));
    m_tabBarHolder->setMovable(false);
    m_tabBarHolder->setFixedHeight(26);
    m_tabBarHolder->addWidget(m_tabControl);
    m_tabBarHolder->setVisible(false);
    connect(m_tabControl, &TMdiTabControl::visibilityChanged, m_tabBarHolder, [this](bool visible) {
        if (!m_previewMode) // preview mode brings the panel back itself when it ends
            m_tabBarHolder->setVisible(visible);
    });

    // The pop-up menus use the same entry syntax; the tab menu becomes the tab strip's context
    // menu.
    m_editorMenu = new QMenu(this);
    m_editorMenu->setObjectName(QStringLiteral("EditorMenu"));
    fill(m_editorMenu, EditorMenuTable());
    m_tabMenu = new QMenu(this);
    m_tabMenu->setObjectName(QStringLiteral("TabMenu"));
    fill(m_tabMenu, TabMenuTable());
    m_tabControl->SetContextMenu(m_tabMenu);

    // Requires sub-menus whose titles give the names FileFormat and FileEncoding; both also
    // refresh their checks before showing.
    m_statusPanels->SetFormatMenu(Menu(QStringLiteral("FileFormat")));
    m_statusPanels->SetEncodingMenu(Menu(QStringLiteral("FileEncoding")));
    for (const char *name : {"FileFormat", "FileEncoding"})
        connect(Menu(QLatin1String(name)), &QMenu::aboutToShow, this, &TCustomMainForm::RefreshFormatChecks);
}

// Unknown names give null.
QAction *TCustomMainForm::Action(const QString &name) const { return m_actions.value(name); }
QList<QAction *> TCustomMainForm::Actions() const { return m_actionOrder; }
QMenu *TCustomMainForm::Menu(const QString &objectName) const { return m_menus.value(objectName); }

// Only commands marked wired take a handler: debug builds assert, release builds ignore the call.
// The handler lives in a lambda with the window as context, so it goes with the window; wiring a
// name twice connects two handlers and both run, while m_wired holds the name once.
void TCustomMainForm::Wire(const char *name, std::function<void()> handler)
{
    const TActionInfo *info = FindActionInfo(name);
    Q_ASSERT_X(info && info->Availability == TActionAvailability::aaWired, "Wire", name);
    if (!info || info->Availability != TActionAvailability::aaWired)
        return;
    QAction *action = Action(QLatin1String(name));
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    m_wired.insert(QLatin1String(name));
}

void TCustomMainForm::SetActionEnabled(const QString &name, bool enabled)
{
    // Looked up per call; a command that is not wired stays disabled whatever is asked, so
    // document state never enables it.
    const TActionInfo *info = FindActionInfo(name.toLatin1().constData());
    if (QAction *action = Action(name))
        action->setEnabled(enabled && info && info->Availability == TActionAvailability::aaWired);
}

// Enables the selection, paste, undo, redo, save and reload commands from one document's state,
// then shows its status texts; null does nothing. Save and Reload are enabled only while the
// document is modified.
void TCustomMainForm::RefreshDocumentState(TEditorForm *document)
{
    if (!document)
        return;
    const bool selection = document->HasSelection();
    for (const char *name : {"acCopy", "acCopyAppend", "acCut", "acCutAppend", "acIndent", "acOutdent"})
        SetActionEnabled(QLatin1String(name), selection);
    // Paste follows what the clipboard holds right now; mimeData may be null, hence the check.
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    SetActionEnabled(QStringLiteral("acPaste"), clip && clip->hasText());
    SetActionEnabled(QStringLiteral("acUndo"), document->CanUndo());
    SetActionEnabled(QStringLiteral("acRedo"), document->CanRedo());
    SetActionEnabled(QStringLiteral("acSave"), document->IsModified());
    SetActionEnabled(QStringLiteral("acReload"), document->IsModified());
    m_statusPanels->SetTexts(document->StatusTexts());
}

void TCustomMainForm::RefreshFormatChecks()
{
    TEditorForm *document = ActiveDocument();
    if (!document)
        return;
    // Line format codes 0, 1, 2 check Windows, Unix, Mac; encoding codes 0, 1, 2, 3 check UTF-8,
    // UTF-16LE, UTF-16BE, ANSI.
    const int format = document->LineFormat();
    Action(QStringLiteral("acFormatWin"))->setChecked(format == 0);
    Action(QStringLiteral("acFormatUnix"))->setChecked(format == 1);
    Action(QStringLiteral("acFormatMac"))->setChecked(format == 2);
    const int encoding = document->Encoding();
    Action(QStringLiteral("acEncodeUtf8"))->setChecked(encoding == 0);
    Action(QStringLiteral("acEncodeUtf16le"))->setChecked(encoding == 1);
    Action(QStringLiteral("acEncodeUtf16be"))->setChecked(encoding == 2);
    Action(QStringLiteral("acEncodeAnsi"))->setChecked(encoding == 3);
    QAction *bom = Action(QStringLiteral("acEncodeWithBOM"));
    // The BOM option is disabled for ANSI (code 3) only; its check mark still shows the document's
    // flag.
    SetActionEnabled(bom->objectName(), encoding != 3);
    bom->setChecked(document->WithBom());
}

QList<QPair<QString, QKeySequence>> TCustomMainForm::Shortcuts() const
{
    QList<QPair<QString, QKeySequence>> shortcuts;
    for (QAction *action : m_actionOrder)
        shortcuts.append({action->objectName(), action->shortcut()});
    return shortcuts;
}

void TCustomMainForm::ApplyShortcuts(const QList<QPair<QString, QKeySequence>> &shortcuts)
{
    // Names not in the table are skipped; afterwards each document window's system menu is pruned
    // again, since a newly assigned key may clash there.
    for (const auto &[name, keys] : shortcuts)
        if (QAction *action = Action(name))
            action->setShortcut(keys);
    for (QMdiSubWindow *window : m_mdiArea->subWindowList())
        ReleaseCommandKeys(window);
}

void TCustomMainForm::ReleaseCommandKeys(QMdiSubWindow *window)
{
    // A document window's system menu binds keys of its own (Close: Ctrl+F4 and Ctrl+W) in the
    // same window; a key bound twice there does nothing at all, so the commands keep theirs.
    QMenu *menu = window ? window->systemMenu() : nullptr;
    if (!menu)
        return;
    // Every key of every command, secondary shortcuts included, is collected first; each system
    // menu item then keeps only keys no command uses.
    QSet<QKeySequence> commandKeys;
    for (QAction *action : m_actionOrder)
        for (const QKeySequence &keys : action->shortcuts())
            commandKeys.insert(keys);
    for (QAction *item : menu->actions()) {
        QList<QKeySequence> kept;
        for (const QKeySequence &keys : item->shortcuts())
            if (!commandKeys.contains(keys))
                kept << keys;
        // Shortcuts are reassigned only when an item actually lost one.
        if (kept.size() != item->shortcuts().size())
            item->setShortcuts(kept);
    }
}

// Rebuilt from the configuration on every opening; clear() deletes the entries the menu created
// last time. Each entry captures its own path by value.
void TCustomMainForm::FillRecentFilesMenu()
{
    m_recentMenu->clear();
    for (const QString &file : m_services.Configuration().RecentFiles()) {
        QAction *entry = m_recentMenu->addAction(file);
        connect(entry, &QAction::triggered, this, [this, file] { OpenRecentFile(file); });
    }
}

// Only the first key combination of each command's shortcut is stored; a command without a key
// stores 0, and later chords of a multi-chord sequence are lost.
QList<TKeymapEntry> TCustomMainForm::KeymapEntries() const
{
    QList<TKeymapEntry> entries;
    for (QAction *action : m_actionOrder) {
        const QKeySequence keys = action->shortcut();
        entries.append({action->objectName(), keys.isEmpty() ? 0 : KeyCombinationToShortcut(keys[0])});
    }
    return entries;
}

void TCustomMainForm::ApplyKeymapEntries(const QList<TKeymapEntry> &entries)
{
    for (const TKeymapEntry &entry : entries)
        if (QAction *action = Action(entry.Action)) {
            // A code that converts to Key_unknown clears the command's shortcut instead of setting
            // an unusable key.
            const QKeyCombination keys = ShortcutToKeyCombination(entry.Shortcut);
            action->setShortcut(keys.key() == Qt::Key_unknown ? QKeySequence() : QKeySequence(keys));
        }
    // As in ApplyShortcuts, the document windows' system menus give up keys the commands now use.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList())
        ReleaseCommandKeys(window);
}

void TCustomMainForm::LoadKeymap()
{
    // Gathered first, so the list handed to the configuration holds every command; whatever it
    // holds afterwards is applied.
    QList<TKeymapEntry> entries = KeymapEntries(); // the current shortcuts are the defaults
    m_services.Configuration().LoadKeymap(entries);
    ApplyKeymapEntries(entries);
}

TResult<void> TCustomMainForm::SaveKeymap()
{
    return m_services.Configuration().SaveKeymap(KeymapEntries());
}

// Runs on each aboutToShow: last opening's entries are found by the windowListEntry property and
// deleted, the fixed entries stay, and one checkable entry per document is appended in window
// order with the active one checked.
void TCustomMainForm::FillWindowListMenu(QMenu *menu)
{
    for (QAction *old : menu->actions())
        if (old->property("windowListEntry").toBool())
            delete old;
    const QList<TEditorForm *> documents = Documents();
    for (int i = 0; i < documents.size(); ++i) {
        TEditorForm *document = documents.at(i);
        // Numbers start at 1 as accelerators: the second document, captioned a.pl, shows as "&2
        // a.pl", so key 2 picks it.
        QAction *entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(document->Caption()));
        entry->setProperty("windowListEntry", true);
        entry->setCheckable(true);
        entry->setChecked(document == ActiveDocument());
        connect(entry, &QAction::triggered, this, [this, document] { ActivateDocument(document); });
    }
}
