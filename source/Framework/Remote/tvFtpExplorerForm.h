#pragma once

#include "ftp/TFtpTypes.h"

#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTemporaryDir;
class QToolBar;
class QTreeWidgetItem;
class TEditorForm;
class TFtpBrowserFrame;
class TProgressForm;
class TRemoteFileService;

// The FTP explorer: an account box, the browser frame and, in the open and save modes, a bottom
// panel with the file name and the action button. One instance lives for the whole run (in its
// dock) and keeps its connection while hidden; the open and save commands show it modally.
//
// Every server command is queued on the frame's client and the window goes on at once; the
// steps of a command follow each other from the client's completion signals, and each command
// reports its end through CommandEnded.
class TFtpExplorerForm : public QWidget
{
    Q_OBJECT
public:
    // The progress window of the running transfer (null when none runs).
    TProgressForm *ProgressForm() const;

    enum TMode { fmExplorer = 0, fmOpen = 1, fmSave = 2 };

    // Open and save go through the program's remote-file service, as remote documents do.
    explicit TFtpExplorerForm(TRemoteFileService &remoteFiles, QWidget *parent = nullptr);
    ~TFtpExplorerForm() override;

    // Opens a downloaded copy as the remote document (copy, remote path, account); the copy is
    // deleted when this returns.
    using TDocumentOpener = std::function<void(const QString &localFile, const QString &remotePath, const QUuid &account)>;
    void SetDocumentOpener(TDocumentOpener opener) { m_opener = std::move(opener); }
    // The document "&Save" uploads and then binds to the account and remote path.
    void SetSaveDocument(TEditorForm *document);

    int Mode() const { return m_mode; }
    void SetMode(int mode);
    QUuid Account() const { return m_account; }
    QString CurrentDir() const { return m_currentDir; }
    bool IsConnected() const;
    // True while a command's server steps are still running.
    bool IsBusy() const { return m_busy > 0; }

    void FillAccounts();
    void SelectAccount(const QUuid &guid);
    // Lists the current folder; 'after' runs once the list is shown (also after an error).
    void ListDirectory(std::function<void()> after = {});
    // True when connected. Otherwise asks whether to reconnect; on Yes 'then' runs once the new
    // connection has logged in and listed its folder.
    bool EnsureConnected(std::function<void()> then = {});
    void UpdateUserInterface();

    void ExecSessionManager();
    void ExecConnectFTP();
    void ExecChangeParentDir();
    void ExecOpenRemote();
    void ExecSaveAsRemote();
    void ExecViewList();
    void ExecViewReport();
    void ExecDelete();
    void ExecRename();
    void ExecRefresh();
    void ExecMKD();
    void ExecCHMOD();
    void RemoteViewDblClick(QTreeWidgetItem *item);
    void RemoteViewSelectItem();

    // The delete question for the selected names.
    static QString DeleteQuestion(const QStringList &names);

    QToolBar *ToolBar = nullptr;
    QComboBox *AccountBox = nullptr;
    TFtpBrowserFrame *FtpBrowser = nullptr;
    QWidget *BottomPanel = nullptr;
    QLineEdit *FileNameEdit = nullptr;
    QPushButton *ActionButton = nullptr;
    QLineEdit *FilterEdit = nullptr;
    QPushButton *CloseButton = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *ItemsPanel = nullptr;
    QLabel *SizePanel = nullptr;
    QMenu *PopupMenu = nullptr;

    QAction *acSessionManager = nullptr;
    QAction *acConnectFTP = nullptr;
    QAction *acChangeParentDir = nullptr;
    QAction *acOpenRemote = nullptr;
    QAction *acSaveAsRemote = nullptr;
    QAction *acViewList = nullptr;
    QAction *acViewReport = nullptr;
    QAction *acDelete = nullptr;
    QAction *acRename = nullptr;
    QAction *acRefresh = nullptr;
    QAction *acMKD = nullptr;
    QAction *acCHMOD = nullptr;

signals:
    // A command's server work ended ("list", "open", "save", "delete", "mkd", "chmod", "connect").
    void CommandEnded(const QString &command, bool ok);
    // The hosting dialog should end with this result (open or save done, or "&Close").
    void ModalResult(int result);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *MakeAction(const char *name, const QString &text, const QIcon &icon, void (TFtpExplorerForm::*handler)());
    void CreateControls();
    void AccountBoxChange();
    void ConnectWithSettings(); // ExecConnectFTP's second step, once m_settings holds the password
    void FtpClientAfterClientLogin();
    void ConnectionChanged(bool connected);
    void LogError();
    void ChangeDirectory(const QString &name, std::function<void(bool ok)> done);
    void BeginWork();
    void EndWork(const QString &command, bool ok);
    void ShowProgress(const QString &text, qint64 maximum);
    void CloseProgress();
    // The progress window's Cancel: stops the running transfer; the browsing connection stays.
    void CancelTransfer();

    // Steps of the longer commands.
    void DownloadNext(QStringList names, QList<qint64> sizes, bool anyOpened);
    void UploadChecked(const QString &name, const QByteArray &bytes);
    void UploadDone(const QString &remotePath);
    void DeleteNext(QList<QPair<QString, int>> entries);
    void ChmodNext(int mode, QStringList names);

    QString JoinRemote(const QString &folder, const QString &name) const;

    TRemoteFileService &m_remoteFiles;
    int m_transferId = 0;        // the service's transfer of the running open or save
    QString m_transferWarning;   // what the last save left undone, shown once the list is back
    int m_mode = fmExplorer;
    QUuid m_account;
    TFtpConnectionSettings m_settings;
    QString m_currentDir;
    bool m_connecting = false;
    bool m_transferCancelled = false; // the user stopped the running open or save
    int m_busy = 0;
    std::function<void()> m_afterLogin;
    TDocumentOpener m_opener;
    QPointer<TEditorForm> m_saveDocument;
    QPointer<TProgressForm> m_progress;
    std::unique_ptr<QTemporaryDir> m_downloadDir;
};
