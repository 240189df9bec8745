#pragma once

#include "run/tvConsoleRun.h"
#include "run/tvSyntaxCheck.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QStackedWidget;
class TBrowserFrame;
class ICommandHost;
class TLogForm;
class TOutputForm;
class TEditorForm;
class TRequestListModel;
class TRequestsPage;
struct THttpRequestRecord;

// The run and preview commands of the main window: syntax check, console run, script parameters,
// internal and external previews, server logs. Owns the checker, the console runner, the
// Output and Server Logs contents and the preview pane, all for the life of the window.
class TRunCommands : public QObject
{
    Q_OBJECT
public:
    // The action names of browser slots 0..4.
    static const QStringList &BrowserActionNames();

    explicit TRunCommands(ICommandHost &form);
    ~TRunCommands() override;

    // Creates the commands for form (once), makes the active project the source of the document
    // root, shows the project saved last, and returns them; they are the host's part TRunCommands.
    static TRunCommands *Install(ICommandHost &form);
    // Connects the commands to their actions through ICommandHost::Wire.
    void WireActions();
    // Install and WireActions: what the main window calls once while it is being made.
    static void Register(ICommandHost &form);

    void ExecSyntaxCheck();
    void ExecRunConsole();
    void ExecListArguments();
    void ExecScriptParameters();
    void ExecInternalPreview();
    void ExecExternalPreview();
    void PreviewInBrowser(int index);
    void UpdateBrowserActions();
    void ExecServerLogs();
    void ClosePreview();
    // The address of the active document (empty without one, or when its run copy failed).
    QString GetPreviewUrl();

    TOutputForm *OutputForm() const { return m_outputForm; }
    // The requests the internal server answered this session (the preview's "Requests" tab).
    TRequestListModel *Requests() const { return m_requests; }
    // The folder the running preview is served from because its file lies outside the document
    // root (empty when the preview is served from the root).
    QString PreviewFolder() const;
    // Makes the preview's folder a project (the bar's button): created, active and shown.
    void MakePreviewFolderProject();
    // Sends request row again into the preview pane (the Requests tab's "Repeat").
    void RepeatRequest(int row);
    // Opens file (or brings its document forward; a run copy leads to its document) and marks line.
    void GotoFileLine(const QString &file, int line);
    TLogForm *LogForm() const { return m_logForm; }
    // Made on first use: the embedded browser starts its engine only when a preview is asked for.
    TBrowserFrame *BrowserFrame();
    TSyntaxChecker &SyntaxChecker() { return m_checker; }
    TConsoleRunner &ConsoleRunner() { return m_console; }

    // Seams for tests and desktops without the usual programs.
    void SetTerminalLookup(std::function<std::optional<TTerminal>()> lookup) { m_findTerminal = std::move(lookup); }
    void SetProcessStarter(std::function<bool(const QString &, const QStringList &)> starter) { m_startProcess = std::move(starter); }
    // Runs when no interpreter is set and none is on the search path (default: the environment options).
    void SetNoInterpreterHandler(std::function<void()> handler) { m_noInterpreter = std::move(handler); }

signals:
    void SyntaxCheckShown(const QStringList &lines);
    // A request the internal server answered has reached the window (Output and Requests).
    void RequestShown(int status);

private:
    QString interpreter();
    void showOutput(const QStringList &lines);
    void gotoLine(int line, int column = 0);
    // Shows the documents again; endRoot also ends a preview served from a file's own folder.
    void leavePreview(bool endRoot = true);
    void requestAnswered(const THttpRequestRecord &record);
    void endPreviewRoot();
    TEditorForm *documentForFile(const QString &file) const;

    ICommandHost &m_form;
    TSyntaxChecker m_checker;
    TConsoleRunner m_console;
    // Widgets of the main window (the tool windows and the centre own them).
    TOutputForm *m_outputForm = nullptr;
    TLogForm *m_logForm = nullptr;
    TRequestListModel *m_requests = nullptr;
    QPointer<TBrowserFrame> m_browserFrame; // goes with the window's centre
    QStackedWidget *m_centre = nullptr;
    std::function<std::optional<TTerminal>()> m_findTerminal;
    std::function<bool(const QString &, const QStringList &)> m_startProcess;
    std::function<void()> m_noInterpreter;
};
