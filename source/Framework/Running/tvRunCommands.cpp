/*
 * Binds the run actions to the host window: syntax check, console run, script parameters, the
 * internal preview and the external browsers. The constructor places the Output and Server Logs
 * forms in their docks. It also registers an observer with the internal HTTP module that queues
 * each answered request onto the application's thread, and hooks the host's preview-close request.
 * The browser frame and its Requests page are created on first preview and stacked over the
 * documents in the centre. The host's PreviewMode and the active project's PreviewRoot record
 * whether the preview is up and which extra folder is served. GetPreviewUrl may set that root, and
 * endPreviewRoot clears it.
 */
#include "tvRunCommands.h"

#include "Documents/tvEditorForm.h"
#include "Errors/tvExceptionForm.h"
#include "Host/ICommandHost.h"
#include "Host/TServices.h"
#include "Projects/tvProjectCommands.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvToolWindows.h"
#include "http/tvHttpModule.h"
#include "run/tvActiveProject.h"
#include "run/tvPreviewUrl.h"
#include "settings/tvConfiguration.h"
#include "tvBrowserFrame.h"
#include "tvLogForm.h"
#include "tvOutputForm.h"
#include "tvRequestsPage.h"
#include "tvScriptParametersForm.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QStackedWidget>

namespace {
// Sent along with the body when a document's request method is 1, the case in which BuildPostData
// supplies the body.
const char *const cPostHeader = "Content-Type: application/x-www-form-urlencoded\r\n";
} // namespace

// Names what was looked for, so that the user knows what to install.
static QString NoTerminalText()
{
    return QStringLiteral("No terminal program was found on the search path (looked for %1). Install one, for "
                          "example xterm.")
        .arg(TConsoleRun::KnownTerminals().join(QLatin1String(", ")));
}

const QStringList &TRunCommands::BrowserActionNames()
{
    // A browser's position in this list is the index passed to Configuration().WebBrowser and
    // PreviewInBrowser, so the order must match the configured browsers.
    static const QStringList names{QStringLiteral("acPreviewInternetExplorer"), QStringLiteral("acPreviewFirefox"),
                                   QStringLiteral("acPreviewChrome"), QStringLiteral("acPreviewOpera"),
                                   QStringLiteral("acPreviewSafari")};
    return names;
}

// Terminal lookup and detached process start are kept as callables. By default they use
// TConsoleRun::FindTerminal and QProcess::startDetached, and the run commands call only these
// members.
TRunCommands::TRunCommands(ICommandHost &form)
    : QObject(form.Window())
    , m_form(form)
    , m_findTerminal([] { return TConsoleRun::FindTerminal(); })
    , m_startProcess([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
{
    setObjectName(QStringLiteral("RunCommands"));
    // Shared by the syntax check and the console run. It opens the environment options when that
    // action exists and is enabled, and otherwise shows a warning instead.
    m_noInterpreter = [this] {
        // The environment options are where the interpreter is set; without them, say what is missing.
        QAction *options = m_form.Action(QStringLiteral("acEnvironmentOptions"));
        if (options && options->isEnabled())
            options->trigger();
        else
            ShowWarning(QStringLiteral("No Perl interpreter is set and none was found on the search path. "
                                       "Set its path in the environment options."));
    };

    // Output and Server Logs fill the tool windows the main window made for them.
    m_outputForm = new TOutputForm;
    m_logForm = new TLogForm;
    if (TToolWindows *windows = m_form.ToolWindows()) {
        if (TDockableForm *dock = windows->Find(QStringLiteral("Output")))
            dock->setWidget(m_outputForm);
        if (TDockableForm *dock = windows->Find(QStringLiteral("ServerLogs")))
            dock->setWidget(m_logForm);
    }
    // A form that no dock took is made a top-level window parented to the main window, so it is
    // never left without an owner.
    if (!m_outputForm->parent())
        m_outputForm->setParent(m_form.Window(), Qt::Window);
    if (!m_logForm->parent())
        m_logForm->setParent(m_form.Window(), Qt::Window);
    connect(m_outputForm, &TOutputForm::LineActivated, this,
            [this](const QString &, int line, int column) { gotoLine(line, column); });
    connect(m_outputForm, &TOutputForm::FileLineActivated, this, &TRunCommands::GotoFileLine);
    connect(&m_checker, &TSyntaxChecker::Finished, this, &TRunCommands::showOutput);
    connect(&m_console, &TConsoleRunner::StartFailed, this, [](const QString &error) { ShowError(error); });

    // Every request the internal server answers reaches the Output window and the Requests tab.
    // The server reports on its connection threads; the record is handed to this thread.
    m_requests = new TRequestListModel(this);
    // The queued lambda runs later on the application's thread. If these commands are destroyed in
    // the meantime, self is null and the record is dropped instead of reaching a deleted object.
    QPointer<TRunCommands> self(this);
    m_form.Services().HttpModule().SetRequestObserver([self](const THttpRequestRecord &record) {
        // With no application instance the record is dropped.
        if (QCoreApplication *application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [self, record] {
                    if (self)
                        self->requestAnswered(record);
                },
                Qt::QueuedConnection);
    });

    // The preview pane shares the centre with the documents and covers them while it is shown.
    m_centre = m_form.CentreStack();
    m_form.OnPreviewCloseRequested(this, [this] { ClosePreview(); });
}

TBrowserFrame *TRunCommands::BrowserFrame()
{
    // The frame is created once and reused. Its Requests page shares m_requests, so rows added
    // before the first preview are already listed.
    if (m_browserFrame)
        return m_browserFrame;
    m_browserFrame = new TBrowserFrame;
    // The frame is added behind the documents. leavePreview goes back to index 0, which is the
    // documents' page.
    m_centre->addWidget(m_browserFrame);
    connect(m_browserFrame, &TBrowserFrame::CloseRequested, this, [this] { leavePreview(); });
    connect(m_browserFrame, &TBrowserFrame::MakeProjectRequested, this, &TRunCommands::MakePreviewFolderProject);
    auto *requests = new TRequestsPage(m_requests);
    m_browserFrame->SetRequestsPage(requests);
    connect(requests, &TRequestsPage::ScriptActivated, this, [this](const QString &file) { GotoFileLine(file, 0); });
    connect(requests, &TRequestsPage::RepeatRequested, this, &TRunCommands::RepeatRequest);
    // The window title follows the page title only while preview mode is on, and an empty title is
    // ignored.
    connect(m_browserFrame, &TBrowserFrame::TitleChanged, this, [this](const QString &title) {
        if (m_form.PreviewMode() && !title.isEmpty())
            m_form.Window()->setWindowTitle(title);
    });
    return m_browserFrame;
}

TRunCommands::~TRunCommands()
{
    // Clears the observer first so the server stops calling into these commands. Records already
    // queued are caught by the QPointer check.
    m_form.Services().HttpModule().SetRequestObserver({});
    if (m_browserFrame)
        m_browserFrame->ReleaseBrowser();
}

TRunCommands *TRunCommands::Install(ICommandHost &form)
{
    // Install returns the existing part on a second call, without creating or wiring anything
    // again.
    if (auto *existing = form.Part<TRunCommands>())
        return existing;
    auto *commands = new TRunCommands(form);
    form.AddPart(commands);
    TActiveProject &project = form.Services().ActiveProject();
    // The project is captured by reference, so each call reads the document root that is current
    // at that moment.
    form.SetDocumentRootProvider([&project] { return project.GetDocumentRoot(); });
    project.ShowProject(form.Services().Configuration().Project);
    commands->UpdateBrowserActions();
    return commands;
}

void TRunCommands::Register(ICommandHost &form) { Install(form)->WireActions(); }

void TRunCommands::WireActions()
{
    m_form.Wire("acSyntaxCheck", [this] { ExecSyntaxCheck(); });
    m_form.Wire("acRunConsole", [this] { ExecRunConsole(); });
    m_form.Wire("acScriptParameters", [this] { ExecScriptParameters(); });
    m_form.Wire("acInternalPreview", [this] { ExecInternalPreview(); });
    m_form.Wire("acPreviewDefault", [this] { ExecExternalPreview(); });
    // Each browser action is wired to its index: acPreviewFirefox calls PreviewInBrowser(1).
    for (int i = 0; i < BrowserActionNames().size(); ++i)
        m_form.Wire(BrowserActionNames().at(i).toLatin1().constData(), [this, i] { PreviewInBrowser(i); });
}

QString TRunCommands::interpreter() { return TSyntaxCheck::ResolveInterpreter(m_form.Services().Configuration().Cgi); }

void TRunCommands::ExecSyntaxCheck()
{
    if (!m_form.ActiveDocument())
        return;
    const QString perl = interpreter();
    if (perl.isEmpty()) {
        m_noInterpreter();
        return;
    }
    // One check at a time: a request while one runs is dropped, before any run copy is written.
    if (m_checker.IsRunning())
        return;
    const QString switches = TSyntaxCheck::SwitchForLevel(m_form.Services().Configuration().SyntaxChecking);
    QString script;
    {
        // The guard covers only writing the run copy. The check itself runs asynchronously, and
        // its lines come back through Finished into showOutput.
        TScreenUpdateGuard hourglass(&m_form);
        script = m_form.PrepareRunFile();
    }
    // An empty path means no run copy was prepared, so nothing starts and the Output window is not
    // shown.
    if (script.isEmpty())
        return;
    m_checker.Start(perl, switches, script);
    if (TDockableForm *dock = m_form.ToolWindows()->Find(QStringLiteral("Output")))
        dock->showAndActivate();
}

void TRunCommands::showOutput(const QStringList &lines)
{
    m_outputForm->ShowOutput(lines);
    emit SyntaxCheckShown(lines);
}

void TRunCommands::gotoLine(int line, int column)
{
    // Arguments go column first, then line. Column is raised to at least 1, so a reported column
    // of 0 marks column 1.
    if (TEditorForm *document = m_form.ActiveDocument())
        document->GotoLineAndMark(qMax(1, column), line);
}

void TRunCommands::ExecRunConsole()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return;
    const QString perl = interpreter();
    if (perl.isEmpty()) {
        m_noInterpreter();
        return;
    }
    // The checks run in order: document, interpreter, terminal, then no console already running.
    // The run copy is prepared only after all of them pass, and the first failure ends the
    // command.
    const auto terminal = m_findTerminal();
    if (!terminal) {
        ShowError(NoTerminalText());
        return;
    }
    if (m_console.IsRunning()) {
        ReportError(QLatin1String(cProcessRunningText), QStringLiteral("TProcessError"));
        return;
    }
    const QString script = m_form.PrepareRunFile();
    if (script.isEmpty())
        return;
    // The start folder is the document's StartDirectory, or the run copy's folder when that is
    // empty. A run copy /tmp/x/run.pl gives /tmp/x.
    const QString folder = document->StartDirectory().isEmpty() ? QFileInfo(script).absolutePath()
                                                                : document->StartDirectory();
    const TResult<QStringList> command =
        TConsoleRun::ScriptCommand(perl, document->Switches(), script, document->ScriptArguments());
    if (!command) {
        ShowError(command.error());
        return;
    }
    if (const TResult<void> started = m_console.Run(*terminal, command.value(), folder); !started)
        ShowError(started.error());
}

void TRunCommands::ExecListArguments()
{
    const QString perl = interpreter();
    if (perl.isEmpty())
        return;
    const auto terminal = m_findTerminal();
    if (!terminal) {
        ShowError(NoTerminalText());
        return;
    }
    // Shows perl -h in a terminal started in the home folder. Unlike the other commands, a missing
    // interpreter just does nothing here.
    if (const TResult<void> started = m_console.Run(*terminal, {perl, QStringLiteral("-h")}, QDir::homePath()); !started)
        ShowError(started.error());
}

void TRunCommands::ExecScriptParameters()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return;
    // The dialog is modal and lives on the stack. The document's settings change only when it is
    // accepted.
    TScriptParametersForm dialog(m_form.Window());
    dialog.SetParameters({document->Switches(), document->ScriptArguments(), document->StartDirectory(),
                          document->RequestMethod(), document->Parameters()});
    dialog.SetListArgumentsHandler([this] { ExecListArguments(); });
    if (Prompter().RunDialog(dialog) != QDialog::Accepted)
        return;
    const TScriptParameters result = dialog.Parameters();
    document->SetSwitches(result.Switches);
    document->SetScriptArguments(result.ScriptArguments);
    document->SetStartDirectory(result.StartDirectory);
    // Parameters() is assigned in place through the reference it returns.
    document->Parameters() = result.Parameters;
    document->SetRequestMethod(result.RequestMethod);
}

QString TRunCommands::GetPreviewUrl()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return QString();
    TActiveProject &project = m_form.Services().ActiveProject();
    TProjectManager &store = m_form.Services().Projects();
    // The project store is pointed at the active project before the Read calls below, which read
    // its server and URL settings.
    store.SelectProject(project.ProjectGuid());
    const TConfiguration &settings = m_form.Services().Configuration();
    TPreviewUrlInput input;
    input.RemoteDocument = !document->IsLocal();
    input.ServerKind = store.ReadHttpServer();
    input.LocalUrl = store.ReadLocalURL();
    input.RemoteUrl = store.ReadRemoteURL();
    input.RemotePath = store.ReadRemotePath();
    input.RemoteName = document->RemoteName();
    input.Port = m_form.Services().HttpModule().DefaultPort();
    input.DocumentRoot = project.GetDocumentRoot();
    input.ServerUrl = settings.ServerUrl;
    input.RequestMethod = document->RequestMethod();
    // Only method 0 gets a query string in the URL. Method 1 sends its fields as a POST body,
    // built in ExecInternalPreview.
    input.QueryString = document->RequestMethod() == 0 ? document->BuildQueryString() : QString();
    if (!input.RemoteDocument) {
        // A local document is previewed through its run copy. If preparing it fails, the URL is
        // empty and every caller then does nothing.
        input.PreviewFile = m_form.PrepareRunFile();
        if (input.PreviewFile.isEmpty())
            return QString();
        if (input.ServerKind == pskInternal) {
            // A saved file outside the document root (or with no project at all) is served from
            // its own folder for this preview; an unsaved one has its run copy in the root.
            QString previewRoot;
            if (QFileInfo(document->FileName()).isFile()) {
                const TPreviewPlace place = PreviewPlaceFor(input.DocumentRoot, input.PreviewFile);
                // When a file lies outside the root in a folder too wide to serve, the preview is
                // refused with a warning and the preview root stays unchanged.
                if (place.Outside && IsTooWideToServe(place.Root)) {
                    ShowWarning(QStringLiteral("%1 %2, and its own folder %3 is not served for a preview: it holds "
                                               "far more than the page. Move the file into a folder of its own, or open "
                                               "a project that holds it.")
                                    .arg(QDir::toNativeSeparators(place.File),
                                         project.ProjectGuid().isNull() ? QStringLiteral("is in no project")
                                                                        : QStringLiteral("lies outside the project's folder"),
                                         QDir::toNativeSeparators(place.Root)));
                    return QString();
                }
                input.DocumentRoot = place.Root;
                input.PreviewFile = place.File;
                // previewRoot stays empty unless the file lies outside the document root. A file
                // inside the root, or an unsaved one, therefore clears any earlier preview root.
                if (place.Outside)
                    previewRoot = place.Root;
            }
            // Server settings are pushed only when the root actually changes.
            if (previewRoot != project.PreviewRoot()) {
                project.SetPreviewRoot(previewRoot);
                project.UpdateServerSettings();
            }
        }
    }
    return ::GetPreviewUrl(input);
}

void TRunCommands::ExecInternalPreview()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return;
    // Server settings are refreshed before the URL is built. GetPreviewUrl may change the preview
    // root and push them again.
    m_form.Services().ActiveProject().UpdateServerSettings();
    const QString url = GetPreviewUrl();
    if (url.isEmpty())
        return;
    QByteArray postData;
    QString headers;
    if (document->RequestMethod() == 1) {
        postData = document->BuildPostData();
        headers = QLatin1String(cPostHeader);
    }
    TBrowserFrame *frame = BrowserFrame();
    // Preview mode is turned on and the frame raised over the documents before the page loads.
    m_form.SetPreviewMode(true);
    m_centre->setCurrentWidget(frame);
    frame->ShowPreview(url, postData, headers);
    // A non-empty preview root means the page is served from its own folder. The bar says why and
    // carries the offer that leads to MakePreviewFolderProject.
    if (const QString folder = PreviewFolder(); !folder.isEmpty()) {
        const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
        frame->ShowFolderBar(folder, m_form.Services().ActiveProject().ProjectGuid().isNull()
                                         ? QStringLiteral("No project is open: %1 is served as the document root for this preview.").arg(shown)
                                         : QStringLiteral("This file is outside the project's folder: %1 is served as the document root for this preview.").arg(shown));
    }
    else
        frame->HideFolderBar();
}

QString TRunCommands::PreviewFolder() const { return m_form.Services().ActiveProject().PreviewRoot(); }

void TRunCommands::MakePreviewFolderProject()
{
    const QString folder = PreviewFolder();
    if (folder.isEmpty())
        return;
    // A null id means no project was created, so nothing changes.
    const QUuid guid = CreateFolderProject(m_form, folder);
    if (guid.isNull())
        return;
    // The project's root is the folder the page came from, so the page stays as it is.
    if (m_browserFrame) {
        TProjectManager &store = m_form.Services().Projects();
        store.SelectProject(guid);
        m_browserFrame->ShowFolderBarDone(
            QStringLiteral("The project \u201C%1\u201D was created for %2 and is now the active project.")
                .arg(store.ReadProjectName(), QDir::toNativeSeparators(QDir::cleanPath(folder))));
    }
}

void TRunCommands::RepeatRequest(int row)
{
    // A row index outside the model is ignored.
    if (row < 0 || row >= m_requests->rowCount())
        return;
    // This is a copy, so it does not depend on later changes to the model's rows.
    const THttpRequestRecord record = m_requests->Record(row);
    if (!TRequestsPage::CanRepeat(record))
        return;
    // Sent to the server as it runs now (its port may have changed since).
    QString url = QString::fromUtf8(record.Target);
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        url = QStringLiteral("http://127.0.0.1:%1").arg(m_form.Services().HttpModule().DefaultPort()) + url;
    // The body's type and the script's own headers go again; the browser adds the rest (cookies too).
    QString headers;
    // Only Content-Type and names starting with "X-" or "x-" are sent again. For example,
    // X-Requested-With is kept and Cookie is dropped.
    for (const auto &[name, value] : record.Headers)
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0 || name.startsWith("X-") || name.startsWith("x-"))
            headers += QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value) + QStringLiteral("\r\n");
    TBrowserFrame *frame = BrowserFrame();
    m_form.SetPreviewMode(true);
    m_centre->setCurrentWidget(frame);
    frame->ShowPreviewTab();
    // The Requests tab stays reachable, but the preview tab is shown for the result. The last
    // argument is true only for POST, so the body is sent only then.
    frame->ShowPreview(url, record.Body, headers, record.Method == "POST");
}

void TRunCommands::requestAnswered(const THttpRequestRecord &record)
{
    m_requests->Add(record);
    // Only requests that ran a script reach the Output window; the others appear only in the
    // Requests tab.
    if (!record.ScriptFile.isEmpty()) {
        m_outputForm->AddRequest(record.Summary(), record.Status, record.StandardError);
        // With standard error lines, the Output window is set to appear once the preview ends,
        // instead of covering the preview now.
        if (!record.StandardError.isEmpty())
            if (TToolWindows *windows = m_form.ToolWindows())
                windows->ShowWhenPreviewEnds(windows->Find(QStringLiteral("Output")));
    }
    emit RequestShown(record.Status);
}

TEditorForm *TRunCommands::documentForFile(const QString &file) const
{
    // Two names are the same file when their canonical paths match. For a file that does not exist
    // the canonical path is empty, so the cleaned absolute paths are compared instead. An empty
    // name never matches.
    const auto same = [](const QString &a, const QString &b) {
        if (a.isEmpty() || b.isEmpty())
            return false;
        const QString realA = QFileInfo(a).canonicalFilePath();
        const QString realB = QFileInfo(b).canonicalFilePath();
        if (!realA.isEmpty() && realA == realB)
            return true;
        return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    };
    for (TEditorForm *document : m_form.Documents()) {
        if (!document->IsLocal())
            continue;
        const QString name = document->FileName();
        // A modified document runs from a copy beside its file; an unsaved one from a copy in the root.
        const QString copy = QFileInfo(name).isFile()
                                 ? TEditorForm::RunCopyName(name)
                                 : m_form.DocumentRoot() + QLatin1Char('/') + TEditorForm::RunCopyName(QFileInfo(name).fileName());
        if (same(file, name) || same(file, copy))
            return document;
    }
    return nullptr;
}

void TRunCommands::GotoFileLine(const QString &file, int line)
{
    TEditorForm *document = documentForFile(file);
    if (!document) {
        // A file that is neither open nor on disk is ignored.
        if (!QFileInfo(file).isFile())
            return;
        document = m_form.OpenDocument(file, false, 0);
        if (!document)
            return;
    }
    // The document is under the preview: the preview steps aside and stays loaded.
    if (m_form.PreviewMode())
        leavePreview(false);
    m_form.ActivateDocument(document);
    if (line > 0)
        document->GotoLineAndMark(1, line);
}

void TRunCommands::ClosePreview()
{
    // The frame is asked to close its page only while it is enabled. The view leaves the preview
    // either way.
    if (m_browserFrame && m_browserFrame->isEnabled())
        m_browserFrame->ClosePreview();
    leavePreview();
}

void TRunCommands::leavePreview(bool endRoot)
{
    if (endRoot)
        endPreviewRoot();
    // Index 0 of the centre stack is the documents' page.
    m_centre->setCurrentIndex(0);
    m_form.SetPreviewMode(false);
    m_form.Window()->setWindowTitle(m_form.ProductName());
}

void TRunCommands::endPreviewRoot()
{
    TActiveProject &project = m_form.Services().ActiveProject();
    // When there is no preview root, nothing is reset and the server is not touched.
    if (project.PreviewRoot().isEmpty())
        return;
    project.SetPreviewRoot(QString());
    project.UpdateServerSettings();
    if (m_browserFrame)
        m_browserFrame->HideFolderBar();
}

void TRunCommands::ExecExternalPreview()
{
    if (!m_form.ActiveDocument())
        return;
    const QString url = GetPreviewUrl();
    if (!url.isEmpty())
        m_form.OpenUrl(url);
}

void TRunCommands::PreviewInBrowser(int index)
{
    if (!m_form.ActiveDocument())
        return;
    const QString program = m_form.Services().Configuration().WebBrowser(index);
    // The configured browser must exist as a file. The same test hides the action in
    // UpdateBrowserActions.
    if (program.isEmpty() || !QFileInfo(program).isFile())
        return;
    const QString url = GetPreviewUrl();
    // An empty URL starts nothing and reports nothing. Only a failed start shows an error.
    if (!url.isEmpty() && !m_startProcess(program, {url}))
        ShowError(QStringLiteral("Cannot start the browser \"%1\" to open %2.").arg(program, url));
}

void TRunCommands::UpdateBrowserActions()
{
    for (int i = 0; i < BrowserActionNames().size(); ++i)
        if (QAction *action = m_form.Action(BrowserActionNames().at(i))) {
            const QString program = m_form.Services().Configuration().WebBrowser(i);
            // The action is shown only when its configured program is set and exists as a file,
            // which is the same test PreviewInBrowser applies.
            action->setVisible(!program.isEmpty() && QFileInfo(program).isFile());
        }
}

void TRunCommands::ExecServerLogs()
{
    // Does nothing when there is no Server Logs dock.
    if (TDockableForm *dock = m_form.ToolWindows()->Find(QStringLiteral("ServerLogs")))
        dock->showAndActivate();
}
