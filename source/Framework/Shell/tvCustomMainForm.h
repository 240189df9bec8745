#pragma once

#include "Host/ICommandHost.h"
#include "settings/tvConfiguration.h"
#include "tvShellOptions.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QStackedWidget;
class QMenu;
class QPushButton;
class QTemporaryDir;
class QToolBar;
class QsciScintilla;
class TDockableForm;
class TEditorConfiguration;
class TEditorForm;
class TMdiTabControl;
class TRecoveryController;
struct TSessionState;
class TRemoteFileService;
class TStatusPanels;
class TToolWindows;

// The framework's main window: the registry of open documents, the command table, menus, tool
// bar, status bar, tab strip and tool windows. Features live in the command units; this class
// only holds the state they share and the rules that tie documents to commands.
class TCustomMainForm : public QMainWindow, public ICommandHost
{
    Q_OBJECT
public:
    explicit TCustomMainForm(TServices &services, QWidget *parent = nullptr);
    ~TCustomMainForm() override;

    // Documents
    TEditorForm *OpenDocument(const QString &fileName, bool isNew, int line) override;
    // A file already downloaded to localFile, opened as the remote document (account, remotePath).
    TEditorForm *OpenRemoteDocument(const QString &localFile, const QString &remotePath, const QUuid &account) override;
    TEditorForm *ActiveDocument() const override;
    QsciScintilla *ActiveEditor() const override;
    QList<TEditorForm *> Documents() const override; // window (creation) order
    QMdiSubWindow *SubWindowOf(TEditorForm *document) const;
    // 0 resets the count and forces an update; 1 a document was created; 2 one closes.
    void UpdateDocumentActions(int mode, TEditorForm *document);
    int DocumentCount() const { return m_documentCount; }
    int UntitledCounter() const { return m_untitledCounter; }
    // The file the interpreter or a preview must use for the active document (empty without one).
    QString PrepareRunFile() override;
    // The folder run copies of unsaved documents go to; the project explorer supplies it once it
    // exists, until then the default document root beside the program.
    void SetDocumentRootProvider(std::function<QString()> provider) override { m_documentRootProvider = std::move(provider); }
    QString DocumentRoot() const override;
    void SaveAll();
    void CloseAll();
    void CloseOther();

    // Window state
    void SetPreviewMode(bool on) override;
    bool PreviewMode() const override { return m_previewMode; }
    void SetFullScreen(bool on);
    void BeginScreenUpdate() override;
    void EndScreenUpdate() override;
    void ShowStatusPanels(bool visible);
    void OpenUrl(const QString &target) override;
    void ShowStatusMessage(const QString &text, int milliseconds) override;

    // Run on each activation of the application, and on each tick of the automatic-save timer.
    void CheckFilesChangedOnDisk();
    void DoScheduledBackup();
    // Starts or stops the automatic-save timer from the options (also done when the window shows).
    void ApplyAutoSaveOptions() override;
    const QTimer &AutoSaveTimer() const { return m_autoSaveTimer; }

    // The end of a run and the next start. EndWithoutQuestions (a termination signal, the
    // desktop session ending): the journals of modified documents, the session and the settings
    // are written, and the program ends without asking anything. RestoreAtStart: the report of a
    // crash of the last run, the documents of the last session and the journals left over.
    void EndWithoutQuestions();
    // What an end writes, without ending (also when the desktop session asks for its data).
    void SaveForEnd();
    bool EndingWithoutQuestions() const { return m_endingQuietly; }
    void RestoreAtStart();
    TSessionState CaptureSession() const;
    // Opens the session's local documents (files that are gone are named in the status bar); its
    // remote documents are offered by a status-bar button, since they need the network.
    void RestoreSession(const TSessionState &session);
    void ReopenRemoteDocuments();
    QPushButton *ReopenRemoteButton() const { return m_reopenRemote; }
    static QString SessionFile(); // "session.dat" in the user folder
    TRecoveryController &Recovery() const { return *m_recovery; }

    // Commands
    QAction *Action(const QString &name) const override;
    QList<QAction *> Actions() const override; // in table order
    // Connects a command to its handler; only commands the table marks as wired may be connected.
    void Wire(const char *name, std::function<void()> handler) override;
    QSet<QString> WiredCommands() const { return m_wired; }
    QMenu *Menu(const QString &objectName) const;
    QMenu *RecentFilesMenu() const { return m_recentMenu; }
    QMenu *EditorMenu() const { return m_editorMenu; }
    QMenu *TabMenu() const { return m_tabMenu; }
    QToolBar *MainToolBar() const { return m_toolBar; }
    // (action name, shortcut) of every command, in table order, and back.
    QList<QPair<QString, QKeySequence>> Shortcuts() const;
    void ApplyShortcuts(const QList<QPair<QString, QKeySequence>> &shortcuts);
    // The same in the stored form of "keymapping.dat", and the settings object's load and save.
    QList<TKeymapEntry> KeymapEntries() const override;
    void ApplyKeymapEntries(const QList<TKeymapEntry> &entries) override;
    void LoadKeymap() override;
    TResult<void> SaveKeymap() override;
    void RefreshFormatChecks(); // check marks of the format and encoding sub-menus

    // Parts
    QMdiArea *MdiArea() const override { return m_mdiArea; }
    QStackedWidget *CentreStack() const override { return m_centre; }
    TMdiTabControl *TabControl() const { return m_tabControl; }
    TStatusPanels *StatusPanels() const { return m_statusPanels; }
    TToolWindows *ToolWindows() const override { return m_toolWindows; }
    // Read from the settings objects on every call.
    TShellOptions Options() const;
    TEditorConfiguration &EditorConfiguration() const override { return *m_editorConfiguration; }
    // Choosing a recent file takes it off the list and opens it.
    void OpenRecentFile(const QString &fileName);

    // How URLs reach the desktop (tests record them instead of starting a browser).
    using TUrlOpener = std::function<bool(const QUrl &url)>;
    void SetUrlOpener(TUrlOpener opener) { m_urlOpener = std::move(opener); }
    QStringList AskOpenFileNames() override;
    QString DialogFolder(const QString &lastUsed = QString()) const override;
    void UseDialogFolder(const QString &folder) override;

    // ICommandHost
    QMainWindow *Window() override { return this; }
    QString ProductName() const override { return m_productName; }
    // Names the product: the caption and the about command.
    void SetProductName(const QString &name);
    TServices &Services() const override { return m_services; }
    void OnPreviewCloseRequested(QObject *receiver, std::function<void()> f) override;
    void OnShuttingDown(QObject *receiver, std::function<void()> f) override;
    void AddPart(QObject *part) override;
    QObject *Part(const QMetaObject &type) const override;
    using ICommandHost::Part;

    // IDocumentHost
    void DocumentChanged(TEditorForm *document, TDocumentChanges changes) override;
    void DocumentClosing(TEditorForm *document) override;
    void ActivateDocument(TEditorForm *document) override;
    TDocumentSettings DocumentSettings() const override;
    void AddTemporaryFile(const QString &path) override;
    QString AskSaveFileName(const QString &folder, const QString &fileName) override;
    QsciLexer *CreateHighlighter(const QString &fileName, QObject *parent, const QString &firstLine) override;
    // The open dialogs' filter list, from the highlighters' file masks.
    QString DialogFileFilter() const;
    QMenu *EditorContextMenu() override { return m_editorMenu; }
    IRemoteDocumentStore *RemoteStore() override;
    TRemoteFileService &RemoteFileService() const override;
    // The progress of the documents' remote saves and reloads.
    class TRemoteTransferMonitor *RemoteTransfers() const { return m_remoteTransfers; }

signals:
    // Closing while a preview occupies the window: the preview should close itself.
    void previewCloseRequested();
    // The window passed its close queries and is about to go: write the settings back.
    void shuttingDown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddDocumentWindow(TEditorForm *document);
    void WriteSession();
    // Closing the window: given up (the answers are forgotten, the reason shown), or going on
    // once the uploads it waits for have ended.
    void GiveUpClosing(const QString &reason);
    static QString ClosingName(const TEditorForm *document);
    void ContinueClosingAfterUpload(TEditorForm *document, bool closed);
    // Takes the keys of the commands off the window's own (system menu) actions.
    void ReleaseCommandKeys(QMdiSubWindow *window);
    void CreateActions();
    void CreateMenus();
    void SetActionEnabled(const QString &name, bool enabled);
    void RefreshDocumentState(TEditorForm *document);
    void OnSubWindowActivated(QMdiSubWindow *window);
    void FillRecentFilesMenu();
    void FillWindowListMenu(QMenu *menu);

    TServices &m_services;
    QMdiArea *m_mdiArea;
    QStackedWidget *m_centre;
    TMdiTabControl *m_tabControl;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_tabBarHolder = nullptr;
    TStatusPanels *m_statusPanels;
    TToolWindows *m_toolWindows;
    QHash<QString, QAction *> m_actions;
    QHash<const QMetaObject *, QPointer<QObject>> m_parts;
    QList<QAction *> m_actionOrder;
    QSet<QString> m_wired;
    QHash<QString, QMenu *> m_menus;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_editorMenu = nullptr;
    QMenu *m_tabMenu = nullptr;

    std::unique_ptr<TEditorConfiguration> m_editorConfiguration;
    std::unique_ptr<IRemoteDocumentStore> m_remoteStore;
    class TRemoteTransferMonitor *m_remoteTransfers = nullptr; // child of the window

    QString m_productName = QStringLiteral("Corvenna");
    QString m_lastFolder; // of the file dialogs
    int m_untitledCounter = 0;
    int m_documentCount = 0;
    int m_previousCount = 0;
    bool m_previewMode = false;
    bool m_closeAfterUploads = false;
    bool m_checkingDisk = false;
    bool m_destroying = false;
    int m_screenUpdateDepth = 0;
    QRect m_savedBounds;
    bool m_savedMaximized = false;
    QTimer m_autoSaveTimer;
    QList<QPointer<QWidget>> m_hiddenForPreview;

    TRecoveryController *m_recovery = nullptr;
    bool m_endingQuietly = false;
    QPushButton *m_reopenRemote = nullptr;
    std::unique_ptr<TSessionState> m_remoteSession; // the remote documents not reopened yet
    std::unique_ptr<QTemporaryDir> m_remoteCopies;

    TUrlOpener m_urlOpener;
    std::function<QString()> m_documentRootProvider;
};
