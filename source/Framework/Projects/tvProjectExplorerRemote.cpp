// The project explorer's remote view: the FTP explorer's browser and commands on the project's
// account, starting in the project's remote folder.
#include "tvProjectExplorerForm.h"

#include "Remote/tvFtpBrowserFrame.h"
#include "Remote/tvFtpExplorerForm.h"
#include "ftp/TRemoteSession.h"
#include "ftp/TFtpAccountManager.h"
#include "projects/tvProjectManager.h"
#include "run/tvActiveProject.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

void TProjectExplorerForm::createRemotePage()
{
    RemotePage = new QWidget(PageControl1);
    RemotePage->setObjectName(QStringLiteral("RemotePage"));
    PageControl1->addWidget(RemotePage);

    RemoteExplorer = new TFtpExplorerForm(m_remoteFiles, RemotePage);
    // A name of its own: the FTP Explorer window is found by its name.
    RemoteExplorer->setObjectName(QStringLiteral("ProjectRemoteExplorer"));
    RemoteExplorer->setMinimumSize(0, 0);
    // The account comes from the project and the listing has no filter, count or size total.
    RemoteExplorer->ToolBar->hide();
    RemoteExplorer->StatusBar->hide();
    RemoteExplorer->FilterEdit->clear();
    FtpBrowser = RemoteExplorer->FtpBrowser;

    RemoteBar = new QToolBar(RemotePage);
    RemoteBar->setObjectName(QStringLiteral("RemoteBar"));
    RemoteBar->setIconSize(QSize(16, 16));
    RemoteBar->addActions({RemoteExplorer->acChangeParentDir, RemoteExplorer->acMKD, RemoteExplorer->acRename,
                           RemoteExplorer->acDelete, RemoteExplorer->acCHMOD});
    RemoteBar->addSeparator();
    RemoteBar->addActions({RemoteExplorer->acViewReport, RemoteExplorer->acViewList});

    auto *layout = new QVBoxLayout(RemotePage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RemoteBar);
    layout->addWidget(RemoteExplorer, 1);

    connect(FtpBrowser->FtpClient, &TRemoteSession::ConnectedChanged, this, &TProjectExplorerForm::DoUpdateUI);
    // Every login of the remote view - the connect command's and a reconnect asked for by a
    // remote command - ends in the project's remote folder.
    connect(RemoteExplorer, &TFtpExplorerForm::CommandEnded, this, [this](const QString &command, bool ok) {
        if (command == QLatin1String("connect") && ok)
            FTPClientAfterClientLogin();
    });
    DoUpdateUI();
}

void TProjectExplorerForm::SetRemoteDocumentOpener(TRemoteDocumentOpener opener)
{
    RemoteExplorer->SetDocumentOpener(std::move(opener));
}

bool TProjectExplorerForm::HasProjectAccount() const
{
    // An account deleted since the project chose it counts as none.
    const QUuid account = GetProjectAccount();
    return !account.isNull() && GetFtpAccountManager().AccountExists(account);
}

bool TProjectExplorerForm::IsConnected() const { return RemoteExplorer->IsConnected(); }

QString TProjectExplorerForm::CurrentDir() const
{
    const QString dir = RemoteExplorer->CurrentDir();
    return dir.isEmpty() ? QStringLiteral("/") : dir;
}

void TProjectExplorerForm::acFtpConnectExecute()
{
    if (IsConnected()) {
        // Stops the keep-alive, sends QUIT and clears the list and the log.
        RemoteExplorer->ExecConnectFTP();
        cmViewPort->setCurrentIndex(0);
        return;
    }
    const QUuid account = GetProjectAccount();
    if (!HasProjectAccount()) {
        acProjectOptionsExecute(); // so that the user can choose an account
        return;
    }
    RemoteExplorer->SelectAccount(account);
    cmViewPort->setCurrentIndex(1);
    RemoteExplorer->ExecConnectFTP();
}

void TProjectExplorerForm::FTPClientAfterClientLogin()
{
    TProjectManager &store = GetProjectManager();
    store.SelectProject(ProjectGuid());
    const QString remotePath = store.ReadRemotePath();
    TRemoteSession *client = FtpBrowser->FtpClient;
    FtpBrowser->Then(client->Cwd(remotePath), [this, client](bool ok) {
        if (!ok)
            FtpBrowser->LogException(client->ErrorString());
        RemoteExplorer->ListDirectory();
    });
}

void TProjectExplorerForm::DoUpdateUI()
{
    const bool connected = IsConnected();
    acFtpConnect->setIcon(style()->standardIcon(connected ? QStyle::SP_DialogNoButton : QStyle::SP_DialogYesButton));
    acFtpConnect->setProperty("imageIndex", connected ? 1 : 0);
    RemoteExplorer->UpdateUserInterface();
}
