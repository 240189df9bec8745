/*
 * Builds and runs the Find in Files dialog: a pattern combo with history, four Where radio
 * buttons, three option check boxes, directory and filter boxes, and Find and Close buttons. The
 * constructor creates every widget first and then fills them from the configuration, preselecting
 * the directories choice. whereClicked enables only the boxes the chosen scope uses. Criteria
 * copies the boxes into a TFindInFilesCriteria whenever it is asked. done writes the history,
 * folder and filter back once before the dialog closes.
 */
#include "FindInFiles/tvExFindForm.h"

#include "Widgets/IPrompter.h"
#include "Widgets/tvDialogForm.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>


namespace {
// Each caption's index becomes its button's id in the group. WhereButton and whereClicked compare
// those ids with TFindWhere values, so this order has to follow that enum.
const char *const cWhereCaptions[] = {"Current File Only", "All Opened Files", "Search in Active Project",
                                      "Search in Directories"};
} // namespace

TExFindForm::TExFindForm(TConfiguration &config, const QString &selectedTextOrWord, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_config(config)
{
    setObjectName(QStringLiteral("ExFindForm"));
    setWindowTitle(QStringLiteral("Find in Files"));
    ApplyFormLook(this);
    // Must run before the lines below, which fill widgets that build creates.
    build();

    // The history fills the drop-down, and the edit text is then replaced, so the box starts with
    // the selection while the older patterns stay one click away.
    m_pattern->addItems(m_config.FindHistory());
    m_pattern->setEditText(selectedTextOrWord.isEmpty() ? QString() : selectedTextOrWord);
    m_path->setText(m_config.Read(Settings::FindPath));
    m_extensions->setText(m_config.Read(Settings::FindFilter));
    WhereButton(fwDirectories)->setChecked(true);
    // Checking a button in code does not emit idClicked, so the enabled states are set by a direct
    // call. With Directories chosen, the path, browse and filter controls all start enabled.
    whereClicked();
    m_pattern->setFocus();
    // Selecting all lets the first keystroke replace the proposed text.
    m_pattern->lineEdit()->selectAll();
}

void TExFindForm::build()
{
    resize(cClientWidth, cClientHeight);
    auto *outer = new QVBoxLayout(this);

    auto *findRow = new QHBoxLayout;
    auto *findLabel = new QLabel(QStringLiteral("Find"), this);
    m_pattern = new QComboBox(this);
    m_pattern->setObjectName(QStringLiteral("cmPattern"));
    m_pattern->setEditable(true);
    // Enter does not add typed text to the list; the history is kept by the configuration when the
    // dialog closes.
    m_pattern->setInsertPolicy(QComboBox::NoInsert);
    m_pattern->lineEdit()->setMaxLength(TSearcher::MaxPatternLength);
    m_pattern->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    findLabel->setBuddy(m_pattern);
    findRow->addWidget(findLabel);
    findRow->addWidget(m_pattern, 1);
    outer->addLayout(findRow);

    m_where = new QGroupBox(QStringLiteral("Where"), this);
    m_where->setObjectName(QStringLiteral("rgWhere"));
    auto *whereGrid = new QGridLayout(m_where);
    m_whereButtons = new QButtonGroup(this);
    // Row is i % 2 and column is i / 2: ids 0 and 1 go down the first column, ids 2 and 3 down the
    // second.
    for (int i = 0; i < 4; ++i) {
        auto *button = new QRadioButton(QLatin1String(cWhereCaptions[i]), m_where);
        m_whereButtons->addButton(button, i);
        // Two columns, filled top to bottom.
        whereGrid->addWidget(button, i % 2, i / 2);
    }
    // The id is ignored because whereClicked reads checkedId itself.
    connect(m_whereButtons, &QButtonGroup::idClicked, this, [this](int) { whereClicked(); });
    outer->addWidget(m_where);

    auto *options = new QGroupBox(QStringLiteral("Options"), this);
    auto *optionsLayout = new QVBoxLayout(options);
    m_case = new QCheckBox(QStringLiteral("Case Sensitive"), options);
    m_case->setObjectName(QStringLiteral("ckbxNoCase"));
    m_wholeWords = new QCheckBox(QStringLiteral("Whole Words Only"), options);
    m_wholeWords->setObjectName(QStringLiteral("ckbxWholeWords"));
    m_subDirs = new QCheckBox(QStringLiteral("Recurse in Subdirectories"), options);
    m_subDirs->setObjectName(QStringLiteral("ckbxSubDirs"));
    optionsLayout->addWidget(m_case);
    optionsLayout->addWidget(m_wholeWords);
    optionsLayout->addWidget(m_subDirs);
    outer->addWidget(options);

    auto *grid = new QGridLayout;
    auto *pathLabel = new QLabel(QStringLiteral("Directory"), this);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("cmPath"));
    m_browse = new QToolButton(this);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Browse for a folder"));
    connect(m_browse, &QToolButton::clicked, this, &TExFindForm::browse);
    pathLabel->setBuddy(m_path);
    grid->addWidget(pathLabel, 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    auto *filterLabel = new QLabel(QStringLiteral("Document(s)"), this);
    m_extensions = new QLineEdit(this);
    m_extensions->setObjectName(QStringLiteral("cmExtensions"));
    filterLabel->setBuddy(m_extensions);
    grid->addWidget(filterLabel, 1, 0);
    // The filter edit spans two columns so it reaches under the browse button and lines up with
    // the path row.
    grid->addWidget(m_extensions, 1, 1, 1, 2);
    outer->addLayout(grid);
    outer->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_find = new QPushButton(QStringLiteral("&Find"), this);
    // As the default button, Find accepts the dialog when Enter is pressed in the boxes; Close
    // never takes over as default, even with focus.
    m_find->setDefault(true);
    m_find->setAutoDefault(true);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setAutoDefault(false);
    // Both buttons end in the overridden done, so the settings are saved whichever one is used.
    connect(m_find, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well
    buttons->addWidget(m_find);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);
}

QRadioButton *TExFindForm::WhereButton(TFindWhere where) const
{
    // qobject_cast yields null when the id has no button in the group.
    return qobject_cast<QRadioButton *>(m_whereButtons->button(int(where)));
}

void TExFindForm::whereClicked()
{
    // checkedId is -1 when no button is checked, and then all three controls are disabled.
    const int where = m_whereButtons->checkedId();
    m_path->setEnabled(where == fwDirectories);
    m_browse->setEnabled(where == fwDirectories);
    // The filter applies only to scopes that walk folders. For Current File Only or All Opened
    // Files, all three controls are disabled.
    m_extensions->setEnabled(where == fwActiveProject || where == fwDirectories);
}

void TExFindForm::browse()
{
    const QString folder = Prompter().ChooseFolder(this, QStringLiteral("Directory"), m_path->text());
    // An empty answer from the folder chooser leaves the box as it was.
    if (!folder.isEmpty())
        m_path->setText(folder);
}

TFindInFilesCriteria TExFindForm::Criteria() const
{
    TFindInFilesCriteria criteria;
    criteria.Pattern = m_pattern->currentText();
    criteria.CaseSensitive = m_case->isChecked();
    criteria.WholeWords = m_wholeWords->isChecked();
    criteria.Recurse = m_subDirs->isChecked();
    // qMax turns the -1 of "nothing checked" into 0, the first TFindWhere value.
    criteria.Where = TFindWhere(qMax(0, m_whereButtons->checkedId()));
    criteria.Directory = m_path->text();
    criteria.Filter = m_extensions->text();
    return criteria;
}

bool TExFindForm::HasCriteria() const
{
    // The Directory box is required for every choice, even where it is not used.
    return result() == QDialog::Accepted && !m_pattern->currentText().isEmpty() && !m_path->text().isEmpty();
}

void TExFindForm::done(int result)
{
    // Whichever button closed the dialog: the text joins the history, the boxes are remembered.
    if (!m_closed) {
        m_closed = true;
        const QString text = m_pattern->currentText();
        // An empty pattern is not added to the history, but the folder and filter are still
        // written.
        if (!text.isEmpty())
            m_config.AddFindHistory(text);
        m_config.Write(Settings::FindPath, m_path->text());
        m_config.Write(Settings::FindFilter, m_extensions->text());
    }
    // The base class records the result that HasCriteria later checks, and ends the dialog.
    QDialog::done(result);
}
