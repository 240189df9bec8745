#pragma once

#include "perl/tvPerlDoc.h"
#include "perl/tvPerlTools.h"
#include "run/tvSyntaxCheck.h"
#include "run/tvToolProcess.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class ICommandHost;
class TEditorForm;
class TPerlDocForm;
class TRunCommands;

// The Perl tools beside the interpreter, in the manner of the syntax check: perltidy on the
// document or the selection, perlcritic on the document's current text, perldoc for F1 in a
// Perl document, and module files for Open File At Cursor. Each tool runs as a process of its
// own off the window's thread, one run of each at a time; Stop ends them, and so does the time
// limit of the environment options. Reports go to the Output window (the run commands' one).
class TPerlToolCommands : public QObject
{
    Q_OBJECT
public:
    TPerlToolCommands(ICommandHost &form, TRunCommands &run);
    ~TPerlToolCommands() override;

    // Creates the commands for form (once, after the run commands) and returns them.
    static TPerlToolCommands *Install(ICommandHost &form);
    void WireActions();
    static void Register(ICommandHost &form);

    void ExecTidy();
    void ExecCritic();
    // Ends every tool that runs; the text stays as it is.
    void StopTools();
    bool IsBusy() const;

    // F1: in a Perl document the term under the caret (or the selection) is looked up in
    // perldoc and shown in the documentation pane; when perldoc has nothing, fallback(term) runs.
    // False, with nothing done, when the active document is no Perl document.
    bool ShowDocumentation(std::function<void(const QString &term)> fallback);
    // Open File At Cursor on a module name: the module's file found through @INC and the
    // project's lib folders is opened when perl has told @INC. False when the caret is on no
    // module name.
    bool OpenModuleAtCursor();

    TPerlDocForm *DocForm() const { return m_docForm; }
    TToolProcess &TidyRunner() { return m_tidy; }
    TToolProcess &CriticRunner() { return m_critic; }
    TPerlDocLookup &DocLookup() { return m_doc; }

signals:
    // A run ended and its report is shown (or the text replaced).
    void TidyFinished(bool changed);
    void CriticFinished(int violations);
    void DocumentationShown(const QString &term, bool found);
    void ModuleLookedUp(const QString &module, const QString &path); // path empty: not found

private:
    struct TTidyRun
    {
        QPointer<TEditorForm> Document;
        int FirstLine = 0;
        int LineCount = 0;
        QString Original;
        bool WholeDocument = true;
    };

    QString interpreter();
    QString findTool(TPerlTool tool);
    QString projectFolder(const TEditorForm *document) const;
    int timeLimitMs() const;
    void showLines(const QList<TOutputLine> &lines, bool append);
    void status(const QString &text);
    void runCritic(bool afterSyntaxCheck);
    void tidyFinished(const TToolOutput &output);
    void criticFinished(const TToolOutput &output);

    ICommandHost &m_form;
    TRunCommands &m_run;
    TToolProcess m_tidy;
    TToolProcess m_critic;
    TPerlDocLookup m_doc;
    TTidyRun m_tidyRun;
    QString m_criticName; // the document's name in the report
    int m_criticSeverity = 4;
    bool m_criticAppends = false;
    std::unique_ptr<QTemporaryDir> m_scratch; // the texts perlcritic reads
    TPerlDocForm *m_docForm = nullptr; // the tool window owns it
    std::function<void(const QString &)> m_docFallback;
};
