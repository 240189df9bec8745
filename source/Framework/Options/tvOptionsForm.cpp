#include "Options/tvOptionsForm.h"

#include "Documents/tvEditorForm.h"
#include "Editing/tvEditorModule.h"
#include "Editing/tvEditorSettingsApply.h"
#include "Options/tvApplicationOptionPages.h"
#include "Options/tvEditorOptionPages.h"
#include "Host/ICommandHost.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "editor/tvEditorConfiguration.h"
#include "settings/tvConfiguration.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>
#include <memory>

namespace {

constexpr int cPageRole = Qt::UserRole;
constexpr int cNoPage = -1;

// Mode masks by page index: bit n set when the page belongs to mode n. Index 4 holds no page.
constexpr unsigned cModeMasks[cOptionsPageCount] = {
    0b0001, // 0 associations
    0b0001, // 1 automatic corrections
    0b0001, // 2 saving / backup
    0b0001, // 3 code insight
    0,      // 4 none
    0b0001, // 5 editor options
    0b0001, // 6 appearance
    0b0001, // 7 key bindings
    0b0001, // 8 application settings
    0b0011, // 9 print options
    0b0011, // 10 headers / footers
    0b0001, // 11 key mappings
    0b0001, // 12 syntax highlighting
    0b1001, // 13 web browsers
};

// Pages stored only after the user changed something on them; the others on every Apply.
constexpr bool cStoredWhenModified[cOptionsPageCount] = {true,  false, false, false, false, false, false,
                                                         true,  false, false, false, true,  true,  false};

struct TTreeNode
{
    int Page;
    const char *Caption;
    bool TopLevel;
};

// The tree in the order it is built; a child goes under the top-level node added last.
constexpr TTreeNode cTree[] = {
    {8, "Application Settings", true}, {11, "Key Mappings", false},
    {5, "Editor Options", true},       {12, "Syntax Highlighting", false},
    {2, "Saving / Backup", false},     {7, "Key Bindings", false},
    {1, "Automatic Corrections", false}, {6, "Appearance", false},
    {3, "Code Insight", true},         {0, "Integration", true},
    {0, "Associations", false},        {13, "Web Browsers", false},
    {9, "Print Options", true},        {10, "Headers / Footers", false},
};

class TOverrideCursor
{
public:
    TOverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TOverrideCursor() { QApplication::restoreOverrideCursor(); }
    TOverrideCursor(const TOverrideCursor &) = delete;
    TOverrideCursor &operator=(const TOverrideCursor &) = delete;
};

} // namespace

bool TOptionsForm::PageInMode(int index, int mode)
{
    if (index < 0 || index >= cOptionsPageCount || mode < 0 || mode >= 32)
        return false;
    return (cModeMasks[index] >> mode) & 1u;
}

bool TOptionsForm::PageStoredAlways(int index)
{
    return index >= 0 && index < cOptionsPageCount && cModeMasks[index] != 0 && !cStoredWhenModified[index];
}

TOptionsForm::TOptionsForm(int mode, ICommandHost *mainForm, QWidget *parent)
    : TDialogForm(parent)
    , m_mode(mode)
    , m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    resize(700, 480);
    setSizeGripEnabled(true);

    SectionTree = new QTreeWidget;
    SectionTree->setObjectName(QStringLiteral("SectionTree"));
    SectionTree->setHeaderHidden(true);
    SectionTree->setColumnCount(1);
    SectionTree->setRootIsDecorated(true);
    SectionTree->setMinimumWidth(140);

    m_header = new QLabel;
    m_header->setObjectName(QStringLiteral("pnlHeader"));
    QFont bold = m_header->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_header->setFont(bold);
    m_header->setFrameShape(QFrame::StyledPanel);
    m_header->setMargin(6);
    m_header->setAutoFillBackground(true);
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::Window, headerPalette.color(QPalette::Base));
    m_header->setPalette(headerPalette);

    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("PageStack"));
    m_emptyPage = new QWidget;
    m_stack->addWidget(m_emptyPage);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_header);
    rightLayout->addWidget(m_stack, 1);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(SectionTree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    splitter->setSizes({170, 530});

    QDialogButtonBox *buttons = ApplyCancelButtons(this, [this] { DoApply(); }, btnApply, btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    connect(SectionTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { SectionTreeChange(current); });

    CreatePages();
    BuildTree();
    LoadPages();
}

TOptionsForm::~TOptionsForm() = default;

void TOptionsForm::CreatePages()
{
    TOptionsPageContext context;
    context.MainForm = m_mainForm;
    context.Parent = m_stack;
    const int mode = m_mode;
    context.Wanted = [mode](int index) { return PageInMode(index, mode); };
    CreateApplicationOptionPages(m_pages, context);
    CreateEditorOptionPages(m_pages, context);
    for (int i = 0; i < cOptionsPageCount; ++i) {
        TOptionsPage *page = m_pages[size_t(i)];
        if (!page)
            continue;
        if (!PageInMode(i, m_mode)) {
            // A page the mode does not show is neither loaded nor stored.
            page->hide();
            m_pages[size_t(i)] = nullptr;
            continue;
        }
        m_stack->addWidget(page);
    }
}

void TOptionsForm::BuildTree()
{
    // A top-level node whose own page is missing still stands for its children (it then shows the
    // first of them); without page and children it is left out.
    QTreeWidgetItem *lastTop = nullptr;
    const int count = int(std::size(cTree));
    for (int n = 0; n < count; ++n) {
        const TTreeNode &node = cTree[n];
        if (!PageInMode(node.Page, m_mode))
            continue;
        int shown = m_pages[size_t(node.Page)] ? node.Page : cNoPage;
        if (node.TopLevel && shown == cNoPage) {
            for (int c = n + 1; c < count && !cTree[c].TopLevel; ++c)
                if (PageInMode(cTree[c].Page, m_mode) && m_pages[size_t(cTree[c].Page)]) {
                    shown = cTree[c].Page;
                    break;
                }
        }
        if (shown == cNoPage)
            continue;
        auto *item = new QTreeWidgetItem(QStringList{QString::fromLatin1(node.Caption)});
        item->setData(0, cPageRole, shown);
        if (node.TopLevel || !lastTop) {
            SectionTree->addTopLevelItem(item);
            if (node.TopLevel)
                lastTop = item;
        } else {
            lastTop->addChild(item);
        }
    }
    SectionTree->expandAll();
    if (QTreeWidgetItem *first = SectionTree->topLevelItem(0))
        SectionTree->setCurrentItem(first);
    else
        SectionTreeChange(nullptr);
}

void TOptionsForm::LoadPages()
{
    for (int i = 0; i < cOptionsPageCount; ++i) {
        TOptionsPage *page = m_pages[size_t(i)];
        if (!page)
            continue;
        page->LoadPage();
        // Filling the controls may look like editing; only the user's edits count.
        page->SetModified(PageStoredAlways(i));
    }
}

void TOptionsForm::SectionTreeChange(QTreeWidgetItem *current)
{
    if (!current) {
        m_header->clear();
        m_stack->setCurrentWidget(m_emptyPage);
        return;
    }
    m_header->setText(current->text(0));
    TOptionsPage *page = Page(current->data(0, cPageRole).toInt());
    m_stack->setCurrentWidget(page ? static_cast<QWidget *>(page) : m_emptyPage);
}

TOptionsPage *TOptionsForm::Page(int index) const
{
    return index >= 0 && index < cOptionsPageCount ? m_pages[size_t(index)] : nullptr;
}

QString TOptionsForm::HeaderCaption() const { return m_header->text(); }

TOptionsPage *TOptionsForm::CurrentPage() const
{
    QWidget *shown = m_stack->currentWidget();
    return shown == m_emptyPage ? nullptr : static_cast<TOptionsPage *>(shown);
}

void TOptionsForm::DoApply()
{
    QStringList notStored;
    {
        TOverrideCursor hourglass;
        for (int i = 0; i < cOptionsPageCount; ++i) {
            TOptionsPage *page = m_pages[size_t(i)];
            if (page && page->IsModified()) {
                const TResult<void> stored = page->StorePage();
                if (!stored && !notStored.contains(stored.error()))
                    notStored.append(stored.error());
            }
        }
        if (EditorModuleExists())
            GetEditorModule().UpdateFileFilters();
        ApplyEditorSettings();
        // Last, so that what every editor page put into the editor settings reaches the file.
        if (m_mainForm) {
            const TResult<void> stored = m_mainForm->EditorConfiguration().SaveEditorSettings();
            if (!stored && !notStored.contains(stored.error()))
                notStored.append(stored.error());
        }
    }
    m_applied = true;
    // The options are in force either way; what could not be written is lost when the program ends.
    if (!notStored.isEmpty())
        ShowError(QStringLiteral("The options are in force, but some could not be saved:\n%1")
                      .arg(notStored.join(QLatin1Char('\n'))));
    accept();
}

void TOptionsForm::ApplyEditorSettings()
{
    if (!m_mainForm)
        return;
    const TEditorConfiguration &settings = m_mainForm->EditorConfiguration();
    if (EditorModuleExists())
        GetEditorModule().SetHighlighterFont(FontFromInfo(settings.EditorFont()));
    for (TEditorForm *document : m_mainForm->Documents()) {
        document->ApplyEditorSettings();
        ApplyToEditor(settings, document->Editor);
        document->ApplyEditorConfigIndentation();
    }
}

void TOptionsForm::DoCancel()
{
    if (m_applied || m_reverted)
        return;
    m_reverted = true;
    TOverrideCursor hourglass;
    for (TOptionsPage *page : m_pages)
        if (page)
            page->RevertPage();
    // The highlighting page changes colours and masks live; the file still holds the old ones.
    if (EditorModuleExists())
        GetEditorModule().LoadHighlighterSettings();
}

void TOptionsForm::reject()
{
    DoCancel();
    TDialogForm::reject();
}

int TOptionsForm::ShowOptions(int mode, ICommandHost *mainForm)
{
    // Parented to the main window so that it stays above it, released on every path.
    auto form = std::make_unique<TOptionsForm>(mode, mainForm, mainForm ? mainForm->Window() : nullptr);
    const int result = Prompter().RunDialog(*form);
    // However the dialog ended, what was not applied must not stay in force.
    if (result != QDialog::Accepted)
        form->DoCancel();
    return result;
}
