/*
 * Builds the File Explorer panel: a toolbar with one checkable action, a vertical splitter with a
 * folder tree above a file list, and a filter box below. The tree's current path sets the list's
 * root folder. Each change of the list's root folder is written to the configuration's LastPath. A
 * file the list asks to open goes to the opener function passed in. The filter box takes its
 * filters from the editor module and passes its mask text on to the list.
 */
#include "tvFileExplorerForm.h"

#include "Editing/tvEditorModule.h"
#include "Widgets/tvFileFilterBox.h"
#include "Widgets/tvShellFolderView.h"
#include "Widgets/tvWheelGuard.h"
#include "settings/tvConfiguration.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TFileExplorerForm::TFileExplorerForm(TDocumentOpener openDocument, QWidget *parent)
    : QWidget(parent)
    , m_openDocument(std::move(openDocument))
{
    setObjectName(QStringLiteral("FileExplorerForm"));
    setWindowTitle(QStringLiteral("File Explorer"));

    acContextMenu = new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                QStringLiteral("Enable / Disable System Context Menu"), this);
    acContextMenu->setObjectName(QStringLiteral("acContextMenu"));
    acContextMenu->setCheckable(true);
    addAction(acContextMenu);
    // The check mark is owned by ExecContextMenu, so the triggered handler only forwards to it.
    connect(acContextMenu, &QAction::triggered, this, [this] {
        // Qt has flipped the check mark already; ExecContextMenu flips it itself, as a direct
        // call must, so the flip is undone first.
        acContextMenu->setChecked(!acContextMenu->isChecked());
        ExecContextMenu();
    });

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->addAction(acContextMenu);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    LocalTreeView = new TShellFolderView(svmFolders, Splitter1);
    LocalTreeView->setObjectName(QStringLiteral("LocalTreeView"));
    LocalTreeView->SetRootFolder(QString()); // the top of the file system
    LocalListView = new TShellFolderView(svmFiles, Splitter1);
    LocalListView->setObjectName(QStringLiteral("LocalListView"));
    Splitter1->addWidget(LocalTreeView);
    Splitter1->addWidget(LocalListView);
    // Index 1 is the file list, so extra height from a resize goes to the list; 200 and 300 are
    // only the starting heights.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 300});

    FilterEdit = new TFileFilterBox(this);
    // The box starts with the module's current filter and follows every later change of it.
    FilterEdit->SetFilter(GetEditorModule().FileFilter());
    connect(&GetEditorModule(), &TEditorModule::FileFiltersChanged, FilterEdit, &TFileFilterBox::SetFilter);
    connect(FilterEdit, &TFileFilterBox::maskTextChanged, this, &TFileExplorerForm::FilterEditChange);
    // The mask-change connection exists only from here on, so the current mask is handed to the
    // list once by hand.
    LocalListView->SetMaskText(FilterEdit->MaskText());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(FilterEdit);

    // The tree chooses the list's folder; the list remembers it as the last folder.
    connect(LocalTreeView, &TShellFolderView::currentPathChanged, this, [this](const QString &path) {
        // Empty paths and paths that are not folders are ignored, so the list keeps the folder it
        // had.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            LocalListView->SetRootFolder(path);
    });
    connect(LocalListView, &TShellFolderView::rootFolderChanged, this, &TFileExplorerForm::StoreLastPath);
    connect(LocalListView, &TShellFolderView::fileOpenRequested, this, [this](const QString &path) {
        // The opener may be an empty std::function, and calling an empty one throws, so it is
        // checked first.
        if (m_openDocument)
            m_openDocument(path);
    });

    auto *wheel = new TWheelGuard(this);
    wheel->Guard(this);
    wheel->AddView(LocalTreeView);
    wheel->AddView(LocalListView);

    // Context menus start switched off in the views; running the command once switches them on
    // and checks the action, so both always agree.
    LocalTreeView->SetContextMenuEnabled(false);
    LocalListView->SetContextMenuEnabled(false);
    acContextMenu->setChecked(false);
    // ShowFolder sets the list first and then selects the same folder in the tree. If the tree
    // reports that as a path change, the handler above sets the list to the folder it already has.
    ShowFolder(StartFolder(GetConfiguration().LastPath));
    // The action and both views are off here, so this first run turns all three on; after
    // construction the menus are enabled and the action checked.
    ExecContextMenu();
}

TFileExplorerForm::~TFileExplorerForm()
{
    // At program exit the settings have been written and destroyed already; the folder went in then.
    if (ConfigurationExists())
        StoreLastPath();
}

// Falls back step by step. An existing lastPath is made absolute, so a relative "src" becomes the
// full path under the current directory. If it is empty or missing, the documents location is used
// when it exists, and the home folder otherwise.
QString TFileExplorerForm::StartFolder(const QString &lastPath)
{
    if (!lastPath.isEmpty() && QFileInfo(lastPath).isDir())
        return QFileInfo(lastPath).absoluteFilePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void TFileExplorerForm::ShowFolder(const QString &folder)
{
    LocalListView->SetRootFolder(folder);
    LocalTreeView->SelectPath(folder);
}

QString TFileExplorerForm::CurrentFolder() const { return LocalListView->RootFolder(); }

void TFileExplorerForm::ExecContextMenu()
{
    // The new state is the inverse of the check mark. Both views take that same value, which keeps
    // them in step with the action.
    const bool on = !acContextMenu->isChecked();
    acContextMenu->setChecked(on);
    LocalTreeView->SetContextMenuEnabled(on);
    LocalListView->SetContextMenuEnabled(on);
}

void TFileExplorerForm::FilterEditChange() { LocalListView->SetMaskText(FilterEdit->MaskText()); }

void TFileExplorerForm::StoreLastPath()
{
    // An empty folder is not stored, so a LastPath saved earlier is not wiped by a list that has
    // no root yet.
    if (!CurrentFolder().isEmpty())
        GetConfiguration().LastPath = CurrentFolder();
}
