/*
 * Builds the project explorer: a toolbar with Refresh, FTP connect, Project Manager and Project
 * Options, and a combo that switches a stacked widget between the local and the remote page. The
 * local page holds a read-only root path, a folder tree and a file filter. The state lives in the
 * active project; ShowProject and LocalPathChange change it, and showLocalPath then copies its
 * path and document root into the widgets. The form last constructed is kept in a guarded static
 * pointer, and ShowActiveProject goes through it while it exists and through the active project
 * alone otherwise.
 */
#include "tvProjectExplorerForm.h"

#include "tvProjectCommands.h"
#include "Remote/tvFtpExplorerForm.h"
#include "Editing/tvEditorModule.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvFileFilterBox.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvShellFolderView.h"
#include "Widgets/tvWheelGuard.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString cLocalPathCaption = QStringLiteral("Select the document root for internal HTTP server");

// A QPointer, so it turns null once the form is destroyed, and ProjectExplorer then returns null.
QPointer<TProjectExplorerForm> &currentExplorer()
{
    static QPointer<TProjectExplorerForm> explorer;
    return explorer;
}

// The action is owned by the widget and added to it, so its shortcut works within that widget even
// apart from the toolbar.
QAction *makeAction(QWidget *owner, const char *name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *action = new QAction(owner->style()->standardIcon(icon), caption, owner);
    action->setObjectName(QLatin1String(name));
    owner->addAction(action);
    return action;
}
} // namespace

TProjectExplorerForm::TProjectExplorerForm(TDocumentOpener openDocument, TRemoteFileService &remoteFiles,
                                           QWidget *parent)
    : QWidget(parent)
    , m_openDocument(std::move(openDocument))
    , m_remoteFiles(remoteFiles)
{
    setObjectName(QStringLiteral("ProjectExplorerForm"));
    setWindowTitle(QStringLiteral("Project Explorer"));

    acRefresh = makeAction(this, "acRefresh", QStringLiteral("&Refresh"), QStyle::SP_BrowserReload);
    acProjectManager = makeAction(this, "acProjectManager", QStringLiteral("Project Manager"), QStyle::SP_DirHomeIcon);
    acProjectOptions =
        makeAction(this, "acProjectOptions", QStringLiteral("Project Options..."), QStyle::SP_FileDialogDetailedView);
    connect(acRefresh, &QAction::triggered, this, &TProjectExplorerForm::acRefreshExecute);
    connect(acProjectManager, &QAction::triggered, this, &TProjectExplorerForm::acProjectManagerExecute);
    connect(acProjectOptions, &QAction::triggered, this, &TProjectExplorerForm::acProjectOptionsExecute);
    acFtpConnect = makeAction(this, "acFtpConnect", QStringLiteral("Connect to FTP"), QStyle::SP_DialogYesButton);
    connect(acFtpConnect, &QAction::triggered, this, &TProjectExplorerForm::acFtpConnectExecute);

    TopBar = new QToolBar(this);
    TopBar->setObjectName(QStringLiteral("TopBar"));
    TopBar->setIconSize(QSize(16, 16));
    TopBar->addAction(acRefresh);
    TopBar->addAction(acFtpConnect);
    TopBar->addSeparator();
    TopBar->addAction(acProjectManager);
    TopBar->addAction(acProjectOptions);
    TopBar->addSeparator();
    cmViewPort = new QComboBox(this);
    cmViewPort->setObjectName(QStringLiteral("cmViewPort"));
    cmViewPort->addItem(QStringLiteral("Local View"));
    cmViewPort->addItem(QStringLiteral("Remote View"));
    TopBar->addWidget(cmViewPort);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    LocalPage = new QWidget(PageControl1);
    LocalPage->setObjectName(QStringLiteral("LocalPage"));
    // The local page is page 0, matching "Local View" at combo index 0.
    PageControl1->addWidget(LocalPage);
    createRemotePage();

    LocalPath = new QLineEdit(LocalPage);
    LocalPath->setObjectName(QStringLiteral("LocalPath"));
    LocalPath->setReadOnly(true); // chosen with the folder dialog only
    btLocalPath = new QToolButton(LocalPage);
    btLocalPath->setObjectName(QStringLiteral("btLocalPath"));
    btLocalPath->setText(QStringLiteral("..."));
    btLocalPath->setToolTip(cLocalPathCaption);
    connect(btLocalPath, &QToolButton::clicked, this, &TProjectExplorerForm::ChooseLocalPath);

    LocalView = new TShellFolderView(svmTree, LocalPage);
    LocalView->setObjectName(QStringLiteral("LocalView"));
    // Activated files go to the opener given at construction; without one they are ignored.
    connect(LocalView, &TShellFolderView::fileOpenRequested, this, [this](const QString &path) {
        if (m_openDocument)
            m_openDocument(path);
    });

    FilterEdit = new TFileFilterBox(LocalPage);
    // The filter follows the editor module's file filters as they change, and the tree takes the
    // box's mask on each edit.
    FilterEdit->SetFilter(GetEditorModule().FileFilter());
    connect(&GetEditorModule(), &TEditorModule::FileFiltersChanged, FilterEdit, &TFileFilterBox::SetFilter);
    connect(FilterEdit, &TFileFilterBox::maskTextChanged, this, &TProjectExplorerForm::FilterEditChange);
    // The mask is applied once here, because maskTextChanged only reports later edits.
    LocalView->SetMaskText(FilterEdit->MaskText());

    auto *pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathRow->addWidget(LocalPath);
    pathRow->addWidget(btLocalPath);
    auto *localLayout = new QVBoxLayout(LocalPage);
    localLayout->setContentsMargins(0, 0, 0, 0);
    localLayout->setSpacing(2);
    localLayout->addLayout(pathRow);
    localLayout->addWidget(LocalView, 1);
    localLayout->addWidget(FilterEdit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TopBar);
    layout->addWidget(PageControl1, 1);

    connect(cmViewPort, &QComboBox::currentIndexChanged, this, &TProjectExplorerForm::cmViewPortChange);

    // While the local page shows, the wheel only scrolls the tree, and only when it has the focus.
    auto *wheel = new TWheelGuard(this, [this] { return PageControl1->currentWidget() == LocalPage; });
    wheel->Guard(LocalPage);
    wheel->AddView(LocalView);

    // Registered as the current explorer, which ShowActiveProject uses from now on.
    currentExplorer() = this;
    // Shows the configured project at start-up. If that fails, an error box appears, but the form
    // is still built.
    ShowProject(GetConfiguration().Project);
}

TProjectExplorerForm::~TProjectExplorerForm() = default;

bool TProjectExplorerForm::ShowProject(const QUuid &guid)
{
    // The path fields and projectShown are updated even when showing fails, so the widgets always
    // match the active project's state. The error box comes last.
    const TResult<void> shown = GetActiveProject().ShowProject(guid);
    showLocalPath();
    emit projectShown(guid);
    if (!shown)
        ShowError(shown.error());
    return shown.ok();
}

QString TProjectExplorerForm::GetDocumentRoot() const { return GetActiveProject().GetDocumentRoot(); }

QUuid TProjectExplorerForm::GetProjectAccount() const { return GetActiveProject().GetProjectAccount(); }

QUuid TProjectExplorerForm::ProjectGuid() const { return GetActiveProject().ProjectGuid(); }

void TProjectExplorerForm::showLocalPath()
{
    const TActiveProject &active = GetActiveProject();
    LocalPath->setText(active.LocalPath());
    // A root that is gone falls back to the default root, as the server does.
    LocalPath->setPlaceholderText(active.GetDocumentRoot());
    // The tree is rooted at the effective document root rather than the stored path, matching the
    // placeholder that shows when the path is empty.
    LocalView->SetRootFolder(active.GetDocumentRoot());
}

void TProjectExplorerForm::LocalPathChange(const QString &folder)
{
    GetActiveProject().SetLocalPath(folder);
    showLocalPath();
}

void TProjectExplorerForm::ChooseLocalPath()
{
    const QString start = GetDocumentRoot();
    // Starts at the current root. A cancel, which gives an empty string, or a path that is not a
    // folder leaves the project unchanged.
    const QString folder = Prompter().ChooseFolder(this, cLocalPathCaption, start);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    LocalPathChange(folder);
}

void TProjectExplorerForm::cmViewPortChange(int index)
{
    // Index 1 is the remote view, which is brought up to date before it is shown. An index outside
    // the stack, such as -1 from an emptied combo, leaves the page as it is.
    if (index == 1)
        DoUpdateUI();
    if (index >= 0 && index < PageControl1->count())
        PageControl1->setCurrentIndex(index);
}

void TProjectExplorerForm::FilterEditChange() { LocalView->SetMaskText(FilterEdit->MaskText()); }

void TProjectExplorerForm::acRefreshExecute()
{
    // Acts on the page in view: the local tree is rebuilt, while the remote side needs an account,
    // so without one the options dialog opens instead.
    if (PageControl1->currentWidget() == LocalPage)
        LocalView->Rebuild();
    else if (!HasProjectAccount())
        acProjectOptionsExecute(); // so that the user can choose an account
    else
        RemoteExplorer->ExecRefresh();
}

void TProjectExplorerForm::acProjectManagerExecute() { ExecOpenProject(); }

void TProjectExplorerForm::acProjectOptionsExecute() { ExecProjectOptions(); }

TProjectExplorerForm *ProjectExplorer() { return currentExplorer(); }

bool ShowActiveProject(const QUuid &guid)
{
    // Without an explorer, the project is still made active and errors still show, but no widget
    // is updated.
    if (TProjectExplorerForm *explorer = ProjectExplorer())
        return explorer->ShowProject(guid);
    const TResult<void> shown = GetActiveProject().ShowProject(guid);
    if (!shown)
        ShowError(shown.error());
    return shown.ok();
}
