#include "tvRunCommands.h"

#include "Documents/tvEditorForm.h"
#include "Errors/tvExceptionForm.h"
#include "Host/ICommandHost.h"
#include "Host/TServices.h"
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
#include "tvScriptParametersForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QStackedWidget>

namespace {
const char *const cPostHeader = "Content-Type: application/x-www-form-urlencoded\r\n";
} // namespace

const QStringList &TRunCommands::BrowserActionNames()
{
    static const QStringList names{QStringLiteral("acPreviewInternetExplorer"), QStringLiteral("acPreviewFirefox"),
                                   QStringLiteral("acPreviewChrome"), QStringLiteral("acPreviewOpera"),
                                   QStringLiteral("acPreviewSafari")};
    return names;
}

TRunCommands::TRunCommands(ICommandHost &form)
    : QObject(form.Window())
    , m_form(form)
    , m_findTerminal([] { return TConsoleRun::FindTerminal(); })
    , m_startProcess([](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    })
{
    setObjectName(QStringLiteral("RunCommands"));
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
    if (!m_outputForm->parent())
        m_outputForm->setParent(m_form.Window(), Qt::Window);
    if (!m_logForm->parent())
        m_logForm->setParent(m_form.Window(), Qt::Window);
    connect(m_outputForm, &TOutputForm::LineActivated, this,
            [this](const QString &, int line, int column) { gotoLine(line, column); });
    connect(&m_checker, &TSyntaxChecker::Finished, this, &TRunCommands::showOutput);
    connect(&m_console, &TConsoleRunner::StartFailed, this, [](const QString &error) { ShowError(error); });

    // The preview pane shares the centre with the documents and covers them while it is shown.
    m_centre = m_form.CentreStack();
    m_form.OnPreviewCloseRequested(this, [this] { ClosePreview(); });
}

TBrowserFrame *TRunCommands::BrowserFrame()
{
    if (m_browserFrame)
        return m_browserFrame;
    m_browserFrame = new TBrowserFrame;
    m_centre->addWidget(m_browserFrame);
    connect(m_browserFrame, &TBrowserFrame::CloseRequested, this, &TRunCommands::leavePreview);
    connect(m_browserFrame, &TBrowserFrame::TitleChanged, this, [this](const QString &title) {
        if (m_form.PreviewMode() && !title.isEmpty())
            m_form.Window()->setWindowTitle(title);
    });
    return m_browserFrame;
}

TRunCommands::~TRunCommands()
{
    if (m_browserFrame)
        m_browserFrame->ReleaseBrowser();
}

TRunCommands *TRunCommands::Install(ICommandHost &form)
{
    if (auto *existing = form.Part<TRunCommands>())
        return existing;
    auto *commands = new TRunCommands(form);
    form.AddPart(commands);
    TActiveProject &project = form.Services().ActiveProject();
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
        TScreenUpdateGuard hourglass(&m_form);
        script = m_form.PrepareRunFile();
    }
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
    const auto terminal = m_findTerminal();
    if (!terminal) {
        ShowError(QStringLiteral("No terminal program was found. Install one, for example xterm."));
        return;
    }
    if (m_console.IsRunning()) {
        ReportError(QLatin1String(cProcessRunningText), QStringLiteral("TProcessError"));
        return;
    }
    const QString script = m_form.PrepareRunFile();
    if (script.isEmpty())
        return;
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
        ShowError(QStringLiteral("No terminal program was found. Install one, for example xterm."));
        return;
    }
    if (const TResult<void> started = m_console.Run(*terminal, {perl, QStringLiteral("-h")}, QDir::homePath()); !started)
        ShowError(started.error());
}

void TRunCommands::ExecScriptParameters()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return;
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
    input.QueryString = document->RequestMethod() == 0 ? document->BuildQueryString() : QString();
    if (!input.RemoteDocument) {
        input.PreviewFile = m_form.PrepareRunFile();
        if (input.PreviewFile.isEmpty())
            return QString();
    }
    return ::GetPreviewUrl(input);
}

void TRunCommands::ExecInternalPreview()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return;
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
    m_form.SetPreviewMode(true);
    m_centre->setCurrentWidget(frame);
    frame->ShowPreview(url, postData, headers);
}

void TRunCommands::ClosePreview()
{
    if (m_browserFrame && m_browserFrame->isEnabled())
        m_browserFrame->ClosePreview();
    leavePreview();
}

void TRunCommands::leavePreview()
{
    m_centre->setCurrentIndex(0);
    m_form.SetPreviewMode(false);
    m_form.Window()->setWindowTitle(m_form.ProductName());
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
    if (program.isEmpty() || !QFileInfo(program).isFile())
        return;
    const QString url = GetPreviewUrl();
    if (!url.isEmpty() && !m_startProcess(program, {url}))
        ShowError(QStringLiteral("Cannot start \"%1\".").arg(program));
}

void TRunCommands::UpdateBrowserActions()
{
    for (int i = 0; i < BrowserActionNames().size(); ++i)
        if (QAction *action = m_form.Action(BrowserActionNames().at(i))) {
            const QString program = m_form.Services().Configuration().WebBrowser(i);
            action->setVisible(!program.isEmpty() && QFileInfo(program).isFile());
        }
}

void TRunCommands::ExecServerLogs()
{
    if (TDockableForm *dock = m_form.ToolWindows()->Find(QStringLiteral("ServerLogs")))
        dock->showAndActivate();
}
