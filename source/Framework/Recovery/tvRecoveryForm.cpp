/*
 * Builds the start-up dialog for journals left by ended runs, with one checkable row per journal,
 * added in the order given and all checked at first. A row's position in the tree is its index in
 * m_journals, because the list is never sorted; Checked, Compare and updateButtons all rely on
 * this. Restore and Discard close the dialog with rcRestore or rcDiscard, and the caller then
 * reads Checked(). Compare calls the handler given to SetCompareHandler and leaves the dialog
 * open. updateButtons runs after every change of the current row or of a check mark, so the
 * buttons follow the list.
 */
#include "Recovery/tvRecoveryForm.h"

#include "Widgets/tvMessages.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TRecoveryForm::TRecoveryForm(const QList<TRecoveryFolder::TLeftJournal> &journals, QWidget *parent)
    : QDialog(parent)
    , m_journals(journals)
    , m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("RecoveryForm"));
    setWindowTitle(QStringLiteral("Recover Unsaved Documents"));
    // Window-modal: the compare window that Compare opens stays usable beside it.
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("The last session did not end normally. These documents had changes "
                                            "that were not saved; their text was kept."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_list->setObjectName(QStringLiteral("JournalList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Document"), QStringLiteral("Kept"), QStringLiteral("Size"),
                             QStringLiteral("File on disk")});
    const QLocale locale;
    // Each item is appended in order, so tree row i shows m_journals[i].
    for (const TRecoveryFolder::TLeftJournal &journal : m_journals) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, journal.Header.DisplayName());
        item->setToolTip(0, journal.Header.DisplayName());
        item->setText(1, locale.toString(journal.Header.Written, QLocale::ShortFormat));
        item->setText(2, SizeText(journal.Size));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, DiskState(journal));
        // Every row starts checked, so Restore takes all journals unless the user unchecks some.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        m_list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Makes the first row current so Compare works without a click. With no journals nothing is
    // current, and Compare stays disabled.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    layout->addWidget(m_list);

    auto *buttons = new QDialogButtonBox(this);
    m_restore = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::AcceptRole);
    m_compare = buttons->addButton(QStringLiteral("&Compare"), QDialogButtonBox::ActionRole);
    m_discard = buttons->addButton(QStringLiteral("&Discard"), QDialogButtonBox::DestructiveRole);
    m_later = buttons->addButton(QStringLiteral("&Later"), QDialogButtonBox::RejectRole);
    m_restore->setToolTip(QStringLiteral("Open the checked documents with the text that was kept"));
    m_compare->setToolTip(QStringLiteral("Compare the kept text of the selected document with the file on disk"));
    m_discard->setToolTip(QStringLiteral("Delete the kept text of the checked documents"));
    m_later->setToolTip(QStringLiteral("Decide at the next start"));
    m_restore->setDefault(true);
    layout->addWidget(buttons);
    // rcRestore (100) is kept apart from QDialog::Accepted, so the caller can tell Restore from
    // Discard by exec's result.
    connect(m_restore, &QPushButton::clicked, this, [this] { done(rcRestore); });
    connect(m_discard, &QPushButton::clicked, this, &TRecoveryForm::Discard);
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_compare, &QPushButton::clicked, this, [this] {
        // The row is -1 when no item is current. The handler may also be unset, so both are
        // checked before indexing m_journals.
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        if (row >= 0 && m_compareHandler)
            m_compareHandler(m_journals[row]);
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &TRecoveryForm::updateButtons);
    // itemChanged also fires when a check mark is toggled. Restore and Discard are re-enabled or
    // disabled from it.
    connect(m_list, &QTreeWidget::itemChanged, this, &TRecoveryForm::updateButtons);
    updateButtons();
    resize(640, 300);
}

void TRecoveryForm::SetCompareHandler(std::function<void(const TRecoveryFolder::TLeftJournal &)> handler)
{
    m_compareHandler = std::move(handler);
    // Whether Compare is enabled depends on a handler being set, so the buttons are updated again
    // here.
    updateButtons();
}

QList<TRecoveryFolder::TLeftJournal> TRecoveryForm::Checked() const
{
    QList<TRecoveryFolder::TLeftJournal> checked;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        if (m_list->topLevelItem(row)->checkState(0) == Qt::Checked)
            checked << m_journals[row];
    return checked;
}

void TRecoveryForm::SetChecked(int row, bool checked)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TRecoveryForm::SetCurrent(int row)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        m_list->setCurrentItem(item);
}

// Untitled and remote journals return before the disk flags are read. For a local file, "missing"
// takes precedence over "changed since".
QString TRecoveryForm::DiskState(const TRecoveryFolder::TLeftJournal &journal)
{
    switch (journal.Header.Kind) {
    case TJournalDocument::jkUntitled: return QStringLiteral("never saved");
    case TJournalDocument::jkRemote: return QStringLiteral("on the server");
    case TJournalDocument::jkLocal: break;
    }
    if (journal.DiskMissing)
        return QStringLiteral("missing");
    return journal.DiskChanged ? QStringLiteral("changed since") : QStringLiteral("unchanged");
}

QString TRecoveryForm::SizeText(qint64 bytes)
{
    // For example, 1536 bytes becomes "1.5 KB": units of 1024, with one decimal.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

void TRecoveryForm::Discard()
{
    // Does nothing when no row is checked. If the user answers No, the dialog stays open with its
    // checks unchanged.
    const int count = int(Checked().size());
    if (count == 0)
        return;
    // For example, three checked rows give "the 3 checked documents".
    const QString what = count == 1 ? QStringLiteral("the checked document") : QStringLiteral("the %1 checked documents").arg(count);
    if (AskYesNo(QStringLiteral("Discard the unsaved changes of %1 ?").arg(what)))
        done(rcDiscard);
}

void TRecoveryForm::updateButtons()
{
    const bool any = !Checked().isEmpty();
    m_restore->setEnabled(any);
    m_discard->setEnabled(any);
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // Compare needs a handler, a current row, and a local journal whose file still exists. That is
    // the only case with a disk file to compare against.
    m_compare->setEnabled(m_compareHandler && row >= 0 && m_journals[row].Header.Kind == TJournalDocument::jkLocal
                          && !m_journals[row].DiskMissing);
}
