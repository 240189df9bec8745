#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TFileFilterBox;
class TFtpBrowserFrame;
class TFtpExplorerForm;
class TRemoteFileService;
class TShellFolderView;

// "Project Explorer": the window of the active project. Its local view shows the project's document
// root as a tree of folders and files with their details, lets the user choose another root and
// opens files as documents; its remote view browses the project's folder on its FTP account. Which project is active, where its root is and whether the internal server runs
// belong to the active-project service (run/tvActiveProject.h); this window presents that state
// and changes it only through the service.
class TProjectExplorerForm : public QWidget
{
    Q_OBJECT
public:
    using TDocumentOpener = std::function<void(const QString &fileName)>;
    using TRemoteDocumentOpener =
        std::function<void(const QString &localFile, const QString &remotePath, const QUuid &account)>;
    // Shows the project of the last session. The remote view opens and saves through remoteFiles.
    TProjectExplorerForm(TDocumentOpener openDocument, TRemoteFileService &remoteFiles, QWidget *parent = nullptr);
    ~TProjectExplorerForm() override;

    // Makes guid the active project (the internal server follows its kind) and shows its root.
    // False, after an error box, when the internal server could not be started.
    bool ShowProject(const QUuid &guid);
    QString GetDocumentRoot() const;
    QUuid GetProjectAccount() const;
    QUuid ProjectGuid() const;

    // The user chose another root folder; where it is kept depends on the project's kind.
    void LocalPathChange(const QString &folder);
    // Asks for the root folder (folder dialog) and applies the choice.
    void ChooseLocalPath();
    void cmViewPortChange(int index);
    void FilterEditChange();
    void acRefreshExecute();
    void acProjectManagerExecute();
    void acProjectOptionsExecute();

    // Remote view. Connecting uses the project's FTP account (a project without one gets the
    // Project Options dialog instead) and then goes to the project's remote path.
    void acFtpConnectExecute();
    void DoUpdateUI();
    bool IsConnected() const;
    bool HasProjectAccount() const; // one that exists in the account store
    QString CurrentDir() const; // the remote folder listed
    void SetRemoteDocumentOpener(TRemoteDocumentOpener opener);

    QToolBar *TopBar;
    QComboBox *cmViewPort;
    QStackedWidget *PageControl1;
    QWidget *LocalPage;
    QWidget *RemotePage;
    QToolBar *RemoteBar;
    // The FTP explorer's commands (list, folders, rename, delete, permissions, open) working on
    // the project's account; only its browser frame is shown.
    TFtpExplorerForm *RemoteExplorer;
    TFtpBrowserFrame *FtpBrowser;
    QLineEdit *LocalPath;
    QToolButton *btLocalPath;
    TShellFolderView *LocalView;
    TFileFilterBox *FilterEdit;
    QAction *acRefresh;
    QAction *acProjectManager;
    QAction *acProjectOptions;
    QAction *acFtpConnect;

signals:
    void projectShown(const QUuid &guid);

private:
    void showLocalPath();
    void createRemotePage();
    void FTPClientAfterClientLogin();

    TDocumentOpener m_openDocument;
    TRemoteFileService &m_remoteFiles;
};

// The program's project explorer (the newest that still exists); null before there is one.
TProjectExplorerForm *ProjectExplorer();
// Makes guid the active project, through the explorer when there is one so that it shows it.
// False, after an error box, when the internal server could not be started.
bool ShowActiveProject(const QUuid &guid);
