/*
 * Shows one remote session as a browsing window, or as an open or save dialog when SetMode selects
 * those modes. Connecting is a chain of steps: ExecConnectFTP loads the stored account settings
 * asynchronously, ConnectWithSettings opens the session, and FtpClientAfterClientLogin changes to
 * the account's start folder and lists it. Every server step is chained through the browser
 * frame's Then. BeginWork and EndWork keep a busy count and report each finished command through
 * CommandEnded. Open and save transfers run in the remote file service and are matched by
 * m_transferId. A progress window is created on demand and can cancel them. EnsureConnected can
 * queue one action in m_afterLogin to run after a reconnect.
 */
#include "tvFtpExplorerForm.h"

#include "Accounts/tvFtpManagerForm.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvProgressForm.h"
#include "ftp/TRemoteSession.h"
#include "ftp/TFtpKeepAlive.h"
#include "ftp/TFtpTransferLog.h"
#include "ftp/TFtpAccountManager.h"
#include "ftp/TRemoteFileService.h"
#include "ftp/tvFtpPaths.h"
#include "settings/tvConfiguration.h"
#include "tvFtpBrowserFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QIcon StandardIcon(QStyle::StandardPixmap pixmap) { return QApplication::style()->standardIcon(pixmap); }

} // namespace

TFtpExplorerForm::TFtpExplorerForm(TRemoteFileService &remoteFiles, QWidget *parent)
    : QWidget(parent)
    , m_remoteFiles(remoteFiles)
{
    setObjectName(QStringLiteral("FtpExplorerForm"));
    setWindowTitle(QStringLiteral("FTP Explorer"));
    setMinimumSize(600, 400);
    // The browser frame and its session are created here, so this must run before the session's
    // signals are connected below.
    CreateControls();

    TRemoteSession *client = FtpBrowser->FtpClient;
    connect(client, &TRemoteSession::ConnectedChanged, this, &TFtpExplorerForm::ConnectionChanged);
    connect(client, &TRemoteSession::TransferProgress, this, [this](qint64 done, qint64) {
        if (m_progress)
            m_progress->progressBar()->setValue(int(qMin<qint64>(done, m_progress->progressBar()->maximum())));
    });
    // The open and save transfers run in the service; their progress, log and warnings show here.
    connect(&m_remoteFiles, &TRemoteFileService::Progress, this, [this](int id, const QString &, qint64 done, qint64) {
        // Only the transfer this form started moves the bar; progress values below zero are
        // ignored.
        if (id == m_transferId && m_progress && done >= 0)
            m_progress->progressBar()->setValue(int(qMin<qint64>(done, m_progress->progressBar()->maximum())));
    });
    connect(&m_remoteFiles, &TRemoteFileService::LogLine, this, [this](const QString &line) {
        // Service log lines are copied into the frame's log only while this form has a transfer
        // running; otherwise they are dropped.
        if (m_transferId)
            FtpBrowser->Log().Append(line);
    });
    connect(&m_remoteFiles, &TRemoteFileService::Warning, this, [this](int id, const QString &text) {
        if (id == m_transferId)
            m_transferWarning = text;
    });
    // A remote document saved into the folder shown here appears in the list (the explorer's own
    // saves list the folder themselves).
    connect(&m_remoteFiles, &TRemoteFileService::Uploaded, this,
            [this](int id, const QUuid &account, const QString &remotePath) {
                // Strips trailing slashes but keeps the root: "/pub//" becomes "/pub", and "/"
                // stays "/".
                const auto folder = [](QString path) {
                    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
                        path.chop(1);
                    return path;
                };
                // Relists only for someone else's upload to the same account and folder, and only
                // while the session is connected, idle and not in the middle of connecting.
                if (id != m_transferId && account == m_account && IsConnected() && !m_connecting && !IsBusy()
                    && folder(RemoteFolderPart(remotePath)) == folder(m_currentDir))
                    ListDirectory();
            });
    SetMode(fmExplorer);
    UpdateUserInterface();
}

TFtpExplorerForm::~TFtpExplorerForm()
{
    CloseProgress();
    // The client goes with the frame; nothing may answer its last signals here.
    disconnect(FtpBrowser->FtpClient, nullptr, this, nullptr);
}

QAction *TFtpExplorerForm::MakeAction(const char *name, const QString &text, const QIcon &icon,
                                      void (TFtpExplorerForm::*handler)())
{
    auto *action = new QAction(icon, text, this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TFtpExplorerForm::CreateControls()
{
    acSessionManager = MakeAction("acSessionManager", QStringLiteral("Session Manager"),
                                  StandardIcon(QStyle::SP_FileDialogDetailedView), &TFtpExplorerForm::ExecSessionManager);
    acConnectFTP = MakeAction("acConnectFTP", QStringLiteral("Connect"), StandardIcon(QStyle::SP_DialogYesButton),
                              &TFtpExplorerForm::ExecConnectFTP);
    acConnectFTP->setToolTip(QStringLiteral("Connect"));
    acRefresh = MakeAction("acRefresh", QStringLiteral("&Refresh"), StandardIcon(QStyle::SP_BrowserReload),
                           &TFtpExplorerForm::ExecRefresh);
    acChangeParentDir = MakeAction("acChangeParentDir", QStringLiteral("Parent Directory"),
                                   StandardIcon(QStyle::SP_FileDialogToParent), &TFtpExplorerForm::ExecChangeParentDir);
    acMKD = MakeAction("acMKD", QStringLiteral("New Directory..."), StandardIcon(QStyle::SP_FileDialogNewFolder),
                       &TFtpExplorerForm::ExecMKD);
    acViewReport = MakeAction("acViewReport", QStringLiteral("Details"), StandardIcon(QStyle::SP_FileDialogDetailedView),
                              &TFtpExplorerForm::ExecViewReport);
    acViewList = MakeAction("acViewList", QStringLiteral("List"), StandardIcon(QStyle::SP_FileDialogListView),
                            &TFtpExplorerForm::ExecViewList);
    acOpenRemote = MakeAction("acOpenRemote", QStringLiteral("&Open"), QIcon(), &TFtpExplorerForm::ExecOpenRemote);
    acSaveAsRemote = MakeAction("acSaveAsRemote", QStringLiteral("&Save"), QIcon(), &TFtpExplorerForm::ExecSaveAsRemote);
    acDelete = MakeAction("acDelete", QStringLiteral("&Delete"), QIcon(), &TFtpExplorerForm::ExecDelete);
    acRename = MakeAction("acRename", QStringLiteral("&Rename"), QIcon(), &TFtpExplorerForm::ExecRename);
    acCHMOD = MakeAction("acCHMOD", QStringLiteral("Change Permissions"), QIcon(), &TFtpExplorerForm::ExecCHMOD);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->addWidget(new QLabel(QStringLiteral("Session Name "), ToolBar));
    AccountBox = new QComboBox(ToolBar);
    AccountBox->setObjectName(QStringLiteral("AccountBox"));
    AccountBox->setMinimumWidth(160);
    ToolBar->addWidget(AccountBox);
    ToolBar->addActions({acSessionManager, acConnectFTP, acRefresh, acChangeParentDir, acMKD, acViewReport, acViewList});
    // activated fires only on a user's choice. FillAccounts also blocks the box's signals while it
    // refills.
    connect(AccountBox, &QComboBox::activated, this, &TFtpExplorerForm::AccountBoxChange);

    FtpBrowser = new TFtpBrowserFrame(this);
    QTreeWidget *view = FtpBrowser->RemoteView;
    connect(view, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { RemoteViewDblClick(item); });
    connect(view, &QTreeWidget::itemSelectionChanged, this, &TFtpExplorerForm::RemoteViewSelectItem);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(acRefresh);
    PopupMenu->addSeparator();
    PopupMenu->addActions({acMKD, acDelete, acRename, acCHMOD});
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &pos) { PopupMenu->popup(view->viewport()->mapToGlobal(pos)); });

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setFixedHeight(60);
    FileNameEdit = new QLineEdit(BottomPanel);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    ActionButton = new QPushButton(BottomPanel);
    ActionButton->setObjectName(QStringLiteral("ActionButton"));
    ActionButton->setDefault(true);
    FilterEdit = new QLineEdit(BottomPanel);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->installEventFilter(this);
    CloseButton = new QPushButton(QStringLiteral("&Close"), BottomPanel);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Close reports Rejected through ModalResult; the form leaves closing to whoever listens.
    connect(CloseButton, &QPushButton::clicked, this, [this] { emit ModalResult(QDialog::Rejected); });
    // The one button triggers the Save action in save mode and the Open action otherwise.
    connect(ActionButton, &QPushButton::clicked, this, [this] {
        (m_mode == fmSave ? acSaveAsRemote : acOpenRemote)->trigger();
    });
    connect(FilterEdit, &QLineEdit::returnPressed, this, [this] {
        if (IsConnected())
            ListDirectory();
    });
    auto *grid = new QVBoxLayout(BottomPanel);
    grid->setContentsMargins(6, 4, 6, 4);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("File Name(s)"), BottomPanel));
    row1->addWidget(FileNameEdit, 1);
    row1->addWidget(ActionButton);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("Filter"), BottomPanel));
    row2->addWidget(FilterEdit, 1);
    row2->addWidget(CloseButton);
    grid->addLayout(row1);
    grid->addLayout(row2);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    ItemsPanel = new QLabel(StatusBar);
    ItemsPanel->setObjectName(QStringLiteral("ItemsPanel"));
    ItemsPanel->setFixedWidth(100);
    SizePanel = new QLabel(StatusBar);
    SizePanel->setObjectName(QStringLiteral("SizePanel"));
    SizePanel->setFixedWidth(100);
    auto *third = new QLabel(StatusBar);
    third->setFixedWidth(50);
    StatusBar->addWidget(ItemsPanel);
    StatusBar->addWidget(SizePanel);
    StatusBar->addWidget(third);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(FtpBrowser, 1);
    layout->addWidget(BottomPanel);
    layout->addWidget(StatusBar);
}

// Refills the account list each time the form is shown, keeping the chosen account while it still
// exists.
void TFtpExplorerForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FillAccounts();
    UpdateUserInterface();
}

bool TFtpExplorerForm::eventFilter(QObject *watched, QEvent *event)
{
    // A click into the filter lists again, as Enter does.
    if (watched == FilterEdit && event->type() == QEvent::MouseButtonRelease && IsConnected() && !IsBusy())
        ListDirectory();
    return QWidget::eventFilter(watched, event);
}

bool TFtpExplorerForm::IsConnected() const { return FtpBrowser->FtpClient->IsConnected(); }

// Explorer mode hides the bottom panel. Open mode makes the name field read-only, so names come
// only from the selection.
void TFtpExplorerForm::SetMode(int mode)
{
    m_mode = mode;
    BottomPanel->setVisible(mode != fmExplorer);
    FileNameEdit->setReadOnly(mode == fmOpen);
    ActionButton->setText(mode == fmSave ? acSaveAsRemote->text() : acOpenRemote->text());
}

void TFtpExplorerForm::FillAccounts()
{
    // "-- None --" carries a null id and sorts in among the names. The stable sort keeps equal
    // names in the manager's order.
    QList<QPair<QString, QUuid>> entries{{QStringLiteral("-- None --"), QUuid()}};
    for (const TFtpAccountListEntry &entry : GetFtpAccountManager().ListAccounts())
        entries.append({entry.Name, entry.Guid});
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    const QSignalBlocker blocker(AccountBox);
    AccountBox->clear();
    for (const auto &entry : entries)
        AccountBox->addItem(entry.first, entry.second);
    AccountBox->setCurrentIndex(0);
    // If the chosen account no longer exists, the first entry in sorted order becomes current, and
    // m_account follows it.
    const int index = AccountBox->findData(m_account);
    if (index >= 0)
        AccountBox->setCurrentIndex(index);
    m_account = AccountBox->currentData().toUuid();
}

void TFtpExplorerForm::SelectAccount(const QUuid &guid)
{
    m_account = guid;
    FillAccounts(); // the account may be newer than the box
    AccountBoxChange();
}

void TFtpExplorerForm::AccountBoxChange()
{
    m_account = AccountBox->currentData().toUuid();
    // Choosing "-- None --" leaves m_settings as they were.
    if (!m_account.isNull())
        m_settings = GetFtpAccountManager().ConnectionSettings(m_account, ProxySettingsFrom(GetConfiguration()));
}

void TFtpExplorerForm::UpdateUserInterface()
{
    const bool connected = IsConnected();
    // The account cannot change while a connection is open or being opened.
    AccountBox->setEnabled(!connected && !m_connecting);
    acSessionManager->setEnabled(!connected && !m_connecting);
    acConnectFTP->setIcon(StandardIcon(connected ? QStyle::SP_DialogNoButton : QStyle::SP_DialogYesButton));
    acConnectFTP->setProperty("imageIndex", connected ? 1 : 0);
    for (QAction *action : {acCHMOD, acChangeParentDir, acDelete, acMKD, acOpenRemote, acRefresh, acRename, acSaveAsRemote})
        action->setEnabled(connected);
    ActionButton->setEnabled(connected);
}

void TFtpExplorerForm::ConnectionChanged(bool connected)
{
    if (!connected)
        FtpBrowser->FtpTimer->Stop();
    UpdateUserInterface();
}

void TFtpExplorerForm::LogError() { FtpBrowser->LogException(FtpBrowser->FtpClient->ErrorString()); }

void TFtpExplorerForm::BeginWork() { ++m_busy; }

void TFtpExplorerForm::EndWork(const QString &command, bool ok)
{
    // The count never drops below zero, so each BeginWork needs exactly one matching EndWork.
    if (m_busy > 0)
        --m_busy;
    emit CommandEnded(command, ok);
}

void TFtpExplorerForm::ExecSessionManager()
{
    TFtpManagerForm form(this);
    if (Prompter().RunDialog(form) == QDialog::Accepted)
        FillAccounts();
}

void TFtpExplorerForm::ExecConnectFTP()
{
    TRemoteSession *client = FtpBrowser->FtpClient;
    // When already connected, the same action disconnects: it stops the keep-alive, drops any
    // queued after-login action and clears the list, log and status panels.
    if (IsConnected()) {
        FtpBrowser->FtpTimer->Stop();
        m_afterLogin = nullptr;
        client->Quit();
        FileNameEdit->clear();
        FtpBrowser->ClearListing();
        FtpBrowser->ClearLog();
        ItemsPanel->clear();
        SizePanel->clear();
        return;
    }
    // Does nothing when no account is chosen or a connection is already being opened.
    // EnsureConnected reads m_connecting afterwards to tell these cases apart.
    if (m_account.isNull() || m_connecting)
        return;
    AccountBoxChange(); // the account may have been edited since it was chosen
    m_connecting = true;
    // This work unit ends with EndWork("connect"), either on a failure path or after the first
    // listing in FtpClientAfterClientLogin.
    BeginWork();
    UpdateUserInterface();
    // The password may be in the keyring, which answers later.
    GetFtpAccountManager().LoadConnectionSettings(
        m_account, ProxySettingsFrom(GetConfiguration()), this, [this](const TResult<TFtpConnectionSettings> &settings) {
            if (!settings) {
                m_connecting = false;
                UpdateUserInterface();
                FtpBrowser->LogException(settings.error());
                m_afterLogin = nullptr;
                EndWork(QStringLiteral("connect"), false);
                return;
            }
            m_settings = settings.value();
            ConnectWithSettings();
        });
}

void TFtpExplorerForm::ConnectWithSettings()
{
    TRemoteSession *client = FtpBrowser->FtpClient;
    FtpBrowser->Then(client->ConnectToHost(m_settings), [this](bool ok) {
        m_connecting = false;
        UpdateUserInterface();
        if (!ok) {
            LogError();
            m_afterLogin = nullptr;
            EndWork(QStringLiteral("connect"), false);
            return;
        }
        FtpClientAfterClientLogin();
    });
}

void TFtpExplorerForm::FtpClientAfterClientLogin()
{
    const TFtpAccount account = GetFtpAccountManager().ReadAccount(m_account);
    // An account with no start folder starts at "/".
    m_currentDir = account.Rdir.isEmpty() ? QStringLiteral("/") : account.Rdir;
    // The result of the folder change is ignored. The listing that follows shows whatever folder
    // the server is in.
    ChangeDirectory(m_currentDir, [this](bool) {
        ListDirectory([this] {
            // The connect work ends after the first listing and succeeds only if the session is
            // still connected.
            EndWork(QStringLiteral("connect"), IsConnected());
            // The queued action is taken out before it runs, so it runs at most once and can queue
            // a new one.
            if (auto then = std::exchange(m_afterLogin, nullptr); then && IsConnected())
                then();
        });
    });
}

bool TFtpExplorerForm::EnsureConnected(std::function<void()> then)
{
    // Returns true only when already connected. Otherwise it returns false and the caller stops;
    // the 'then' action, if given, runs after a reconnect logs in.
    if (IsConnected())
        return true;
    if (AskYesNo(QStringLiteral("Connection closed.\r\nDo you want to reconnect ?"))) {
        m_afterLogin = std::move(then);
        ExecConnectFTP();
        if (!m_connecting)
            m_afterLogin = nullptr; // no account to connect to
    } else {
        UpdateUserInterface();
    }
    return false;
}

void TFtpExplorerForm::ChangeDirectory(const QString &name, std::function<void(bool ok)> done)
{
    FtpBrowser->Then(FtpBrowser->FtpClient->Cwd(name), [this, done = std::move(done)](bool ok) {
        if (!ok)
            LogError();
        done(ok);
    });
}

void TFtpExplorerForm::ListDirectory(std::function<void()> after)
{
    TRemoteSession *client = FtpBrowser->FtpClient;
    // One BeginWork covers the PWD, LIST and PWD chain, and the final step ends it. Each step
    // registers the next one only inside its own callback.
    BeginWork();
    FtpBrowser->Then(client->Pwd(), [this, client, after = std::move(after)](bool pwdOk) {
        if (pwdOk)
            m_currentDir = client->CurrentDirectory();
        else
            LogError();
        const QString filter = FilterEdit->text().trimmed();
        FtpBrowser->Then(client->List(filter), [this, client, after](bool listOk) {
            TFtpListing listing;
            if (listOk)
                listing = client->LastListing();
            else
                LogError();
            // A failed LIST still replaces the rows, with an empty listing.
            FtpBrowser->ShowListing(listing);
            // The dot entries count here although the list leaves them out.
            ItemsPanel->setText(QStringLiteral("%1 Items").arg(listing.EntryCount));
            // Integer division by 1024: 1536 bytes show as "1 Kb".
            SizePanel->setText(QStringLiteral("%1 Kb").arg(FtpBrowser->TotalSize() / 1024));
            FtpBrowser->Then(client->Pwd(), [this, client, after, listOk](bool ok) {
                if (ok) {
                    m_currentDir = client->CurrentDirectory();
                    setWindowTitle(QStringLiteral("%1://%2%3").arg(RemoteProtocolScheme(m_settings.Protocol), m_settings.Host, m_currentDir));
                }
                EndWork(QStringLiteral("list"), listOk);
                if (after)
                    after();
            });
        });
    });
}

void TFtpExplorerForm::RemoteViewDblClick(QTreeWidgetItem *item)
{
    // Called without an action, so after a reconnect the double-click is not repeated.
    if (!item || !EnsureConnected())
        return;
    const QString name = TFtpBrowserFrame::ItemName(*item);
    switch (TFtpBrowserFrame::ItemKind(*item)) {
    case TFtpItemKind::ikFolder:
        ChangeDirectory(name, [this](bool ok) {
            if (ok)
                ListDirectory();
        });
        break;
    case TFtpItemKind::ikLink:
        // A link to a file cannot be entered; in the open dialog the selected files open instead.
        FtpBrowser->Then(FtpBrowser->FtpClient->Cwd(name), [this](bool ok) {
            if (ok)
                ListDirectory();
            else if (m_mode == fmOpen)
                ExecOpenRemote();
            else
                LogError();
        });
        break;
    case TFtpItemKind::ikFile:
        // Files open on double-click in explorer and open mode, never in save mode.
        if (m_mode != fmSave)
            ExecOpenRemote();
        break;
    }
}

void TFtpExplorerForm::RemoteViewSelectItem()
{
    const QList<QTreeWidgetItem *> selected = FtpBrowser->SelectedItems();
    // One selected file puts its name in the field, while a single folder leaves the field as it
    // was.
    if (selected.size() == 1) {
        if (TFtpBrowserFrame::ItemKind(*selected.first()) == TFtpItemKind::ikFile)
            FileNameEdit->setText(TFtpBrowserFrame::ItemName(*selected.first()));
    } else if (selected.size() > 1) {
        QString names;
        for (QTreeWidgetItem *item : selected)
            if (TFtpBrowserFrame::ItemKind(*item) == TFtpItemKind::ikFile)
                names = QStringLiteral("%1 \"%2\"").arg(names, TFtpBrowserFrame::ItemName(*item));
        FileNameEdit->setText(names.trimmed());
    }
}

void TFtpExplorerForm::ExecChangeParentDir()
{
    if (!EnsureConnected())
        return;
    // The list is reloaded even when CDUP failed.
    FtpBrowser->Then(FtpBrowser->FtpClient->Cdup(), [this](bool ok) {
        if (!ok)
            LogError();
        FileNameEdit->clear();
        ListDirectory();
    });
}

void TFtpExplorerForm::ExecRefresh()
{
    if (!EnsureConnected())
        return;
    TRemoteSession *client = FtpBrowser->FtpClient;
    // Asks for the current folder and changes into it before listing, so the listing follows the
    // server's current folder. If PWD fails, the folder is listed anyway.
    FtpBrowser->Then(client->Pwd(), [this, client](bool ok) {
        if (!ok) {
            LogError();
            ListDirectory();
            return;
        }
        ChangeDirectory(client->CurrentDirectory(), [this](bool) { ListDirectory(); });
    });
}

void TFtpExplorerForm::ExecViewList() { FtpBrowser->ShowAsList(); }

void TFtpExplorerForm::ExecViewReport() { FtpBrowser->ShowAsReport(); }

void TFtpExplorerForm::ExecRename()
{
    if (!EnsureConnected())
        return;
    const QList<QTreeWidgetItem *> selected = FtpBrowser->SelectedItems();
    QTreeWidgetItem *item = FtpBrowser->RemoteView->currentItem();
    // Uses the current item if it is selected, otherwise the first selected row in view order, or
    // null when nothing is selected.
    if (!item || !item->isSelected())
        item = selected.isEmpty() ? nullptr : selected.first();
    FtpBrowser->BeginRename(item);
}

QString TFtpExplorerForm::JoinRemote(const QString &folder, const QString &name) const
{
    // PWD answers "/" at the root; a plain "/" + name there would give "//name".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

TProgressForm *TFtpExplorerForm::ProgressForm() const { return m_progress; }

void TFtpExplorerForm::ShowProgress(const QString &text, qint64 maximum)
{
    if (!m_progress) {
        m_progress = new TProgressForm; // frees itself when closed
        // The handler holds a guarded pointer, so a progress window that outlives the form does
        // not call into a destroyed form.
        m_progress->SetCancelHandler([explorer = QPointer<TFtpExplorerForm>(this)] {
            if (explorer)
                explorer->CancelTransfer();
        });
        m_progress->show();
    }
    // QProgressBar takes int, so the maximum is clamped to 0..INT_MAX.
    m_progress->progressBar()->setRange(0, int(qBound(qint64(0), maximum, qint64(INT_MAX))));
    m_progress->progressBar()->setValue(0);
    m_progress->SetText(text);
}

void TFtpExplorerForm::CloseProgress()
{
    if (m_progress) {
        // The cancel handler is cleared before closing, and the pointer is dropped because the
        // window frees itself.
        m_progress->SetCancelHandler({});
        m_progress->close();
    }
    m_progress = nullptr;
}

void TFtpExplorerForm::CancelTransfer()
{
    // Without a service transfer, the cancel goes to the session and aborts its current command.
    m_transferCancelled = true;
    if (m_transferId)
        m_remoteFiles.Cancel(m_transferId); // reports at once; the open or save ends there
    else
        FtpBrowser->FtpClient->Abort();
}
