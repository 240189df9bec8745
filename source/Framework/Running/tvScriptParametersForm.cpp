/*
 * Edits a TScriptParameters value: interpreter switches, script arguments, start folder, request
 * method and a grid of name/value parameters. SetParameters copies a value into the widgets, and
 * Parameters builds a fresh value from whatever they hold now. The switch menu appends switches to
 * the text field, and the folder buttons go through the prompter. The grid keeps parameter names
 * unique: each name cell stores its last accepted name under cNameRole, and OnCellChanged restores
 * it when an edit repeats another row's name. The m_filling flag is shared by the methods that
 * write cells, so OnCellChanged ignores changes the code makes itself.
 */
#include "tvScriptParametersForm.h"
#include "Widgets/IPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Set when rows are filled or added and after each accepted name edit.
constexpr int cNameRole = Qt::UserRole + 1; // the name a cell held before an edit
}

TScriptParametersForm::TScriptParametersForm(QWidget *parent)
    : TDialogForm(parent)
    , m_switches(new QLineEdit)
    , m_arguments(new QLineEdit)
    , m_startDirectory(new QLineEdit)
    , m_requestType(new QComboBox)
    , m_grid(new QTableWidget(0, 2))
    , m_switchMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("ScriptParametersForm"));
    setWindowTitle(QStringLiteral("Script Parameters"));
    setFixedSize(cClientWidth, cClientHeight);

    auto *tabs = new QTabWidget;
    // General
    auto *general = new QWidget;
    auto *form = new QFormLayout(general);
    m_switches->setObjectName(QStringLiteral("edInterpreterArguments"));
    auto *switchButton = new QToolButton;
    switchButton->setObjectName(QStringLiteral("btSwitches"));
    switchButton->setPopupMode(QToolButton::InstantPopup);
    switchButton->setArrowType(Qt::DownArrow);
    switchButton->setMenu(m_switchMenu);
    // The chosen folder is appended directly rather than through AddSwitch, so the same directory
    // can be added twice.
    m_switchMenu->addAction(QStringLiteral("Include Directory (-I<DIR>)"), this, &TScriptParametersForm::AddIncludeDirectory);
    const QList<QPair<QString, QString>> switches{{QStringLiteral("Enable many useful warning (-w)"), QStringLiteral("-w")},
                                                  {QStringLiteral("Enable all warnings (-W)"), QStringLiteral("-W")},
                                                  {QStringLiteral("Enable Taint checking (-T)"), QStringLiteral("-T")},
                                                  {QStringLiteral("Disable all warnings (-X)"), QStringLiteral("-X")}};
    // Each action captures its own copy of the switch text, so every entry adds only its own
    // switch.
    for (const auto &[caption, switchText] : switches)
        m_switchMenu->addAction(caption, this, [this, s = switchText] { AddSwitch(s); });
    m_switchMenu->addSeparator();
    // When no handler has been given, this entry does nothing.
    m_switchMenu->addAction(QStringLiteral("List other arguments"), this, [this] {
        if (m_listArguments)
            m_listArguments();
    });
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(m_switches);
    switchRow->addWidget(switchButton);
    form->addRow(QStringLiteral("Interpreter Arguments"), switchRow);
    m_arguments->setObjectName(QStringLiteral("edScriptArguments"));
    form->addRow(QStringLiteral("Script Arguments"), m_arguments);
    m_startDirectory->setObjectName(QStringLiteral("edStartDirectory"));
    auto *browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    // An empty answer from the prompt leaves the field as it was.
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString folder = chooseFolder(QStringLiteral("Start in Directory"));
        if (!folder.isEmpty())
            m_startDirectory->setText(folder);
    });
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_startDirectory);
    folderRow->addWidget(browse);
    form->addRow(QStringLiteral("Start in Directory"), folderRow);
    tabs->addTab(general, QStringLiteral("General"));

    // Query
    auto *query = new QWidget;
    auto *queryLayout = new QVBoxLayout(query);
    auto *bar = new QToolBar;
    bar->addWidget(new QLabel(QStringLiteral("Request Type ")));
    m_requestType->setObjectName(QStringLiteral("cbRequestType"));
    // Index 0 is GET and index 1 is POST; SetParameters and Parameters treat the index as
    // RequestMethod.
    m_requestType->addItems({QStringLiteral("GET"), QStringLiteral("POST")});
    bar->addWidget(m_requestType);
    QStyle *style = QApplication::style();
    bar->addAction(style->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Add Parameter"), this,
                   &TScriptParametersForm::AddParameter);
    bar->addAction(style->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Delete Parameter"), this,
                   &TScriptParametersForm::DeleteParameter);
    bar->addAction(style->standardIcon(QStyle::SP_DialogResetButton), QStringLiteral("Clear All Parameters"), this,
                   &TScriptParametersForm::ClearParameters);
    m_grid->setObjectName(QStringLiteral("ParameterGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    m_grid->setColumnWidth(0, 150);
    m_grid->setColumnWidth(1, 306);
    m_grid->verticalHeader()->hide();
    connect(m_grid, &QTableWidget::itemChanged, this, &TScriptParametersForm::OnCellChanged);
    queryLayout->addWidget(bar);
    queryLayout->addWidget(m_grid);
    tabs->addTab(query, QStringLiteral("Query"));

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btApply"));
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

void TScriptParametersForm::SetParameters(const TScriptParameters &parameters)
{
    m_switches->setText(parameters.Switches);
    m_arguments->setText(parameters.ScriptArguments);
    m_startDirectory->setText(parameters.StartDirectory);
    // Any method other than 1 shows GET, so for example 2 comes back from Parameters as 0.
    m_requestType->setCurrentIndex(parameters.RequestMethod == 1 ? 1 : 0);
    // Raised so that the rows inserted and named here are not checked for duplicates as they are
    // written.
    m_filling = true;
    m_grid->setRowCount(0);
    for (const QString &line : parameters.Parameters) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        // Splits at the first '=': "a=b=c" gives name "a" and value "b=c"; "flag" gives name
        // "flag" and an empty value.
        const QString name = line.section(QLatin1Char('='), 0, 0);
        auto *nameItem = new QTableWidgetItem(name);
        nameItem->setData(cNameRole, name);
        m_grid->setItem(row, 0, nameItem);
        m_grid->setItem(row, 1, new QTableWidgetItem(line.contains(QLatin1Char('=')) ? line.section(QLatin1Char('='), 1) : QString()));
    }
    m_filling = false;
}

TScriptParameters TScriptParametersForm::Parameters() const
{
    TScriptParameters result;
    result.Switches = m_switches->text();
    result.ScriptArguments = m_arguments->text();
    result.StartDirectory = m_startDirectory->text();
    result.RequestMethod = m_requestType->currentIndex();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QTableWidgetItem *name = m_grid->item(row, 0);
        const QTableWidgetItem *value = m_grid->item(row, 1);
        // Every row yields one line, even a blank one: a row added but never edited comes out as
        // "=". A missing cell counts as empty.
        result.Parameters << (name ? name->text() : QString()) + QLatin1Char('=') + (value ? value->text() : QString());
    }
    return result;
}

void TScriptParametersForm::AddSwitch(const QString &switchText)
{
    // A plain, case-sensitive substring test: with "-w -T " already present, adding "-T" does
    // nothing, but "-W" is still added. Each switch is followed by a space.
    if (!m_switches->text().contains(switchText))
        m_switches->setText(m_switches->text() + switchText + QLatin1Char(' '));
}

QString TScriptParametersForm::chooseFolder(const QString &title)
{
    return Prompter().ChooseFolder(this, title, QString());
}

void TScriptParametersForm::AddIncludeDirectory()
{
    const QString folder = chooseFolder(QStringLiteral("Include Directory"));
    if (!folder.isEmpty())
        m_switches->setText(m_switches->text() + QStringLiteral("-I \"%1\" ").arg(folder));
}

void TScriptParametersForm::AddParameter()
{
    // The stored name of a new row is empty, so if its first edit repeats another row's name, the
    // cell goes back to blank.
    m_filling = true;
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    auto *nameItem = new QTableWidgetItem;
    nameItem->setData(cNameRole, QString());
    m_grid->setItem(row, 0, nameItem);
    m_grid->setItem(row, 1, new QTableWidgetItem);
    // Selecting the new row makes it the one DeleteParameter removes.
    m_grid->setCurrentCell(row, 0);
    m_filling = false;
}

void TScriptParametersForm::DeleteParameter()
{
    // currentRow is -1 when nothing is selected; then nothing is removed.
    const int row = m_grid->currentRow();
    if (row >= 0 && row < m_grid->rowCount())
        m_grid->removeRow(row);
}

void TScriptParametersForm::ClearParameters() { m_grid->setRowCount(0); }

void TScriptParametersForm::OnCellChanged(QTableWidgetItem *item)
{
    // Only name cells are checked, and changes made while m_filling is set are skipped.
    if (m_filling || item->column() != 0)
        return;
    // A name may occur once: an edit that repeats another row's name is taken back.
    const QString name = item->text();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QTableWidgetItem *other = m_grid->item(row, 0);
        // Empty names never count as duplicates, so several rows may be blank at once.
        if (other && other != item && !name.isEmpty() && other->text() == name) {
            // Restoring the text emits itemChanged again; the flag keeps that call from running
            // the check a second time. With rows "a" and "b", renaming "b" to "a" puts "b" back.
            m_filling = true;
            item->setText(item->data(cNameRole).toString());
            m_filling = false;
            return;
        }
    }
    m_filling = true;
    // Setting the role also emits itemChanged, which is why the flag is raised around it.
    item->setData(cNameRole, name);
    m_filling = false;
}
