/*
 * Shows two lists, one to choose the highlighter of a single editor and one to choose the SQL
 * dialect shared by all editors. The constructor builds the layout and connects the buttons, then
 * FormCreate fills both lists and preselects the current choices. Each scheme item stores its
 * highlighter kind, which SelectedHighlighter reads back. DoChangeScheme passes both choices to
 * the editor module, runs the caller's callback and accepts the dialog.
 */
#include "Editing/tvSelectSyntaxForm.h"

#include "Editing/tvEditorModule.h"
#include "Editing/tvHighlighters.h"
#include "settings/tvConfiguration.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Item data role under which each scheme item stores its THighlighterKind as an int.
constexpr int cKindRole = Qt::UserRole + 1;
}

TSelectSyntaxForm::TSelectSyntaxForm(QsciScintilla *editor, std::function<void()> applied, QWidget *parent)
    : TDialogForm(parent), m_editor(editor), m_applied(std::move(applied)), m_schemeBox(new QListWidget(this)),
      m_sqlDialectBox(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Syntax Highlighting"));
    m_schemeBox->setObjectName(QStringLiteral("SchemeBox"));
    m_sqlDialectBox->setObjectName(QStringLiteral("SqlDialectBox"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Syntax Scheme:"), this));
    layout->addWidget(m_schemeBox, 1);
    layout->addWidget(new QLabel(QStringLiteral("Select SQL Dialect:"), this));
    m_sqlDialectBox->setUniformItemSizes(true);
    // Integer arithmetic gives 9 * 13 = 117, halved to 58, plus 8, so the list is 66 pixels high.
    m_sqlDialectBox->setFixedHeight(9 * 13 / 2 + 8);
    layout->addWidget(m_sqlDialectBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *apply = new QPushButton(QStringLiteral("Apply"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    apply->setDefault(true);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, &TSelectSyntaxForm::DoChangeScheme);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a scheme applies it at once, the same as Apply.
    connect(m_schemeBox, &QListWidget::itemDoubleClicked, this, &TSelectSyntaxForm::DoChangeScheme);
    FormCreate();
}

void TSelectSyntaxForm::FormCreate()
{
    TEditorModule &module = GetEditorModule();
    const THighlighterKind current = TEditorModule::HighlighterOf(m_editor);
    for (const THighlighterEntry &entry : module.Highlighters().Entries()) {
        QString name;
        if (entry.Kind == THighlighterKind::MultiLanguage) {
            // Underscores in the registered name are shown as plus signs, so A_B is listed as A+B.
            name = QString(entry.Name).replace(QLatin1Char('_'), QLatin1Char('+'));
        } else {
            // The language name as the highlighter reports it.
            std::unique_ptr<QsciLexer> lexer(NewLexer(entry.Kind, 0, nullptr));
            name = QString::fromLatin1(lexer->language());
        }
        auto *item = new QListWidgetItem(name, m_schemeBox);
        item->setData(cKindRole, int(entry.Kind));
        // This preselects the editor's current highlighter; if no entry matches it, no row is
        // current unless it is None.
        if (entry.Kind == current)
            m_schemeBox->setCurrentItem(item);
    }
    // The None entry always comes last, after every registered highlighter.
    auto *none = new QListWidgetItem(QStringLiteral("-- None --"), m_schemeBox);
    none->setData(cKindRole, int(THighlighterKind::None));
    if (current == THighlighterKind::None)
        m_schemeBox->setCurrentItem(none);

    m_sqlDialectBox->addItems(TConfiguration::FillSqlDialects());
    // The rows follow the order of FillSqlDialects, so the module's dialect index serves as the
    // row number.
    m_sqlDialectBox->setCurrentRow(module.SqlDialect());
}

THighlighterKind TSelectSyntaxForm::SelectedHighlighter() const
{
    const QListWidgetItem *item = m_schemeBox->currentItem();
    return item ? THighlighterKind(item->data(cKindRole).toInt()) : THighlighterKind::None;
}

void TSelectSyntaxForm::DoChangeScheme()
{
    TEditorModule &module = GetEditorModule();
    // Because m_editor is a QPointer, an editor destroyed while the dialog was open is skipped.
    if (m_editor)
        module.SetHighlighter(m_editor, SelectedHighlighter());
    // When no dialect is selected the row is -1, and the dialect stays as it was.
    if (m_sqlDialectBox->currentRow() >= 0)
        module.SetSqlDialect(m_sqlDialectBox->currentRow());
    // The callback runs before accept, while the dialog is still open.
    if (m_applied)
        m_applied();
    accept();
}

bool ExecChangeSyntax(QsciScintilla *editor, const std::function<void()> &applied)
{
    if (!editor)
        return false;
    // Only Apply or a double-click accepts the dialog; Cancel or closing the window returns false.
    return ShowModalDialog(std::make_unique<TSelectSyntaxForm>(editor, applied)) == QDialog::Accepted;
}
