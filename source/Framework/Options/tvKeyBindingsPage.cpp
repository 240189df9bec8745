/*
 * Shows the editor key bindings as a sortable two-column list and lets the user set or clear one
 * key chord for each binding. LoadPage copies the configured bindings, or the defaults when none
 * are configured, into m_bindings. Each row keeps its index into that vector under cBindingRole,
 * so sorting never breaks the link between a row and its binding. Assign, Clear and Reset change
 * only m_bindings and mark the page modified, and StorePage writes the vector to the
 * configuration.
 */
#include "Options/tvKeyBindingsPage.h"

#include "Editing/tvEditorSettingsApply.h"
#include "Widgets/tvMessages.h"
#include "editor/tvEditorConfiguration.h"
#include "settings/TShortcutCodes.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int cBindingRole = Qt::UserRole + 1;

// The editor's own descriptions of its commands, by command number.
const QHash<int, QString> &commandNames()
{
    // Built on first use from the standard command set of a temporary editor.
    static const QHash<int, QString> names = [] {
        QHash<int, QString> map;
        QsciScintilla editor;
        for (const QsciCommand *cmd : editor.standardCommands()->commands())
            map.insert(int(cmd->command()), cmd->description());
        return map;
    }();
    return names;
}

// A zero key means no chord and gives empty text. A key with no matching Qt key shows as "#" and
// its number, so key 300 would show as "#300".
QString chordText(uint16_t key, uint8_t shift)
{
    if (!key)
        return QString();
    const QKeyCombination combination = ShortcutToKeyCombination(TKeystroke::ToShortcut(key, shift));
    if (combination.key() == Qt::Key_unknown)
        return QStringLiteral("#%1").arg(key);
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

} // namespace

TKeyBindingsPage::TKeyBindingsPage(TEditorConfiguration &config, QWidget *parent)
    : TOptionsPage(parent), m_config(config), m_list(new QTreeWidget(this)), m_command(new QLineEdit(this)),
      m_shortCut(new QKeySequenceEdit(this))
{
    setObjectName(QStringLiteral("KeyBindingsPage"));
    auto *layout = new QVBoxLayout(this);
    m_list->setObjectName(QStringLiteral("KeyList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("ShortCut")});
    m_list->setRootIsDecorated(false);
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_list, 1);

    auto *panel = new QGridLayout;
    panel->addWidget(new QLabel(QStringLiteral("Command:"), this), 0, 0);
    m_command->setObjectName(QStringLiteral("CommandEdit"));
    m_command->setReadOnly(true);
    panel->addWidget(m_command, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("ShortCut"), this), 1, 0);
    m_shortCut->setObjectName(QStringLiteral("ShortCut"));
    m_shortCut->setFixedSize(150, 21);
    panel->addWidget(m_shortCut, 1, 1, Qt::AlignLeft);
    layout->addLayout(panel);

    auto *buttons = new QHBoxLayout;
    auto *assign = new QPushButton(QStringLiteral("Assign Keystroke"), this);
    auto *clear = new QPushButton(QStringLiteral("Clear Keystroke"), this);
    auto *reset = new QPushButton(QStringLiteral("Reset All to Defaults"), this);
    buttons->addWidget(assign);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(reset);
    layout->addLayout(buttons);

    // A binding is one key chord: the control would otherwise collect up to four. The latest
    // chord wins, so that pressing another key replaces the one just pressed.
    connect(m_shortCut, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence &sequence) {
        // Pressing Ctrl+A and then Ctrl+B, for example, gives a two-chord sequence, which is cut
        // back to Ctrl+B alone.
        if (sequence.count() > 1)
            m_shortCut->setKeySequence(QKeySequence(sequence[sequence.count() - 1]));
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &TKeyBindingsPage::ShowSelected);
    connect(assign, &QPushButton::clicked, this, &TKeyBindingsPage::AssignKeystroke);
    connect(clear, &QPushButton::clicked, this, &TKeyBindingsPage::ClearKeystroke);
    connect(reset, &QPushButton::clicked, this, &TKeyBindingsPage::ResetToDefaults);
}

QString TKeyBindingsPage::CommandName(int command)
{
    const QString name = commandNames().value(command);
    // A command the editor does not describe shows as "Command" followed by its number.
    return name.isEmpty() ? QStringLiteral("Command %1").arg(command) : name;
}

QString TKeyBindingsPage::KeystrokeText(const TKeystroke &keystroke)
{
    QString text = chordText(keystroke.Key, keystroke.Shift);
    // A second chord is added after a comma, giving text such as "Ctrl+K, Ctrl+C".
    if (keystroke.Key2)
        text += QStringLiteral(", ") + chordText(keystroke.Key2, keystroke.Shift2);
    return text;
}

void TKeyBindingsPage::LoadPage()
{
    // With no stored bindings the defaults are used, and the page starts unmodified either way.
    m_bindings = m_config.Keystrokes().value_or(DefaultKeystrokes());
    FillList();
    SetModified(false);
}

TResult<void> TKeyBindingsPage::StorePage()
{
    // Without edits nothing is written.
    if (!IsModified())
        return {};
    const TResult<void> written = m_config.SetKeystrokes(m_bindings);
    // A failed write is shown in a message box here and is not passed up to the caller.
    if (!written)
        ShowError(QStringLiteral("The key bindings could not be saved.\n%1").arg(written.error()));
    return {}; // reported above
}

void TKeyBindingsPage::FillList()
{
    m_list->clear();
    // Sorting is off while rows are added, so items do not move during the fill; turning it back
    // on sorts the whole list once.
    m_list->setSortingEnabled(false);
    for (int i = 0; i < m_bindings.size(); ++i) {
        auto *item = new QTreeWidgetItem(m_list);
        // The row stores its binding's index, which stays valid however the list is sorted.
        item->setData(0, cBindingRole, i);
        UpdateRow(item);
    }
    m_list->setSortingEnabled(true);
    m_command->clear();
    m_shortCut->clear();
}

void TKeyBindingsPage::UpdateRow(QTreeWidgetItem *item)
{
    const TKeystroke &k = m_bindings.at(item->data(0, cBindingRole).toInt());
    item->setText(0, CommandName(k.Command));
    item->setText(1, KeystrokeText(k));
}

int TKeyBindingsPage::SelectedBinding() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(0, cBindingRole).toInt() : -1;
}

void TKeyBindingsPage::ShowSelected()
{
    const int index = SelectedBinding();
    if (index < 0) {
        m_command->clear();
        m_shortCut->clear();
        return;
    }
    const TKeystroke &k = m_bindings.at(index);
    m_command->setText(CommandName(k.Command));
    // A two-key chord cannot be shown by the one-chord control; its first key is.
    const QKeyCombination combination = ShortcutToKeyCombination(TKeystroke::ToShortcut(k.Key, k.Shift));
    // A zero key, or one with no Qt key, leaves the control empty.
    m_shortCut->setKeySequence(k.Key && combination.key() != Qt::Key_unknown ? QKeySequence(combination)
                                                                             : QKeySequence());
}

void TKeyBindingsPage::AssignKeystroke()
{
    const int index = SelectedBinding();
    if (index < 0)
        return;
    uint16_t key = 0;
    uint8_t shift = 0;
    const QKeySequence sequence = m_shortCut->keySequence();
    if (!sequence.isEmpty()) {
        // Only the first chord is used, and the constructor already limits the control to one.
        const int shortcut = KeyCombinationToShortcut(sequence[0]);
        if (!shortcut)
            return; // a key the bindings file cannot hold
        TKeystroke::FromShortcut(shortcut, key, shift);
    }
    TKeystroke &binding = m_bindings[index];
    // If the chord is the same and there is no second chord, nothing changes and the page is not
    // marked modified.
    if (binding.Key == key && binding.Shift == shift && binding.Key2 == 0)
        return;
    // Only a real key is checked for clashes, so clearing with key 0 always goes through. A clash
    // is another binding with the same single chord; a binding whose first chord matches but which
    // has a second chord is not a clash.
    if (key) {
        for (int i = 0; i < m_bindings.size(); ++i) {
            const TKeystroke &other = m_bindings.at(i);
            if (i != index && other.Key == key && other.Shift == shift && other.Key2 == 0) {
                TKeystroke shown;
                shown.Key = key;
                shown.Shift = shift;
                ShowWarning(QStringLiteral("The shortcut \"%1\" has already been assigned to the command \"%2\" !")
                                .arg(KeystrokeText(shown), CommandName(other.Command)));
                return;
            }
        }
    }
    // Assigning a chord always drops any second chord.
    binding.Key = key;
    binding.Shift = shift;
    binding.Key2 = 0;
    binding.Shift2 = 0;
    UpdateRow(m_list->currentItem());
    SetModified();
}

void TKeyBindingsPage::ClearKeystroke()
{
    // Emptying the control first makes AssignKeystroke store key 0 for the selected binding.
    m_shortCut->clear();
    AssignKeystroke();
}

void TKeyBindingsPage::ResetToDefaults()
{
    // Every row is rebuilt from the defaults, and the page is marked modified so that StorePage
    // writes them.
    m_bindings = DefaultKeystrokes();
    FillList();
    SetModified();
}
