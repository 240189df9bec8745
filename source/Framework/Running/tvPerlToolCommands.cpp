/*
 * Runs perltidy, perlcritic and perldoc for the active editor document, plus module lookup, and
 * shows results in the Output tool window, the documentation form and the status bar. Install
 * creates one instance per command host, installing TRunCommands first, and Register wires the
 * menu actions. Each tool run keeps state between its start and its Finished handler: m_tidyRun
 * holds the text snapshot for tidyFinished, m_criticName, m_criticSeverity and m_criticAppends
 * carry over to criticFinished, and m_docFallback waits for a NotFound. After each syntax check a
 * critic run may follow, appending to the check's lines instead of replacing them.
 */
#include "tvPerlToolCommands.h"

#include "Documents/tvEditorForm.h"
#include "Editing/tvEditorModule.h"
#include "Help/tvPerlDocForm.h"
#include "Host/ICommandHost.h"
#include "Host/TServices.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvToolWindows.h"
#include "perl/tvPerlModules.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "tvOutputForm.h"
#include "tvRunCommands.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QRegularExpression>
#include <QStatusBar>

namespace {

// Name of the dock that hosts the documentation form, used at construction and in
// ShowDocumentation.
const QString cDocWindow = QStringLiteral("PerlDocumentation");

// The caret's line without its break, and the caret's index in it.
QString caretLine(QsciScintilla *editor, int *index)
{
    int line = 0;
    editor->getCursorPosition(&line, index);
    QString text = editor->text(line);
    // Both break characters are chopped, so "my $x;\r\n" becomes "my $x;"; the caret index still
    // points into the same text.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

QString displayName(const TEditorForm *document)
{
    // Local files show their native path; others show their remote name.
    return document->IsLocal() ? QDir::toNativeSeparators(document->FileName()) : document->RemoteName();
}

} // namespace

TPerlToolCommands::TPerlToolCommands(ICommandHost &form, TRunCommands &run)
    : QObject(form.Window())
    , m_form(form)
    , m_run(run)
{
    setObjectName(QStringLiteral("PerlToolCommands"));
    connect(&m_tidy, &TToolProcess::Finished, this, &TPerlToolCommands::tidyFinished);
    connect(&m_critic, &TToolProcess::Finished, this, &TPerlToolCommands::criticFinished);
    // A tool that cannot start replaces the Output list with a single error line.
    for (TToolProcess *runner : {&m_tidy, &m_critic})
        connect(runner, &TToolProcess::StartFailed, this, [this](const QString &error) {
            showLines({{error, olcError, 0, 0}}, false);
        });

    m_docForm = new TPerlDocForm;
    if (TToolWindows *windows = m_form.ToolWindows())
        if (TDockableForm *dock = windows->Find(cDocWindow))
            dock->setWidget(m_docForm);
    // Without a dock the form becomes a separate window owned by the main window, so it is still
    // freed with it.
    if (!m_docForm->parent())
        m_docForm->setParent(m_form.Window(), Qt::Window);
    connect(&m_doc, &TPerlDocLookup::Found, this, [this](const QString &term, const QString &title, const QString &html) {
        m_docForm->ShowPage(title, html);
        emit DocumentationShown(term, true);
    });
    connect(&m_doc, &TPerlDocLookup::NotFound, this, [this](const QString &term, const QString &reason) {
        m_docForm->ShowMessage(QStringLiteral("%1\nThe online documentation was opened instead.").arg(reason));
        // The fallback is the one stored by the last ShowDocumentation and may be empty, so it is
        // checked before the call.
        if (m_docFallback)
            m_docFallback(term);
        emit DocumentationShown(term, false);
    });

    // After each syntax check, when the environment options ask for it.
    connect(&m_run, &TRunCommands::SyntaxCheckShown, this, [this] {
        if (m_form.Services().Configuration().Read(Settings::CriticAfterSyntaxCheck))
            runCritic(true);
    });
}

TPerlToolCommands::~TPerlToolCommands() = default;

TPerlToolCommands *TPerlToolCommands::Install(ICommandHost &form)
{
    // Installing twice returns the first instance, so actions and connections are not duplicated.
    if (auto *existing = form.Part<TPerlToolCommands>())
        return existing;
    auto *commands = new TPerlToolCommands(form, *TRunCommands::Install(form));
    form.AddPart(commands);
    return commands;
}

void TPerlToolCommands::Register(ICommandHost &form) { Install(form)->WireActions(); }

void TPerlToolCommands::WireActions()
{
    m_form.Wire("acTidy", [this] { ExecTidy(); });
    m_form.Wire("acCritic", [this] { ExecCritic(); });
    m_form.Wire("acStopPerlTool", [this] { StopTools(); });
}

// Busy while any of the three tools, tidy, critic or the documentation lookup, is running.
bool TPerlToolCommands::IsBusy() const { return m_tidy.IsRunning() || m_critic.IsRunning() || m_doc.IsRunning(); }

QString TPerlToolCommands::interpreter()
{
    return TSyntaxCheck::ResolveInterpreter(m_form.Services().Configuration().Cgi);
}

// The tool beside the interpreter or on the search path; a missing one is said once, with the
// package that brings it.
QString TPerlToolCommands::findTool(TPerlTool tool)
{
    const QString program = TPerlTools::FindTool(tool, interpreter());
    if (program.isEmpty())
        ShowWarning(TPerlTools::MissingToolMessage(tool));
    return program;
}

QString TPerlToolCommands::projectFolder(const TEditorForm *document) const
{
    const QString project = m_form.Services().ActiveProject().LocalPath();
    // Order: the active project's local path if it is an existing folder, then the folder of a
    // local document with an absolute path, else empty.
    if (!project.isEmpty() && QFileInfo(project).isDir())
        return project;
    if (document && document->IsLocal() && QFileInfo(document->FileName()).isAbsolute())
        return QFileInfo(document->FileName()).absolutePath();
    return QString();
}

int TPerlToolCommands::timeLimitMs() const
{
    // The setting is in seconds and is raised to at least 1: 0 gives 1000 ms, 30 gives 30000 ms.
    return qMax(1, m_form.Services().Configuration().Read(Settings::PerlToolTimeOut)) * 1000;
}

void TPerlToolCommands::showLines(const QList<TOutputLine> &lines, bool append)
{
    m_run.OutputForm()->ShowLines(lines, append);
    // The Output dock is shown and activated on every call, so results are never hidden.
    if (TDockableForm *dock = m_form.ToolWindows()->Find(QStringLiteral("Output")))
        dock->showAndActivate();
}

// Status messages clear after 8000 ms.
void TPerlToolCommands::status(const QString &text) { m_form.Window()->statusBar()->showMessage(text, 8000); }

void TPerlToolCommands::StopTools()
{
    QStringList stopped;
    if (m_tidy.IsRunning()) {
        m_tidy.Cancel();
        // Clearing the snapshot makes any later Finished for this run find no document and change
        // nothing.
        m_tidyRun = TTidyRun();
        stopped << QStringLiteral("perltidy");
    }
    if (m_critic.IsRunning()) {
        m_critic.Cancel();
        stopped << QStringLiteral("perlcritic");
    }
    if (m_doc.IsRunning()) {
        m_doc.Cancel();
        m_docForm->ShowMessage(QStringLiteral("The lookup was stopped."));
        stopped << QStringLiteral("perldoc");
    }
    // One line names all stopped tools, e.g. "perltidy, perldoc stopped; the text is as it was."
    if (!stopped.isEmpty())
        showLines({{QStringLiteral("%1 stopped; the text is as it was.").arg(stopped.join(QStringLiteral(", "))),
                    olcOther, 0, 0}},
                  false);
}

// ---- tidy --------------------------------------------------------------------------------

void TPerlToolCommands::ExecTidy()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return;
    // Only one perltidy runs at a time, since m_tidyRun holds a single snapshot.
    if (m_tidy.IsRunning()) {
        status(QStringLiteral("perltidy is still running (Run > Stop Perl Tool ends it)."));
        return;
    }
    if (interpreter().isEmpty()) {
        ShowWarning(QStringLiteral("No Perl interpreter is set and none was found on the search path. "
                                   "Set its path in the environment options."));
        return;
    }
    const QString perltidy = findTool(TPerlTool::Tidy);
    if (perltidy.isEmpty())
        return;
    QsciScintilla *editor = document->Editor;
    TTidyRun run;
    run.Document = document;
    run.WholeDocument = !editor->hasSelectedText();
    if (run.WholeDocument) {
        run.FirstLine = 0;
        run.LineCount = editor->lines();
    } else {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        if (indexTo == 0 && lineTo > lineFrom)
            --lineTo; // a selection of whole lines ends at the start of the next one
        run.FirstLine = lineFrom;
        run.LineCount = lineTo - lineFrom + 1;
    }
    // Each editor line keeps its break, so Original is the exact text that will be replaced.
    for (int line = run.FirstLine; line < run.FirstLine + run.LineCount; ++line)
        run.Original += editor->text(line);
    const QString rc = TPerlTools::FindRcFile(QStringLiteral(".perltidyrc"),
                                              m_form.Services().Configuration().Read(Settings::TidyProfile),
                                              projectFolder(document), QDir::homePath());
    const TToolCommand command = TPerlTools::TidyCommand(perltidy, rc);
    m_tidy.SetTimeLimitMs(timeLimitMs());
    TToolProcess::TRequest request;
    request.Program = command.Program;
    request.Arguments = command.Arguments;
    request.WorkingFolder = projectFolder(document);
    request.Input = run.Original.toUtf8();
    // An empty text starts nothing and leaves m_tidyRun and the status bar untouched.
    if (request.Input.isEmpty())
        return;
    m_tidyRun = run;
    status(QStringLiteral("perltidy is running..."));
    m_tidy.Start(request);
}

void TPerlToolCommands::tidyFinished(const TToolOutput &output)
{
    // The snapshot is copied and cleared first, so the next run may start while this result is
    // still applied.
    const TTidyRun run = m_tidyRun;
    m_tidyRun = TTidyRun();
    TEditorForm *document = run.Document;
    if (!document)
        return; // closed meanwhile
    const QString name = displayName(document);
    if (!output.Succeeded()) {
        QList<TOutputLine> lines;
        const QString why = output.TimedOut
                                ? QStringLiteral("perltidy did not finish within %1 s and was ended").arg(timeLimitMs() / 1000)
                                : QStringLiteral("perltidy found errors");
        lines << TOutputLine{QStringLiteral("%1: %2; the text was left as it is.").arg(name, why), olcError, 0, 0};
        lines << TPerlTools::TidyErrorLines(output.StandardError, QFileInfo(name).fileName(), run.FirstLine);
        showLines(lines, false);
        emit TidyFinished(false);
        return;
    }
    // The text may have changed while perltidy ran: then the result belongs to another text.
    QString now;
    // The loop stops at the current line count: if the document shrank, the shorter text differs
    // from Original and nothing is replaced.
    for (int line = run.FirstLine; line < run.FirstLine + run.LineCount && line < document->Editor->lines(); ++line)
        now += document->Editor->text(line);
    if (now != run.Original) {
        status(QStringLiteral("The text changed while perltidy ran; nothing was replaced. Run Tidy again."));
        emit TidyFinished(false);
        return;
    }
    const QString tidied = TPerlTools::KeepFinalBreak(run.Original, QString::fromUtf8(output.StandardOutput));
    if (tidied == run.Original) {
        status(QStringLiteral("%1 is tidy already.").arg(QFileInfo(name).fileName()));
        emit TidyFinished(false);
        return;
    }
    QStringList oldLines = run.Original.split(QLatin1Char('\n'));
    QStringList newLines = tidied.split(QLatin1Char('\n'));
    // Old and new texts are split into lines and mapped onto each other, and ReplaceLines receives
    // the tidied text with that map.
    document->ReplaceLines(run.FirstLine, run.LineCount, tidied, TPerlTools::MapLines(oldLines, newLines));
    status(run.WholeDocument ? QStringLiteral("%1 was tidied (Undo takes it back).").arg(QFileInfo(name).fileName())
                             : QStringLiteral("The selection was tidied (Undo takes it back)."));
    emit TidyFinished(true);
}

// ---- critic ------------------------------------------------------------------------------

void TPerlToolCommands::ExecCritic() { runCritic(false); }

void TPerlToolCommands::runCritic(bool afterSyntaxCheck)
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return;
    // A run triggered by a syntax check while perlcritic is busy is dropped without a message.
    if (m_critic.IsRunning()) {
        if (!afterSyntaxCheck)
            status(QStringLiteral("perlcritic is still running (Run > Stop Perl Tool ends it)."));
        return;
    }
    if (interpreter().isEmpty())
        return; // the syntax check has already asked for one
    const QString perlcritic = findTool(TPerlTool::Critic);
    if (perlcritic.isEmpty())
        return;
    // perlcritic reads the current text, saved or not, from a copy named like the document, so
    // that its policies for scripts and modules see the right kind of file.
    if (!m_scratch || !m_scratch->isValid())
        m_scratch = std::make_unique<QTemporaryDir>();
    // An untitled document is copied as untitled.pl.
    QString base = QFileInfo(document->FileName()).fileName();
    if (base.isEmpty())
        base = QStringLiteral("untitled.pl");
    const QString copy = QDir(m_scratch->path()).filePath(base);
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document->Editor->text().toUtf8()) < 0) {
        showLines({{QStringLiteral("perlcritic: the text could not be written to %1.").arg(copy), olcError, 0, 0}},
                  afterSyntaxCheck);
        return;
    }
    file.close();
    const TConfiguration &settings = m_form.Services().Configuration();
    // The severity is clamped to 1..5: 0 becomes 1 and 9 becomes 5.
    m_criticSeverity = qBound(1, settings.Read(Settings::CriticSeverity), 5);
    const QString rc = TPerlTools::FindRcFile(QStringLiteral(".perlcriticrc"), settings.Read(Settings::CriticProfile),
                                              projectFolder(document), QDir::homePath());
    const TToolCommand command = TPerlTools::CriticCommand(perlcritic, m_criticSeverity, rc, copy);
    // Name and append mode are kept for criticFinished, which has only the process output.
    m_criticName = displayName(document);
    m_criticAppends = afterSyntaxCheck;
    m_critic.SetTimeLimitMs(timeLimitMs());
    TToolProcess::TRequest request;
    request.Program = command.Program;
    request.Arguments = command.Arguments;
    request.WorkingFolder = m_scratch->path();
    // A manual run first replaces Output with a progress line; a run after a check leaves the
    // check's lines in place.
    if (!afterSyntaxCheck)
        showLines({{QStringLiteral("perlcritic is checking %1 at severity %2...").arg(m_criticName).arg(m_criticSeverity),
                    olcOther, 0, 0}},
                  false);
    m_critic.Start(request);
}

void TPerlToolCommands::criticFinished(const TToolOutput &output)
{
    // Each violation becomes a warning carrying its line and column, so a double click in Output
    // reaches it.
    const QList<TCriticViolation> violations = TPerlTools::ParseCriticOutput(output.StandardOutput);
    QList<TOutputLine> lines;
    for (const TCriticViolation &violation : violations)
        lines << TOutputLine{TPerlTools::CriticOutputLine(m_criticName, violation), olcWarning, violation.Line,
                             violation.Column};
    // A timeout adds an error below any violations parsed so far; no violations with exit code 0
    // is success; a non-zero exit with violations shows just the violations.
    if (output.TimedOut) {
        lines << TOutputLine{QStringLiteral("%1: perlcritic did not finish within %2 s and was ended.")
                                 .arg(m_criticName)
                                 .arg(timeLimitMs() / 1000),
                             olcError, 0, 0};
    } else if (violations.isEmpty() && output.ExitCode == 0) {
        lines << TOutputLine{QStringLiteral("%1: perlcritic found no violations at severity %2.")
                                 .arg(m_criticName)
                                 .arg(m_criticSeverity),
                             olcSuccess, 0, 0};
    } else if (violations.isEmpty()) {
        // Exit code 1: perlcritic itself failed (a broken profile, a file it cannot parse).
        lines << TOutputLine{QStringLiteral("%1: perlcritic failed.").arg(m_criticName), olcError, 0, 0};
        // Standard error comes before standard output, and blank lines are dropped.
        for (const QString &line : TSyntaxCheck::SplitOutput(output.StandardError + output.StandardOutput))
            if (!line.trimmed().isEmpty())
                lines << TOutputLine{line, olcError, 0, 0};
    }
    showLines(lines, m_criticAppends);
    // The count is that of the parsed violations, even after a timeout or failure.
    emit CriticFinished(int(violations.size()));
}

// ---- documentation -----------------------------------------------------------------------

bool TPerlToolCommands::ShowDocumentation(std::function<void(const QString &)> fallback)
{
    TEditorForm *document = m_form.ActiveDocument();
    // False is returned only for no document or a non-Perl highlighter, leaving the request to the
    // caller.
    if (!document || TEditorModule::HighlighterOf(document->Editor) != THighlighterKind::Perl)
        return false;
    QsciScintilla *editor = document->Editor;
    QString term;
    // A selection spanning lines is ignored and the term under the caret is used instead.
    if (editor->hasSelectedText() && !editor->selectedText().contains(QLatin1Char('\n'))) {
        term = editor->selectedText().trimmed();
    } else {
        int index = 0;
        const QString text = caretLine(editor, &index);
        term = TPerlDoc::TermAt(text, index);
    }
    // With no term the fallback is called at once with the empty term, and the call still counts
    // as handled.
    if (term.isEmpty()) {
        fallback(term);
        return true;
    }
    const QString perl = interpreter();
    const QString perldoc = TPerlTools::FindTool(TPerlTool::Doc, perl);
    TDockableForm *dock = m_form.ToolWindows()->Find(cDocWindow);
    // The dock is raised before the checks below, so the message about a missing interpreter or
    // perldoc is seen.
    if (dock) {
        dock->show();
        dock->raise();
    }
    if (perl.isEmpty() || perldoc.isEmpty()) {
        m_docForm->ShowMessage(perl.isEmpty() ? QStringLiteral("No Perl interpreter is set.")
                                              : TPerlTools::MissingToolMessage(TPerlTool::Doc));
        fallback(term);
        return true;
    }
    // Each lookup replaces the stored fallback, which the NotFound handler calls.
    m_docFallback = std::move(fallback);
    m_docForm->ShowMessage(QStringLiteral("Looking up %1 in perldoc...").arg(term));
    m_doc.SetTimeLimitMs(timeLimitMs());
    m_doc.Lookup(perldoc, perl, term);
    return true;
}

// ---- modules -----------------------------------------------------------------------------

bool TPerlToolCommands::OpenModuleAtCursor()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document)
        return false;
    QsciScintilla *editor = document->Editor;
    QString module;
    if (editor->hasSelectedText()) {
        module = editor->selectedText().trimmed();
        // A selection that is not a module name makes the call return false rather than look
        // anywhere.
        if (!TPerlModules::IsModuleName(module))
            return false;
    } else {
        int index = 0;
        const QString text = caretLine(editor, &index);
        module = TPerlModules::ModuleNameAt(text, index);
    }
    if (module.isEmpty())
        return false;
    const QString perl = interpreter();
    const QString project = projectFolder(document);
    // Module and project are captured by value because WithInc may call this later.
    auto open = [this, module, project](const QStringList &inc) {
        const QStringList folders = TPerlModules::SearchFolders(project, inc);
        const QString path = TPerlModules::FindModuleFile(module, folders);
        if (path.isEmpty())
            status(QStringLiteral("%1 was found neither in the project's lib folders nor in @INC.").arg(module));
        else
            m_form.OpenDocument(path, false, 0);
        emit ModuleLookedUp(module, path);
    };
    if (perl.isEmpty())
        open({});
    else
        m_form.Services().PerlModules().WithInc(perl, this, open);
    // True means a lookup ran or was started; its result arrives as an opened document or a status
    // message, and ModuleLookedUp either way.
    return true;
}
