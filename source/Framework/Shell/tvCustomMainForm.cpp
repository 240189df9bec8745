/*
 * Builds the main window: editor documents live in an MDI area inside a stacked central widget,
 * and a count of open documents enables or disables the actions and menus that need one. Documents
 * enter through OpenDocument or OpenRemoteDocument, both end in AddDocumentWindow, and each
 * document reports back through DocumentChanged and DocumentClosing. Closing the window asks each
 * document once, can wait for remote uploads (m_closeAfterUploads with
 * ContinueClosingAfterUpload), and then writes the session, layout and settings;
 * EndWithoutQuestions writes the same state without asking and keeps the recovery journals. At
 * start, RestoreAtStart shows crash reports, reopens the saved session and offers left-over
 * journals; remote documents of that session wait behind a status-bar button.
 */
#include "tvCustomMainForm.h"

#include "Documents/tvEditorForm.h"
#include "Errors/tvExceptionForm.h"
#include "Help/tvAboutCommands.h"
#include "Host/TServices.h"
#include "Running/tvPerlToolCommands.h"
#include "Running/tvRunCommands.h"
#include "Compare/tvCompareCommands.h"
#include "Search/tvSearchCommands.h"
#include "FindInFiles/tvFindInFilesCommands.h"
#include "Templates/tvTemplateCommands.h"
#include "Accounts/tvAccountCommands.h"
#include "CodeLibrary/tvLibraryCommands.h"
#include "Printing/tvPrintCommands.h"
#include "Options/tvOptionsCommands.h"
#include "FileExplorer/tvFileExplorerCommands.h"
#include "Projects/tvExplorerCommands.h"
#include "Projects/tvProjectExplorerForm.h"
#include "Recovery/tvRecoveryController.h"
#include "Projects/tvProjectCommands.h"
#include "Remote/tvRemoteCommands.h"
#include "Editing/tvEditorModule.h"
#include "Editing/tvEditorSettingsApply.h"
#include "Host/tvActionTable.h"
#include "tvCommandHandlers.h"
#include "tvMdiTabControl.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "tvStatusPanels.h"
#include "Widgets/tvToolWindows.h"
#include "editor/tvEditorConfiguration.h"
#include "editor/tvHighlighterTable.h"
#include "ftp/TFtpAccountManager.h"
#include "ftp/TRemoteDocumentStoreAdapter.h"
#include "ftp/TRemoteFileService.h"
#include "errors/TCrashGuard.h"
#include "http/tvHttpModule.h"
#include "tvRemoteTransferMonitor.h"
#include "projects/tvProjectManager.h"
#include "recovery/TRecoveryFolder.h"
#include "recovery/TSessionState.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "text/TSafeFileWriter.h"
#include "util/TFileIdentity.h"
#include "util/TStringUtils.h"
#include "util/tvPaths.h"
#include "PlatformOpen.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <Qsci/qsciscintilla.h>

// The order of steps matters: the actions exist before Action() is called for acWordWrap and
// before the Register functions wire their commands. The editor configuration is loaded before its
// font and word-wrap state are read. UpdateDocumentActions(0, ...) runs only after all
// registration is done.
TCustomMainForm::TCustomMainForm(TServices &services, QWidget *parent)
    : QMainWindow(parent)
    , m_services(services)
    , m_mdiArea(new QMdiArea(this))
    , m_centre(new QStackedWidget(this))
    , m_tabControl(new TMdiTabControl(m_mdiArea))
    , m_statusPanels(new TStatusPanels(statusBar()))
    , m_toolWindows(new TToolWindows(this))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(m_productName);
    // The desktop's font and palette: the window takes both from the application.
    setAcceptDrops(true);

    m_mdiArea->setObjectName(QStringLiteral("MdiClient"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Watching the viewport, not the area, is what lets eventFilter catch a double click on the
    // empty client background.
    m_mdiArea->viewport()->installEventFilter(this);
    m_centre->setObjectName(QStringLiteral("CentreStack"));
    m_centre->addWidget(m_mdiArea);
    setCentralWidget(m_centre);
    // Keeps the editor services, the tab control and the document state in step with whichever
    // sub-window becomes active.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TCustomMainForm::OnSubWindowActivated);

    // The folders are set; the key map is the settings object's first use and creates it.
    CreateActions();
    CreateMenus();
    LoadKeymap();
    // The configuration is given a check for installed font families, so it can tell whether a
    // saved family exists on this system.
    m_editorConfiguration = std::make_unique<TEditorConfiguration>(
        UserFolder(), [](const QString &family) { return QFontDatabase::hasFamily(family); });
    m_editorConfiguration->LoadEditorSettings();
    // The editor services follow the active document; highlighters take the editor font.
    m_services.EditorModule().SetHighlighterFont(FontFromInfo(m_editorConfiguration->EditorFont()));
    // The Word Wrap action starts from the saved eoWordWrap state; closeEvent and SaveForEnd write
    // that state back through SaveEditorSettings.
    Action(QStringLiteral("acWordWrap"))->setChecked(m_editorConfiguration->State(eoWordWrap));
    m_services.Configuration().SetRecentFilesItem(m_recentMenu);
    // Documents reach the server through the remote-file service.
    // Their saves and reloads show progress, and can be cancelled once they take a while.
    m_remoteTransfers = new TRemoteTransferMonitor(m_services.RemoteFiles(), statusBar(), this);
    // The adapter's start callback captures only the monitor pointer, not the window, and hands
    // each transfer id to the monitor so the status bar can show the transfer's progress.
    auto remoteStore = std::make_unique<TRemoteDocumentStoreAdapter<IRemoteDocumentStore>>(m_services.RemoteFiles());
    remoteStore->OnStarted([monitor = m_remoteTransfers](int id) { monitor->Watch(id); });
    m_remoteStore = std::move(remoteStore);
    // Each of these calls wires one area's commands to their handlers through Wire, so every
    // command is connected before the first document opens.
    RegisterFileCommands(*this);
    RegisterEditCommands(*this);
    RegisterWindowCommands(*this);
    RegisterHelpCommands(*this);
    RegisterEditorServiceCommands(*this);
    RegisterSearchCommands(*this);
    RegisterFindInFilesCommands(*this);
    RegisterAboutCommands(*this);
    RegisterCompareCommands(*this);
    RegisterTemplateCommands(*this);
    RegisterAccountCommands(*this);
    RegisterProjectCommands(*this);
    RegisterLibraryCommands(*this);
    RegisterPrintCommands(*this);
    RegisterOptionsCommands(*this);
    RegisterRemoteCommands(*this);
    RegisterExplorerCommands(*this);
    RegisterFileExplorerCommands(*this);

    // Clicks on the status panels trigger the same actions as the menus and keys, so Goto and
    // Change Syntax keep a single code path.
    connect(m_statusPanels, &TStatusPanels::positionClicked, this, [this] { Action(QStringLiteral("acGoto"))->trigger(); });
    connect(m_statusPanels, &TStatusPanels::syntaxClicked, this,
            [this] { Action(QStringLiteral("acChangeSyntax"))->trigger(); });

    // Mode 0 resets both counters and forces the update, so the window starts with the document
    // actions disabled and the status panels hidden.
    UpdateDocumentActions(0, nullptr);
    m_toolWindows->CreateToolWindows();
    TRunCommands::Register(*this); // fills the Output and Server Logs windows
    TPerlToolCommands::Register(*this); // tidy, critic, perldoc; fills the perldoc window

    // Journals of modified documents, and the remote documents of the last session on request.
    m_recovery = new TRecoveryController(*this, m_services.Recovery(), m_services.JournalWriter(), this);
    m_recovery->SetDelaySource([this] { return m_services.Configuration().Read(Settings::RecoveryDelay); });
    // The button stays hidden until RestoreSession finds remote documents in the saved session; a
    // click reopens them and hides it again.
    m_reopenRemote = new QPushButton(this);
    m_reopenRemote->setObjectName(QStringLiteral("ReopenRemoteButton"));
    m_reopenRemote->setFlat(true);
    m_reopenRemote->setCursor(Qt::PointingHandCursor);
    m_reopenRemote->hide();
    statusBar()->addPermanentWidget(m_reopenRemote);
    connect(m_reopenRemote, &QPushButton::clicked, this, &TCustomMainForm::ReopenRemoteDocuments);

    m_autoSaveTimer.setObjectName(QStringLiteral("AutoSaveTimer"));
    // The timer is only started or stopped in ApplyAutoSaveOptions, which runs on each showEvent;
    // nothing here starts it.
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &TCustomMainForm::DoScheduledBackup);
    // Each time the application becomes active again, open local files are checked for changes
    // made by other programs.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            CheckFilesChangedOnDisk();
    });
    setWindowState(windowState() | Qt::WindowMaximized);
}

// m_destroying is set before the sub-windows are deleted so that DocumentClosing returns early.
// Without it, each deletion would update the counts, the recovery journals, the recent-file list
// and the tab control while the window is being torn down.
TCustomMainForm::~TCustomMainForm()
{
    // A preview still shown goes first; documents still open go now, while this host is whole,
    // and without their close handling.
    if (m_previewMode)
        emit previewCloseRequested();
    m_destroying = true;
    qDeleteAll(m_mdiArea->subWindowList());
}

// The About action follows the name: for the name "Editor" its text becomes "&About Editor..." and
// its tooltip "About Editor...".
void TCustomMainForm::SetProductName(const QString &name)
{
    m_productName = name;
    setWindowTitle(name);
    Action(QStringLiteral("acCredits"))->setText(QStringLiteral("&About %1...").arg(name));
    Action(QStringLiteral("acCredits"))->setToolTip(QStringLiteral("About %1...").arg(name));
}

// Using receiver as the connection's context means Qt drops the connection when receiver is
// destroyed, so f never runs against a deleted object.
void TCustomMainForm::OnPreviewCloseRequested(QObject *receiver, std::function<void()> f)
{
    connect(this, &TCustomMainForm::previewCloseRequested, receiver, std::move(f));
}

// shuttingDown is emitted by closeEvent and SaveForEnd just before the editor settings and the
// configuration are saved, so anything a listener writes to the configuration ends up in the saved
// file.
void TCustomMainForm::OnShuttingDown(QObject *receiver, std::function<void()> f)
{
    connect(this, &TCustomMainForm::shuttingDown, receiver, std::move(f));
}

TRemoteFileService &TCustomMainForm::RemoteFileService() const { return m_services.RemoteFiles(); }

// Parts are keyed by their exact QMetaObject, one per type: a part of a derived class is found
// only under its own type, never under a base class.
void TCustomMainForm::AddPart(QObject *part)
{
    Q_ASSERT(!Part(*part->metaObject()));
    m_parts.insert(part->metaObject(), part);
}

// Unknown types give nullptr, so callers such as RestoreSession must test the result.
QObject *TCustomMainForm::Part(const QMetaObject &type) const { return m_parts.value(&type).data(); }

// ---- documents ----

QList<TEditorForm *> TCustomMainForm::Documents() const
{
    // Only sub-windows whose widget is a TEditorForm count, listed in creation order rather than
    // tab or activation order.
    QList<TEditorForm *> documents;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto *document = qobject_cast<TEditorForm *>(window->widget()))
            documents << document;
    return documents;
}

QMdiSubWindow *TCustomMainForm::SubWindowOf(TEditorForm *document) const
{
    // A linear search; it returns nullptr once the document's window is gone, which CloseAll and
    // CloseOther rely on.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList())
        if (window->widget() == document)
            return window;
    return nullptr;
}

TEditorForm *TCustomMainForm::ActiveDocument() const
{
    // currentSubWindow stays set while another application is active, unlike activeSubWindow.
    QMdiSubWindow *window = m_mdiArea->currentSubWindow();
    return window ? qobject_cast<TEditorForm *>(window->widget()) : nullptr;
}

QsciScintilla *TCustomMainForm::ActiveEditor() const
{
    // nullptr when no sub-window is current, or when the current one holds no editor form.
    TEditorForm *document = ActiveDocument();
    return document ? document->Editor : nullptr;
}

// The guard raises the wait cursor and holds repainting of the MDI area until the function
// returns. A missing file only warns and gives nullptr. When isNew is false, a document already
// open for the file is returned instead of a second window. When isNew is true, fileName is a
// template whose content is loaded under a new untitled name.
TEditorForm *TCustomMainForm::OpenDocument(const QString &fileName, bool isNew, int line)
{
    TScreenUpdateGuard guard(this);
    if (!QFileInfo(fileName).isFile()) {
        ShowWarning(QStringLiteral("Document %1 not found").arg(fileName));
        return nullptr;
    }
    if (!isNew) {
        for (TEditorForm *document : Documents())
            if (document->IsSameDocument(fileName, QString(), QUuid()))
                return document;
    }
    // A failure without its own message still reports which file could not be opened.
    const TResult<TEditorForm *> created = TEditorForm::CreateFromFile(this, fileName, line);
    if (!created) {
        ReportError(created.error().isEmpty() ? QStringLiteral("Cannot open %1").arg(fileName) : created.error());
        return nullptr;
    }
    TEditorForm *document = created.value();
    if (isNew) {
        // "Untitled" + counter + the template's extension with its dot.
        const QString name = QFileInfo(fileName).fileName();
        // Example with a counter of 3: the template "perl.pl" gives "Untitled3.pl", "notes" gives
        // "Untitled3", and ".htaccess" (dot at index 0) gives "Untitled3.htaccess".
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot >= 0 ? name.mid(dot) : QString();
        document->SetFileName(QStringLiteral("Untitled%1%2").arg(m_untitledCounter).arg(extension));
        // An invalid file time keeps the untitled copy out of CheckFilesChangedOnDisk, which skips
        // documents without a valid time.
        document->SetFileTime(QDateTime());
        // The counter only moves on after a successful creation, so a failed open does not use up
        // a number.
        ++m_untitledCounter;
    }
    AddDocumentWindow(document);
    return document;
}

TEditorForm *TCustomMainForm::OpenRemoteDocument(const QString &localFile, const QString &remotePath,
                                                 const QUuid &account)
{
    TScreenUpdateGuard guard(this);
    if (!QFileInfo(localFile).isFile()) {
        ShowWarning(QStringLiteral("Document %1 not found").arg(localFile));
        return nullptr;
    }
    for (TEditorForm *document : Documents())
        if (document->IsSameDocument(localFile, remotePath, account))
            return document;
    const TResult<TEditorForm *> created = TEditorForm::CreateFromFile(this, localFile, 0);
    if (!created) {
        ReportError(created.error().isEmpty() ? QStringLiteral("Cannot open %1").arg(localFile) : created.error());
        return nullptr;
    }
    TEditorForm *document = created.value();
    // The account is set before the remote name, since the name also forms the caption that shows
    // the account's host.
    document->SetAccount(account);
    document->SetRemoteName(remotePath); // also the caption "{host}path"
    document->SetFileTime(QDateTime());  // remote documents are not compared with a disk file
    AddDocumentWindow(document);
    return document;
}

// The order matters. WA_DeleteOnClose makes closing the window destroy the form. The document
// count is raised before the tab appears, and the editor settings are applied before the file's
// .editorconfig, so the .editorconfig values win. The window is shown before it is made active,
// and the state panels are refreshed last.
void TCustomMainForm::AddDocumentWindow(TEditorForm *document)
{
    QMdiSubWindow *window = m_mdiArea->addSubWindow(document);
    window->setAttribute(Qt::WA_DeleteOnClose);
    ReleaseCommandKeys(window);
    UpdateDocumentActions(1, document);
    m_tabControl->AddTab(document);
    ApplyToEditor(*m_editorConfiguration, document->Editor);
    document->ApplyEditorConfigIndentation(); // the file's .editorconfig over the editor settings
    window->showMaximized();
    m_mdiArea->setActiveSubWindow(window);
    RefreshDocumentState(document);
}

IRemoteDocumentStore *TCustomMainForm::RemoteStore() { return m_remoteStore.get(); }

// Mode 0 resets the counters, mode 1 counts an opened document and mode 2 a closed one. Actions
// are only touched when the count crosses zero. Going from 2 to 3 documents returns early, since
// 2>0 equals 3>0; going from 1 to 0 disables them.
void TCustomMainForm::UpdateDocumentActions(int mode, TEditorForm *)
{
    bool forced = false;
    switch (mode) {
    case 0:
        m_documentCount = 0;
        m_previousCount = 0;
        forced = true;
        break;
    case 1:
        m_previousCount = m_documentCount++;
        break;
    case 2:
        m_previousCount = m_documentCount--;
        break;
    }
    if (!forced && (m_previousCount > 0) == (m_documentCount > 0))
        return;
    const bool any = m_documentCount > 0;
    for (QAction *action : m_actionOrder) {
        const unsigned rule = action->property("rule").toUInt();
        // arDocuments actions follow the count both ways. arDocumentState actions are only
        // switched off here, when no document is left; nothing in this function enables them.
        if (rule & arDocuments)
            SetActionEnabled(action->objectName(), any);
        else if ((rule & arDocumentState) && !any)
            SetActionEnabled(action->objectName(), false);
    }
    // Submenus not present in the menu bar are skipped.
    for (const char *menu : {"FileFormat", "FileEncoding"})
        if (QMenu *subMenu = Menu(QLatin1String(menu)))
            subMenu->setEnabled(any);
    ShowStatusPanels(any);
}

QString TCustomMainForm::DocumentRoot() const
{
    // An installed provider overrides the project folder as the root that run files are prepared
    // against.
    return m_documentRootProvider ? m_documentRootProvider() : ProjectFolder();
}

QString TCustomMainForm::PrepareRunFile()
{
    TEditorForm *document = ActiveDocument();
    // Without an active document this gives an empty string and prepares nothing.
    return document ? document->PrepareRunFile(DocumentRoot()) : QString();
}

void TCustomMainForm::SaveAll()
{
    // Only modified documents are saved; untouched ones are not rewritten.
    for (TEditorForm *document : Documents())
        if (document->IsModified())
            document->Save(false);
}

void TCustomMainForm::CloseAll()
{
    // The list is copied first and walked from the newest document backwards. Each window is
    // looked up again, so a document whose window is already gone is skipped.
    const QList<TEditorForm *> documents = Documents();
    for (auto it = documents.crbegin(); it != documents.crend(); ++it)
        if (QMdiSubWindow *window = SubWindowOf(*it))
            window->close(); // a Cancel keeps this one and goes on with the others
}

void TCustomMainForm::CloseOther()
{
    // Same as CloseAll, except that the active document is left open; with no active document,
    // every window is closed.
    TEditorForm *active = ActiveDocument();
    const QList<TEditorForm *> documents = Documents();
    for (auto it = documents.crbegin(); it != documents.crend(); ++it)
        if (*it != active)
            if (QMdiSubWindow *window = SubWindowOf(*it))
                window->close();
}

// The options are read afresh from the configuration on each call, so a changed option applies at
// the next check or backup.
TShellOptions TCustomMainForm::Options() const { return ReadShellOptions(m_services.Configuration()); }

void TCustomMainForm::OpenRecentFile(const QString &fileName)
{
    m_services.Configuration().UpdateRecentFile(fileName, true);
    OpenDocument(fileName, false, 0); // a missing file warns and stays off the list
}

void TCustomMainForm::CheckFilesChangedOnDisk()
{
    // A question box takes the activation away and gives it back: ask once per change.
    const TShellOptions options = Options();
    // ReloadType 2 turns the check off, 1 reloads without asking, and any other value asks.
    // m_checkingDisk stops the reactivation that follows a question box from starting a nested
    // check.
    if (m_checkingDisk || options.ReloadType == 2)
        return;
    m_checkingDisk = true;
    for (TEditorForm *document : Documents()) {
        // Skipped: remote documents, documents with no valid file time (untitled copies and remote
        // documents), files that no longer exist, and files that have not changed.
        if (!document->IsLocal() || !document->FileTime().isValid() || !QFileInfo::exists(document->FileName())
            || !document->FileChangedOnDisk())
            continue;
        bool reload = options.ReloadType == 1;
        if (!reload)
            reload = AskYesNo(QStringLiteral("%1 has been modified by another application.\r\n"
                                             "Do you want to reload this file ?").arg(document->FileName()));
        if (!reload)
            continue;
        // A failed reload is reported and the loop goes on with the remaining documents.
        if (const TResult<void> reloaded = document->Reload(); !reloaded)
            ReportError(reloaded.error());
    }
    m_checkingDisk = false;
}

void TCustomMainForm::DoScheduledBackup()
{
    const TShellOptions options = Options();
    for (TEditorForm *document : Documents()) {
        // Local documents are saved in place. Those whose file does not exist yet, such as
        // untitled ones, are skipped when DoNotAutoSaveUntitled is set. Remote documents are
        // uploaded unless DoNotAutoSaveFtpFiles is set.
        if (document->IsLocal()) {
            if (options.DoNotAutoSaveUntitled && !QFileInfo::exists(document->FileName()))
                continue;
            document->Save(true);
        } else if (!options.DoNotAutoSaveFtpFiles) {
            document->SaveRemote();
        }
    }
}

void TCustomMainForm::ApplyAutoSaveOptions()
{
    const TShellOptions options = Options();
    // Minutes become milliseconds: 5 gives 300000. With AutoSave on but an interval of 0 or below,
    // the timer is stopped instead.
    const int interval = options.SaveIntervalMinutes * 60000;
    if (options.AutoSave && interval > 0) {
        m_autoSaveTimer.start(interval);
    } else {
        m_autoSaveTimer.stop(); // an interval of 0 never fires
    }
}

// ---- window state ----

void TCustomMainForm::BeginScreenUpdate()
{
    // Calls nest. Only the outermost Begin sets the wait cursor and freezes the MDI area. With two
    // nested guards the depth goes 0→1 (freeze), 1→2 (nothing); on the way back 2→1 returns early
    // and 1→0 restores.
    if (m_screenUpdateDepth++ == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_mdiArea->setUpdatesEnabled(false);
    }
}

void TCustomMainForm::EndScreenUpdate()
{
    // An End without a matching Begin, at depth 0, is ignored rather than driving the depth below
    // zero.
    if (m_screenUpdateDepth == 0 || --m_screenUpdateDepth > 0)
        return;
    QApplication::restoreOverrideCursor();
    m_mdiArea->setUpdatesEnabled(true);
    m_mdiArea->update();
}

void TCustomMainForm::SetPreviewMode(bool on)
{
    if (on == m_previewMode)
        return;
    TScreenUpdateGuard guard(this);
    m_previewMode = on;
    // Only the menu bar, tool bar and status bar that were visible are hidden and remembered, so
    // leaving preview shows exactly those again.
    if (on) {
        m_hiddenForPreview.clear();
        for (QWidget *w : {static_cast<QWidget *>(menuBar()), static_cast<QWidget *>(m_toolBar),
                           static_cast<QWidget *>(statusBar())})
            if (w && w->isVisible()) {
                m_hiddenForPreview << w;
                w->hide();
            }
        m_tabBarHolder->hide();
        m_toolWindows->HideForPreview();
    } else {
        // Remembered widgets that are now null are skipped.
        for (const auto &w : m_hiddenForPreview)
            if (w)
                w->show();
        // The tab bar holder is not remembered; on leaving it follows the tab control's own shown
        // setting.
        m_tabBarHolder->setVisible(m_tabControl->IsShown());
        m_hiddenForPreview.clear();
        m_toolWindows->RestoreAfterPreview();
    }
}

void TCustomMainForm::SetFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on) {
        // The maximized flag and the normal geometry are saved on entry, so leaving full screen
        // restores either the maximized state or the exact bounds.
        m_savedMaximized = isMaximized();
        m_savedBounds = normalGeometry();
        showFullScreen();
    } else if (m_savedMaximized) {
        showMaximized();
    } else {
        showNormal();
        setGeometry(m_savedBounds);
    }
}

void TCustomMainForm::ShowStatusPanels(bool visible) { m_statusPanels->SetVisible(visible); }

void TCustomMainForm::ShowStatusMessage(const QString &text, int milliseconds)
{
    m_statusPanels->SetMessage(text, milliseconds);
}

void TCustomMainForm::OpenUrl(const QString &target)
{
    // An existing path becomes a file URL of its absolute path; anything else goes through
    // QUrl::fromUserInput, which, for example, adds a scheme to a bare host name.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                               : QUrl::fromUserInput(target);
    // An installed opener takes over completely; the desktop opener below is not used.
    if (m_urlOpener) {
        m_urlOpener(url);
        return;
    }
    // The desktop's opener runs as a child that is left running if the program ends first (a
    // browser it starts must not end with Ambrix); its exit status tells whether it found a program.
    const TResult<Platform::TDesktopOpener> opener = Platform::desktopOpener(url);
    if (!opener) {
        ShowError(opener.error());
        return;
    }
    // The process has no parent, so it is not destroyed with the window. It deletes itself when it
    // finishes or fails to start.
    auto *process = new QProcess;
    const QString program = opener->Program;
    connect(process, &QProcess::finished, process, [process, url, program](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        // Only a normal exit with a nonzero code counts as "no program found"; a crash ends in
        // finished with CrashExit and shows nothing.
        if (status == QProcess::NormalExit && exitCode != 0)
            ShowError(Platform::openerFailureText(url, program, exitCode));
    });
    connect(process, &QProcess::errorOccurred, process, [process, url, program](QProcess::ProcessError error) {
        // Other process errors are ignored here, since finished still follows them.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        ShowError(QStringLiteral("Ambrix could not open %1: %2 could not be started (%3).")
                      .arg(url.toString(), program, process->errorString()));
    });
    process->start(program, opener->Arguments);
}

QString TCustomMainForm::DialogFolder(const QString &lastUsed) const
{
    const TActiveProject &project = m_services.ActiveProject();
    // A project folder is offered only while a project is active (non-null guid). It comes first,
    // followed by the given folder or, if that is empty, the last one used.
    const QString projectFolder = project.ProjectGuid().isNull() ? QString() : project.LocalPath();
    return StartFolder({projectFolder, lastUsed.isEmpty() ? m_lastFolder : lastUsed});
}

void TCustomMainForm::UseDialogFolder(const QString &folder)
{
    // An empty folder, as from a cancelled dialog, leaves the remembered folder unchanged.
    if (!folder.isEmpty())
        m_lastFolder = folder;
}

QStringList TCustomMainForm::AskOpenFileNames()
{
    TFileQuestion question;
    question.Parent = this;
    question.Path = DialogFolder();
    question.Filter = DialogFileFilter();
    question.ResolveSymlinks = false;
    question.Multiple = true;
    const QStringList names = Prompter().OpenFileNames(question);
    // The folder of the first chosen file becomes the starting folder for the next dialog.
    if (!names.isEmpty())
        UseDialogFolder(QFileInfo(names.first()).absolutePath());
    return names;
}

// ---- IDocumentHost ----

void TCustomMainForm::DocumentChanged(TEditorForm *document, TDocumentChanges changes)
{
    // The recovery controller hears of each change first. ContinueClosingAfterUpload then checks
    // whether a change ends a pending close: a failed upload gives the close up. Tabs are redrawn
    // only for modification or caption changes, and the state panels only for the active document.
    m_recovery->DocumentChanged(document, changes);
    ContinueClosingAfterUpload(document, false);
    if (changes & (TDocumentChange::dcModified | TDocumentChange::dcCaption))
        m_tabControl->RefreshTab(document);
    if (document == ActiveDocument())
        RefreshDocumentState(document);
}

void TCustomMainForm::DocumentClosing(TEditorForm *document)
{
    // During destruction the window tears everything down itself, so per-document bookkeeping is
    // skipped.
    if (m_destroying)
        return;
    UpdateDocumentActions(2, document);
    // During a quiet end the recovery controller is not told of the close, so the document's
    // journal stays for the next start.
    if (!m_endingQuietly)
        m_recovery->DocumentClosing(document); // saved, or the user gave its changes up
    // Only local documents whose file exists go onto the recent-file list.
    if (document->IsLocal() && QFileInfo(document->FileName()).isFile())
        m_services.Configuration().UpdateRecentFile(document->FileName(), false);
    m_tabControl->RemoveTab(document);
    // The editor services drop this editor, so they never keep one that is about to be destroyed.
    if (m_services.EditorModule().Editor() == document->Editor)
        m_services.EditorModule().SetEditor(nullptr);
    // closed=true lets a pending close after uploads go on once this window is gone.
    ContinueClosingAfterUpload(document, true);
}

void TCustomMainForm::ActivateDocument(TEditorForm *document)
{
    // Documents without a window are ignored.
    if (QMdiSubWindow *window = SubWindowOf(document)) {
        m_mdiArea->setActiveSubWindow(window);
        window->raise();
    }
}

TDocumentSettings TCustomMainForm::DocumentSettings() const
{
    // The word-wrap state comes from the action's check mark, not from the stored configuration,
    // so an unsaved toggle already counts.
    return ReadDocumentSettings(m_services.Configuration(), *m_editorConfiguration,
                                Action(QStringLiteral("acWordWrap"))->isChecked());
}

void TCustomMainForm::AddTemporaryFile(const QString &path) { m_services.Configuration().AddTemporaryFile(path); }

QString TCustomMainForm::AskSaveFileName(const QString &folder, const QString &fileName)
{
    TFileQuestion question;
    question.Parent = this;
    // With no folder given, the dialog starts in DialogFolder. Because DefaultSuffix is "php", a
    // name typed without an extension, such as "page", comes back as "page.php".
    question.Path = QDir(folder.isEmpty() ? DialogFolder() : folder).filePath(fileName);
    question.Filter = DialogFileFilter();
    question.DefaultSuffix = QStringLiteral("php");
    const QString chosen = Prompter().SaveFileName(question);
    if (!chosen.isEmpty())
        UseDialogFolder(QFileInfo(chosen).absolutePath());
    return chosen;
}

QsciLexer *TCustomMainForm::CreateHighlighter(const QString &fileName, QObject *parent, const QString &firstLine)
{
    return m_services.EditorModule().CreateHighlighterFor(fileName, parent, firstLine);
}

QString TCustomMainForm::DialogFileFilter() const
{
    // Qt file dialogs take several name filters separated by ";;".
    return FileFilterToNameFilters(m_services.EditorModule().FileFilter()).join(QStringLiteral(";;"));
}

// ---- events ----

void TCustomMainForm::showEvent(QShowEvent *event)
{
    // The auto-save timer is configured on each show, after the options have been loaded, rather
    // than in the constructor.
    QMainWindow::showEvent(event);
    ApplyAutoSaveOptions();
}

// Each document is asked once. A Yes is recorded with ConfirmClose(true), so when close() is
// called again after the uploads, no document asks again. Documents waiting for an upload leave
// the window open with m_closeAfterUploads set. Any Cancel or failed save gives up the whole
// close.
void TCustomMainForm::closeEvent(QCloseEvent *event)
{
    // A quiet end has already written everything in SaveForEnd, so nothing is asked.
    if (m_endingQuietly) {
        event->accept(); // everything was written; the journals stay for the next start
        return;
    }
    // A preview shown closes, and closing goes on.
    if (m_previewMode) {
        emit previewCloseRequested();
        SetPreviewMode(false);
    }
    bool waiting = false;
    for (TEditorForm *document : Documents()) {
        if (document->ClosingAfterUpload()) {
            waiting = true;
            continue;
        }
        if (document->CloseQuery()) {
            document->ConfirmClose(true); // answered once, not asked again when the close goes on
            continue;
        }
        if (document->ClosingAfterUpload()) {
            waiting = true; // a Yes for a remote document: the window waits for its upload
            continue;
        }
        // Cancel, or a save that did not happen (a Save As given up): the window stays and says why.
        GiveUpClosing(QStringLiteral("Not closed: %1 was not saved.").arg(ClosingName(document)));
        event->ignore();
        return;
    }
    // The close is ignored for now; ContinueClosingAfterUpload calls close() again once no
    // document is waiting for its upload.
    if (waiting) {
        m_closeAfterUploads = true;
        statusBar()->showMessage(QStringLiteral("Closing after the upload..."));
        event->ignore();
        return;
    }
    m_closeAfterUploads = false;
    m_autoSaveTimer.stop();
    WriteSession();
    // Journals are removed only here, after every document was saved or given up; a quiet end
    // keeps them.
    m_recovery->RemoveAll(); // each document was saved or given up
    m_toolWindows->SaveDockingLayout();
    emit shuttingDown();
    m_editorConfiguration->SaveEditorSettings(); // the Word Wrap command changes eoWordWrap
    // Every setting is written back now; the temporary run files go with the services.
    m_services.Configuration().Save();
    event->accept();
}

// The name the close question used: the file, or the path on the server.
QString TCustomMainForm::ClosingName(const TEditorForm *document)
{
    return document->IsLocal() ? document->FileName() : document->RemoteName();
}

// Every earlier Yes is withdrawn, so the next attempt to close asks each document again.
void TCustomMainForm::GiveUpClosing(const QString &reason)
{
    m_closeAfterUploads = false;
    for (TEditorForm *document : Documents())
        document->ConfirmClose(false);
    statusBar()->showMessage(reason);
}

void TCustomMainForm::ContinueClosingAfterUpload(TEditorForm *document, bool closed)
{
    // Does nothing unless a close is waiting for uploads.
    if (!m_closeAfterUploads)
        return;
    // A change that leaves the document no longer uploading, still modified and not confirmed
    // means its upload failed, and the close is given up.
    if (!closed && !document->ClosingAfterUpload() && document->IsModified() && !document->CloseConfirmed()) {
        // Its upload failed (the error was shown): the window stays.
        GiveUpClosing(QStringLiteral("Not closed: %1 was not uploaded.").arg(ClosingName(document)));
        return;
    }
    if (!closed)
        return;
    // The last upload has ended and its window closed: go on closing.
    QTimer::singleShot(0, this, [this] {
        if (!m_closeAfterUploads)
            return;
        for (TEditorForm *other : Documents())
            if (other->ClosingAfterUpload())
                return;
        close();
    });
}

void TCustomMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry URLs are accepted; anything else shows the no-drop cursor.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TCustomMainForm::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Non-local URLs are dropped silently. Each local file goes through OpenDocument, so a file
    // that is already open is reused and a missing one warns.
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            OpenDocument(url.toLocalFile(), false, 0);
}

bool TCustomMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the empty client area opens files.
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The event is consumed so that the MDI area does not handle the double click as well.
        Action(QStringLiteral("acOpenFile"))->trigger();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TCustomMainForm::OnSubWindowActivated(QMdiSubWindow *window)
{
    // Qt reports a null window when the main window loses activation. The editor is cleared only
    // when no sub-window is current, so switching to another application keeps it.
    auto *document = window ? qobject_cast<TEditorForm *>(window->widget()) : nullptr;
    if (!document) {
        if (!m_mdiArea->currentSubWindow())
            m_services.EditorModule().SetEditor(nullptr);
        return;
    }
    m_services.EditorModule().SetEditor(document->Editor);
    m_tabControl->SelectTab(document);
    RefreshDocumentState(document);
}

// ---- the end of a run and the next start ----

QString TCustomMainForm::SessionFile() { return UserFolder() + QStringLiteral("session.dat"); }

void TCustomMainForm::WriteSession()
{
    // A failed write is shown in the status bar but does not stop the close.
    if (const TResult<void> written = CaptureSession().Write(SessionFile()); !written)
        statusBar()->showMessage(written.error());
}

void TCustomMainForm::SaveForEnd()
{
    // Unlike closeEvent, this writes the journals instead of removing them, so the next start can
    // offer the unsaved changes.
    if (m_previewMode) {
        emit previewCloseRequested();
        SetPreviewMode(false);
    }
    m_autoSaveTimer.stop();
    m_recovery->WriteAllNow(); // returns once they are on disk
    WriteSession();
    m_toolWindows->SaveDockingLayout();
    emit shuttingDown();
    m_editorConfiguration->SaveEditorSettings();
    m_services.Configuration().Save();
}

void TCustomMainForm::EndWithoutQuestions()
{
    // Runs at most once. m_endingQuietly also makes closeEvent accept at once and keeps
    // DocumentClosing from telling the recovery controller.
    if (m_endingQuietly)
        return;
    m_endingQuietly = true;
    SaveForEnd();
    // The server and the scripts it runs end now, not only when the services go.
    m_services.HttpModule().RestartServer(false);
    // Every event loop ends, a dialog's included: whatever it asked is not answered.
    QCoreApplication::exit(0);
}

TSessionState TCustomMainForm::CaptureSession() const
{
    // Documents are stored in tab order. Untitled documents and missing files are left out, so
    // Active counts positions among the stored entries, not tabs. Example: tabs [Untitled1, a.php
    // (active)] give a single entry with Active = 0.
    TSessionState session;
    const TEditorForm *active = ActiveDocument();
    for (int i = 0; i < m_tabControl->count(); ++i) {
        auto *document = qobject_cast<TEditorForm *>(m_tabControl->DocumentAt(i));
        if (!document)
            continue;
        TSessionDocument entry;
        if (!document->IsLocal()) {
            entry.Account = document->AccountGuid();
            entry.RemotePath = document->RemoteName();
            // The host name is stored beside the account so the reopen button can show
            // "{host}path" without looking up the account.
            entry.Host = m_remoteStore ? m_remoteStore->HostName(entry.Account) : QString();
        } else if (QFileInfo(document->FileName()).isAbsolute() && QFileInfo(document->FileName()).isFile()) {
            entry.FileName = document->FileName();
        } else {
            continue; // untitled, or its file is gone: only a journal can hold it
        }
        document->Editor->getCursorPosition(&entry.CaretLine, &entry.CaretIndex);
        entry.FirstVisibleLine = document->Editor->firstVisibleLine();
        entry.Bookmarks = document->BookmarkLines();
        if (document == active)
            session.Active = int(session.Documents.size());
        session.Documents << entry;
    }
    // Remote documents of the last session that were not asked for stay in it.
    if (m_remoteSession)
        session.Documents << m_remoteSession->Documents;
    // When no stored entry was active, the first one is made active.
    if (session.Active < 0 && !session.Documents.isEmpty())
        session.Active = 0;
    session.Project = m_services.ActiveProject().ProjectGuid();
    return session;
}

namespace {

// The first visible line is set last, after the caret has moved, so the caret move does not change
// the scroll position that is restored.
void applyPlace(TEditorForm *document, const TSessionDocument &entry)
{
    document->SetBookmarks(entry.Bookmarks);
    document->Editor->setCursorPosition(entry.CaretLine, entry.CaretIndex);
    document->Editor->setFirstVisibleLine(entry.FirstVisibleLine);
}

} // namespace

void TCustomMainForm::RestoreSession(const TSessionState &session)
{
    // The session's project is shown only when it differs from the active one, is in the project
    // list, and a project explorer part is registered.
    if (!session.Project.isNull() && session.Project != m_services.ActiveProject().ProjectGuid()) {
        const QList<TProjectListEntry> projects = m_services.Projects().ListProjects();
        const bool known = std::any_of(projects.cbegin(), projects.cend(),
                                       [&session](const TProjectListEntry &p) { return p.Guid == session.Project; });
        if (auto *explorer = Part<TProjectExplorerForm>(); explorer && known)
            explorer->ShowProject(session.Project);
    }
    QStringList missing;
    TEditorForm *active = nullptr;
    auto remote = std::make_unique<TSessionState>();
    for (qsizetype i = 0; i < session.Documents.size(); ++i) {
        const TSessionDocument &entry = session.Documents[i];
        // Remote entries are only collected here; they are downloaded when the user clicks the
        // reopen button.
        if (entry.IsRemote()) {
            remote->Documents << entry;
            continue;
        }
        if (!QFileInfo(entry.FileName).isFile()) {
            missing << QFileInfo(entry.FileName).fileName();
            continue;
        }
        TEditorForm *document = nullptr;
        for (TEditorForm *open : Documents())
            if (open->IsLocal() && TFileIdentity::SameLocalFile(open->FileName(), entry.FileName))
                document = open; // opened already (named at the start): left as it is
        if (!document && (document = OpenDocument(entry.FileName, false, 0)))
            applyPlace(document, entry);
        // i indexes the whole list, remote entries included, which matches how CaptureSession
        // counted Active.
        if (document && i == session.Active)
            active = document;
    }
    if (active)
        ActivateDocument(active);
    if (!missing.isEmpty())
        statusBar()->showMessage(QStringLiteral("Not reopened, no longer there: %1").arg(missing.join(QStringLiteral(", "))),
                                 20000); // the status items come back afterwards
    if (!remote->Documents.isEmpty()) {
        const qsizetype count = remote->Documents.size();
        // Example: 3 entries give "Reopen the 3 remote documents of the last session"; the tooltip
        // lists one "{host}path" per line.
        m_reopenRemote->setText(count == 1 ? QStringLiteral("Reopen the remote document of the last session")
                                           : QStringLiteral("Reopen the %1 remote documents of the last session").arg(count));
        QStringList names;
        for (const TSessionDocument &entry : remote->Documents)
            names << QStringLiteral("{%1}%2").arg(entry.Host, entry.RemotePath);
        m_reopenRemote->setToolTip(names.join(QLatin1Char('\n')));
        m_reopenRemote->show();
        m_remoteSession = std::move(remote);
    }
}

void TCustomMainForm::ReopenRemoteDocuments()
{
    if (!m_remoteSession)
        return;
    // The session is taken out first, so a second click does nothing, and CaptureSession from then
    // on stores only the remote documents that reached a window.
    const std::unique_ptr<TSessionState> session = std::move(m_remoteSession);
    m_reopenRemote->hide();
    // One temporary folder is kept for the life of the window.
    if (!m_remoteCopies)
        m_remoteCopies = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ambrix-session-XXXXXX"));
    int number = 0;
    for (const TSessionDocument &entry : session->Documents) {
        // One folder per document: two remote files of the same name must not share a copy.
        const QString folder = QStringLiteral("%1/%2").arg(m_remoteCopies->path()).arg(number++);
        QDir().mkpath(folder);
        const QString local = folder + QLatin1Char('/') + TStringUtils::ExtractFileNameEx(entry.RemotePath);
        const QString name = QStringLiteral("{%1}%2").arg(entry.Host, entry.RemotePath);
        statusBar()->showMessage(QStringLiteral("Downloading %1").arg(name));
        // The download answers later; self becomes null if the window was destroyed in the
        // meantime.
        QPointer<TCustomMainForm> self(this);
        m_services.RemoteFiles().DownloadRemoteFile(
            entry.Account, entry.RemotePath, [self, entry, local, name](const TResult<QByteArray> &bytes) {
                if (!self)
                    return;
                // A failed download becomes a failed write carrying the download's message, so a
                // single branch reports both.
                TResult<void> saved = bytes ? TSafeFileWriter::Write(local, bytes.value()) : TResult<void>(TFailure(bytes.error()));
                if (!saved) {
                    self->statusBar()->showMessage(QStringLiteral("Not reopened: %1: %2").arg(name, saved.error()), 60000);
                    return;
                }
                // If the same remote document is already open, OpenRemoteDocument returns it and
                // the saved place is applied to it as well.
                if (TEditorForm *document = self->OpenRemoteDocument(local, entry.RemotePath, entry.Account)) {
                    applyPlace(document, entry);
                    self->statusBar()->clearMessage();
                }
            });
    }
}

// The order is fixed: crash reports first, then the saved session when RestoreSession is enabled,
// then the offer of journals that are left over. A session file that cannot be read is shown in
// the status bar for 60 seconds.
void TCustomMainForm::RestoreAtStart()
{
    // The crash of the last run first: its report says what happened to the documents below.
    for (const TCrashGuard::TCrashReport &crash : TCrashGuard::TakeReports(m_services.Recovery().Folder())) {
        TReportedError error;
        error.ClassName = crash.What;
        error.Message = crash.Summary;
        error.ExceptionStack = {crash.When, crash.Lines};
        ShowExceptionReport(error);
    }
    if (m_services.Configuration().Read(Settings::RestoreSession)) {
        const TResult<TSessionState> session = TSessionState::Read(SessionFile());
        if (session)
            RestoreSession(session.value());
        else
            statusBar()->showMessage(session.error(), 60000);
    }
    m_recovery->OfferLeftJournals();
}
