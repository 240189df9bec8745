/*
 * Builds the find dialog and moves the search state between it and the configuration. Load sets
 * the check boxes, the direction and the search history from the stored options. findClicked,
 * reached through the Find button or Enter in the search box, turns the boxes back into options,
 * stores them with the regex flag and the history, calls StoreExtra for subclasses, then accepts.
 * The insert menu appends regular-expression fragments from a fixed table and switches regex mode
 * on. Grid row 0 holds the search row, leaving later rows to subclasses.
 */
#include "Search/tvSearchForm.h"

#include "Widgets/tvDialogForm.h"
#include "settings/tvConfiguration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An empty caption marks a separator before the next entry.
const QList<QPair<QString, QString>> cSearchInserts = {
    {QStringLiteral(". Any Single Character"), QStringLiteral(".")},
    {QStringLiteral("* 0 or More Matches"), QStringLiteral("*")},
    {QStringLiteral("+ 1 or More Matches"), QStringLiteral("+")},
    {QString(), QString()},
    {QStringLiteral("^ Beginning of Line"), QStringLiteral("^")},
    {QStringLiteral("$ End of Line"), QStringLiteral("$")},
    {QString(), QString()},
    {QStringLiteral("[ ] Character in Range"), QStringLiteral("[]")},
    {QStringLiteral("[^ ] Character Not in Range"), QStringLiteral("[^]")},
    {QStringLiteral("| Or"), QStringLiteral("|")},
    {QStringLiteral("\\ Escape Special Character"), QStringLiteral("\\")},
    {QStringLiteral("( ) Subexpression"), QStringLiteral("()")},
    {QStringLiteral("{ } Tag Expression"), QStringLiteral("{}")},
    {QString(), QString()},
    {QStringLiteral("\\w Alphanumeric Character"), QStringLiteral("\\w")},
    {QStringLiteral("\\W Nonalphanumeric Character"), QStringLiteral("\\W")},
    {QStringLiteral("\\d Numeric Character"), QStringLiteral("\\d")},
    {QStringLiteral("\\D Non-numeric Character"), QStringLiteral("\\D")},
    {QString(), QString()},
    {QStringLiteral("Find URL"),
     QStringLiteral("(http|https|ftp|news):\\/\\/[\\w]+(\\.[\\w]+)+([\\w\\-\\.,@?^=%&:/~\\+#]*[\\w\\-\\@?^=%&/~\\+#])?")},
    {QStringLiteral("Find Tag"), QStringLiteral("<[^>]+>")},
    {QStringLiteral("Find Opening Tag"), QStringLiteral("<[^/][^>]+>")},
    {QStringLiteral("Find Closing Tag"), QStringLiteral("</[^>]+>")},
    {QString(), QString()},
    {QStringLiteral("Find String in \" \""), QStringLiteral("\"((\\\")|[^\"])*\"")},
    {QStringLiteral("Find String in ( )"), QStringLiteral("\\(((\\\\\")|[^\"])+\\)")},
    {QStringLiteral("Find String in { }"), QStringLiteral("{((\\\\\")|[^\"])+}")},
    {QStringLiteral("Find String in [ ]"), QStringLiteral("\\[((\\\\\")|[^\"])+\\]")},
};

} // namespace

const QList<QPair<QString, QString>> &TSearchForm::SearchInserts() { return cSearchInserts; }

// The public constructor uses the "Find Text" caption; the protected one lets the replace form set
// its own.
TSearchForm::TSearchForm(TConfiguration &config, QWidget *parent)
    : TSearchForm(config, QStringLiteral("Find Text"), parent)
{
}

TSearchForm::TSearchForm(TConfiguration &config, const QString &caption, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_config(config)
{
    setWindowTitle(caption);
    ApplyFormLook(this);
    // build runs inside the base constructor, so a subclass adds its widgets to Grid() only after
    // the whole find layout exists.
    build();
}

void TSearchForm::build()
{
    auto *outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    outer->addLayout(m_grid);

    auto *label = new QLabel(QStringLiteral("&Search for:"), this);
    m_searchText = new QComboBox(this);
    m_searchText->setEditable(true);
    // NoInsert keeps typed texts out of the list; the drop-down shows only the configuration's
    // history.
    m_searchText->setInsertPolicy(QComboBox::NoInsert);
    m_searchText->setMinimumWidth(260);
    label->setBuddy(m_searchText);
    m_insert = new QToolButton(this);
    m_insert->setArrowType(Qt::RightArrow);
    m_insert->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_insert);
    // Entries with an empty caption become separators; every other entry becomes an action that
    // appends its text.
    for (const auto &[caption, text] : cSearchInserts) {
        if (caption.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        const QString insert = text;
        menu->addAction(caption, this, [this, insert] { AppendInsert(m_searchText, insert); });
    }
    m_insert->setMenu(menu);
    m_grid->addWidget(label, 0, 0);
    m_grid->addWidget(m_searchText, 0, 1);
    m_grid->addWidget(m_insert, 0, 2);

    auto *row = new QHBoxLayout;
    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    auto *optionsLayout = new QVBoxLayout(options);
    m_case = new QCheckBox(QStringLiteral("C&ase sensitivity"), options);
    m_wholeWords = new QCheckBox(QStringLiteral("&Whole words only"), options);
    m_fromCaret = new QCheckBox(QStringLiteral("&Search from caret"), options);
    m_selectedOnly = new QCheckBox(QStringLiteral("&Selected text only"), options);
    m_regex = new QCheckBox(QStringLiteral("&Regular Expressions"), options);
    for (QCheckBox *box : {m_case, m_wholeWords, m_fromCaret, m_selectedOnly, m_regex})
        optionsLayout->addWidget(box);
    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto *directionLayout = new QVBoxLayout(direction);
    m_up = new QRadioButton(QStringLiteral("&Up"), direction);
    m_down = new QRadioButton(QStringLiteral("&Down"), direction);
    // Down is only the starting state; Load sets the direction from the stored options.
    m_down->setChecked(true);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    directionLayout->addStretch();
    row->addWidget(options);
    row->addWidget(direction);
    outer->addLayout(row);

    auto *buttons = new QDialogButtonBox(this);
    m_find = buttons->addButton(QStringLiteral("Find"), QDialogButtonBox::AcceptRole);
    m_find->setDefault(true);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    QPushButton *help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    outer->addWidget(buttons);
    // "Find" validates before closing, so it is not wired to accept().
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    connect(m_find, &QPushButton::clicked, this, &TSearchForm::findClicked);
    // An editable combo box keeps Enter from the dialog's default button: run Find from it.
    connect(m_searchText->lineEdit(), &QLineEdit::returnPressed, this, &TSearchForm::findClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TSearchForm::helpRequested);
}

// Appends at the end of the current text, not at the cursor, and turns regex mode on so the
// fragment is read as an expression.
void TSearchForm::AppendInsert(QComboBox *box, const QString &text)
{
    m_regex->setChecked(true);
    box->setEditText(box->currentText() + text);
    box->setFocus();
}

void TSearchForm::Load(const QString &selectedTextOrWord)
{
    const TEditorSearchOptions options = m_config.SearchOptions;
    m_case->setChecked(options.contains(ssoMatchCase));
    m_wholeWords->setChecked(options.contains(ssoWholeWord));
    m_selectedOnly->setChecked(options.contains(ssoSelectedOnly));
    // "Search from caret" is the inverse of ssoEntireScope: checked means no entire-scope search.
    m_fromCaret->setChecked(!options.contains(ssoEntireScope));
    m_regex->setChecked(m_config.UseRegularExpressions);
    (options.contains(ssoBackwards) ? m_up : m_down)->setChecked(true);
    // The selection goes into the history before the list is filled, so it also appears in the
    // drop-down.
    if (!selectedTextOrWord.isEmpty())
        m_config.AddFindHistory(selectedTextOrWord);
    m_searchText->clear();
    m_searchText->addItems(m_config.FindHistory());
    // addItems on an empty box makes the first history entry current, so the edit text is set
    // afterwards.
    m_searchText->setEditText(selectedTextOrWord);
    // The text is selected, so typing replaces it at once.
    m_searchText->lineEdit()->selectAll();
}

void TSearchForm::findClicked()
{
    if (result() == QDialog::Accepted)
        return; // Enter reached both the box and the default button: Find runs once
    const QString text = m_searchText->currentText();
    // An empty search text only beeps; the dialog stays open.
    if (text.isEmpty()) {
        QApplication::beep();
        return;
    }
    // The options are built anew, so only these five flags are stored; any other flag held before,
    // such as ssoReplace, is dropped.
    TEditorSearchOptions options;
    options.set(ssoMatchCase, m_case->isChecked());
    options.set(ssoWholeWord, m_wholeWords->isChecked());
    options.set(ssoSelectedOnly, m_selectedOnly->isChecked());
    options.set(ssoEntireScope, !m_fromCaret->isChecked());
    options.set(ssoBackwards, m_up->isChecked());
    m_config.SearchOptions = options;
    m_config.UseRegularExpressions = m_regex->isChecked();
    m_config.AddFindHistory(text);
    // StoreExtra runs before accept(), so a subclass's values are stored by the time the dialog's
    // result is read.
    StoreExtra();
    accept();
}
