/*
 * Edits the editor module's auto-correction object in place through a reference. LoadPage copies
 * its switches and word list into check boxes and a two-column table. StorePage writes them back,
 * saving the switches to the settings file and the list to "autocorrect.dat" in the user folder.
 * The Replace and With edits feed the Add and Replace buttons, and selecting a row copies it into
 * those edits. The table stays sorted by word in TWordItem's order and allows one selected row,
 * which the button actions find by row number.
 */
#include "Options/tvAutoCorrectPage.h"

#include "Editing/tvEditorModule.h"
#include "Widgets/tvMessages.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Rows sort alphabetically by the word; words that differ only in case keep a stable order.
class TWordItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;
    // Compares without case first and uses the exact text only to break ties. For example, "apple"
    // sorts before "Banana", and "Banana" before "banana", because 'B' has a lower code than 'b'.
    bool operator<(const QTableWidgetItem &other) const override
    {
        const int order = text().compare(other.text(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text() < other.text();
    }
};

// True when a Tab, LF or CR appears anywhere in the text.
bool holdsLineOrTab(const QString &text)
{
    return text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

TAutoCorrectPage::TAutoCorrectPage(QWidget *parent)
    : TOptionsPage(parent), m_autoCorrection(GetEditorModule().AutoCorrection()),
      m_enabled(new QCheckBox(QStringLiteral("&Enable Auto Correction"), this)),
      m_mouseDown(new QCheckBox(QStringLiteral("Correct On Mouse Down"), this)),
      m_ignoreCase(new QCheckBox(QStringLiteral("&Ignore Case"), this)),
      m_maintainCase(new QCheckBox(QStringLiteral("Maintain &Case"), this)), m_replace(new QLineEdit(this)),
      m_with(new QLineEdit(this)), m_list(new QTableWidget(0, 2, this))
{
    setObjectName(QStringLiteral("AutoCorrectPage"));
    SetModified(); // stored on every apply
    m_enabled->setObjectName(QStringLiteral("Enabled"));
    m_mouseDown->setObjectName(QStringLiteral("MouseDown"));
    m_ignoreCase->setObjectName(QStringLiteral("IgnoreCase"));
    m_maintainCase->setObjectName(QStringLiteral("MaintainCase"));
    m_replace->setObjectName(QStringLiteral("ReplaceEdit"));
    m_with->setObjectName(QStringLiteral("WithEdit"));
    m_list->setObjectName(QStringLiteral("CorrectionsList"));

    auto *layout = new QVBoxLayout(this);
    auto *options = new QGroupBox(QStringLiteral("Auto Correct Options"), this);
    auto *optionsGrid = new QGridLayout(options);
    optionsGrid->addWidget(m_enabled, 0, 0);
    optionsGrid->addWidget(m_mouseDown, 0, 1);
    optionsGrid->addWidget(m_ignoreCase, 1, 0);
    optionsGrid->addWidget(m_maintainCase, 1, 1);
    layout->addWidget(options);

    auto *edits = new QGridLayout;
    auto *replaceLabel = new QLabel(QStringLiteral("&Replace:"), this);
    auto *withLabel = new QLabel(QStringLiteral("&With:"), this);
    replaceLabel->setBuddy(m_replace);
    withLabel->setBuddy(m_with);
    edits->addWidget(replaceLabel, 0, 0);
    edits->addWidget(withLabel, 0, 1);
    edits->addWidget(m_replace, 1, 0);
    edits->addWidget(m_with, 1, 1);
    layout->addLayout(edits);

    // With both headers hidden the table reads as a plain word list. Rows are selected whole and
    // one at a time. In-place editing is off, so every change goes through the buttons.
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    auto *add = new QPushButton(QStringLiteral("&Add"), this);
    auto *replace = new QPushButton(QStringLiteral("&Replace"), this);
    auto *remove = new QPushButton(QStringLiteral("&Remove"), this);
    buttons->addWidget(add);
    buttons->addWidget(replace);
    buttons->addWidget(remove);
    buttons->addStretch();
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    // Selecting a row copies its word and replacement into the two edits.
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &TAutoCorrectPage::ShowSelected);
    connect(add, &QPushButton::clicked, this, &TAutoCorrectPage::AddCorrection);
    connect(replace, &QPushButton::clicked, this, &TAutoCorrectPage::ReplaceCorrection);
    connect(remove, &QPushButton::clicked, this, &TAutoCorrectPage::RemoveCorrection);
}

void TAutoCorrectPage::LoadPage()
{
    m_enabled->setChecked(m_autoCorrection.Enabled);
    m_mouseDown->setChecked(m_autoCorrection.MouseDown);
    m_ignoreCase->setChecked(m_autoCorrection.IgnoreCase);
    m_maintainCase->setChecked(m_autoCorrection.MaintainCase);
    // The rows are cleared first so that reloading does not duplicate them.
    m_list->setRowCount(0);
    for (const TAutoCorrectEntry &entry : std::as_const(m_autoCorrection.Items))
        InsertRow(entry.Word, entry.Replacement);
    // Sorting once after all rows are inserted applies TWordItem's order to column 0.
    m_list->sortItems(0);
    // No row is selected after a load, so the edits are cleared to match.
    m_list->clearSelection();
    m_replace->clear();
    m_with->clear();
}

TResult<void> TAutoCorrectPage::StorePage()
{
    m_autoCorrection.Enabled = m_enabled->isChecked();
    m_autoCorrection.MouseDown = m_mouseDown->isChecked();
    m_autoCorrection.IgnoreCase = m_ignoreCase->isChecked();
    m_autoCorrection.MaintainCase = m_maintainCase->isChecked();
    // The switches are saved before the list, and their result is what StorePage returns.
    const TResult<void> switchesStored = m_autoCorrection.SaveSettings(GetConfiguration().SettingsFile());

    QVector<TAutoCorrectEntry> items;
    for (int row = 0; row < m_list->rowCount(); ++row)
        items.append({m_list->item(row, 0)->text(), m_list->item(row, 1)->text()});
    m_autoCorrection.Items = items;
    const TResult<void> saved = m_autoCorrection.SaveToFile(UserFolder() + QStringLiteral("autocorrect.dat"));
    // A failed list save is shown to the user but not returned, so only the switches' result
    // reaches the caller.
    if (!saved)
        ShowError(QStringLiteral("The auto-correct word list could not be saved.\n%1").arg(saved.error()));
    return switchesStored;
}

void TAutoCorrectPage::AddCorrection()
{
    const QString word = m_replace->text();
    const QString replacement = m_with->text();
    // A row without a word, or with a Tab or line break, could not be read back from the file.
    if (word.isEmpty() || holdsLineOrTab(word) || holdsLineOrTab(replacement))
        return;
    // The duplicate check follows the Ignore Case box as it is checked now, not the stored switch.
    // With the box checked, adding "Teh" when "teh" exists selects that row instead of adding a
    // new one.
    const Qt::CaseSensitivity cs = m_ignoreCase->isChecked() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        if (m_list->item(row, 0)->text().compare(word, cs) == 0) {
            m_list->selectRow(row);
            return;
        }
    }
    InsertRow(word, replacement);
    // The new row is last until sorting. Holding on to its item lets it be reselected after
    // sortItems moves it.
    QTableWidgetItem *added = m_list->item(m_list->rowCount() - 1, 0);
    m_list->sortItems(0);
    m_list->selectRow(added->row());
    m_replace->setFocus();
}

void TAutoCorrectPage::ReplaceCorrection()
{
    const QList<QTableWidgetItem *> selected = m_list->selectedItems();
    const QString word = m_replace->text();
    const QString replacement = m_with->text();
    // Unlike Add, Replace needs a selected row and a non-empty replacement.
    if (selected.isEmpty() || word.isEmpty() || replacement.isEmpty() || holdsLineOrTab(word)
        || holdsLineOrTab(replacement))
        return;
    // With row selection, the first selected item gives the single selected row.
    const int row = selected.first()->row();
    QTableWidgetItem *wordItem = m_list->item(row, 0);
    m_list->item(row, 1)->setText(replacement);
    wordItem->setText(word);
    m_list->sortItems(0);
    // The word item keeps its identity through sortItems, so its row afterwards is where the
    // edited entry ended up.
    m_list->selectRow(wordItem->row());
}

void TAutoCorrectPage::RemoveCorrection()
{
    const QList<QTableWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // The selection and the edits are cleared so they do not keep showing the removed entry.
    m_list->removeRow(selected.first()->row());
    m_list->clearSelection();
    m_replace->clear();
    m_with->clear();
}

void TAutoCorrectPage::InsertRow(const QString &word, const QString &replacement)
{
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    // Column 0 uses TWordItem so that sortItems(0) applies its order. The replacement column uses
    // the plain item.
    m_list->setItem(row, 0, new TWordItem(word));
    m_list->setItem(row, 1, new QTableWidgetItem(replacement));
}

void TAutoCorrectPage::ShowSelected()
{
    const QList<QTableWidgetItem *> selected = m_list->selectedItems();
    // An empty selection, such as after clearSelection, leaves the edits as they are. The callers
    // that clear the selection clear the edits themselves.
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    m_replace->setText(m_list->item(row, 0)->text());
    m_with->setText(m_list->item(row, 1)->text());
}
