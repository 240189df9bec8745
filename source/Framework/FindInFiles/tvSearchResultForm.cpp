/*
 * Hosts the Search Results panel: a vertical toolbar with five actions next to the result list and
 * a status label. It drives a TFileSearchRunner that searches on a worker thread. Search and
 * Refresh both go through startRun, which shows the window and asks a TExFindForm for criteria
 * when needed. run then builds a TFileSearchJob for the chosen scope. The runner's GroupFound
 * fills the list, Progress updates the status and Finished unlocks the list and shows the summary.
 * m_searching gates the actions, the Esc key and any second start.
 */
#include "FindInFiles/tvSearchResultForm.h"

#include "Documents/tvEditorForm.h"
#include "FindInFiles/tvExFindForm.h"
#include "FindInFiles/tvSearchResultList.h"
#include "Host/ICommandHost.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "run/tvActiveProject.h"
#include "search/tvFileSearchRunner.h"
#include "settings/tvConfiguration.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString cObjectName = QStringLiteral("SearchResultForm");

} // namespace

TSearchResultForm::TSearchResultForm(ICommandHost &mainForm, QWidget *parent)
    : QWidget(parent)
    , m_mainForm(mainForm)
    , m_runner(new TFileSearchRunner(this))
    , m_projectFolder([] { return GetActiveProject().LocalPath(); })
{
    setObjectName(cObjectName);
    setWindowTitle(QStringLiteral("Search Results"));

    m_toolBar = new QToolBar(this);
    m_toolBar->setOrientation(Qt::Vertical);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(16, 16));
    struct TEntry { const char *Name; const char *Caption; const char *Icon; std::function<void()> Handler; };
    // The Name of each entry is the key FormAction looks up. updateActions asks for all five by
    // these names and dereferences the result, so the names here and there must match.
    const TEntry entries[] = {
        {"acSearch", "Search", "edit-find", [this] { Search(); }},
        {"acRefresh", "Refresh", "view-refresh", [this] { Refresh(); }},
        {"acAbort", "Abort", "process-stop", [this] { Abort(); }},
        {"acExpand", "Expand All", "list-add", [this] { ExpandAll(); }},
        {"acContract", "Contract All", "list-remove", [this] { ContractAll(); }},
    };
    for (const TEntry &e : entries) {
        auto *action = new QAction(QIcon::fromTheme(QLatin1String(e.Icon)), QLatin1String(e.Caption), this);
        action->setObjectName(QLatin1String(e.Name));
        // fromTheme gives a null icon when the theme lacks the name, and the caption is then set
        // as the action's icon text.
        if (action->icon().isNull())
            action->setIconText(QLatin1String(e.Caption));
        connect(action, &QAction::triggered, this, e.Handler);
        m_toolBar->addAction(action);
        m_actions << action;
    }

    m_list = new TSearchResultList(this);
    // Key presses in the list pass through this form's eventFilter first, which takes Esc.
    m_list->installEventFilter(this);
    connect(m_list, &TSearchResultList::MatchActivated, this, &TSearchResultForm::OpenMatch);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    right->addWidget(m_list, 1);
    right->addWidget(m_status);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addLayout(right, 1);

    connect(m_runner, &TFileSearchRunner::GroupFound, m_list, &TSearchResultList::AddGroup);
    // For 12 files done while in "a.cpp", the label reads "Searching (12 files done): a.cpp".
    connect(m_runner, &TFileSearchRunner::Progress, this, [this](const QString &fileName, int filesSearched) {
        m_status->setText(QStringLiteral("Searching (%1 files done): %2").arg(filesSearched).arg(fileName));
    });
    connect(m_runner, &TFileSearchRunner::Finished, this, &TSearchResultForm::finished);
    // Not searching yet, so Abort starts disabled and the other four enabled.
    updateActions();
}

TSearchResultForm::~TSearchResultForm()
{
    // The runner is a child: its destruction aborts the run and waits for the worker.
    m_runner->Abort();
}

// A linear scan over the five actions; an unknown name gives null.
QAction *TSearchResultForm::FormAction(const QString &name) const
{
    for (QAction *action : m_actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

QString TSearchResultForm::StatusText() const { return m_status->text(); }

void TSearchResultForm::showWindow()
{
    // Once attached, the parent is the dock and the whole dock is shown; before that the form
    // shows itself.
    if (auto *dock = qobject_cast<TDockableForm *>(parentWidget()))
        dock->showAndActivate();
    else {
        show();
        raise();
    }
}

void TSearchResultForm::hideWindow()
{
    if (auto *dock = qobject_cast<TDockableForm *>(parentWidget()))
        dock->hide();
    else
        hide();
}

void TSearchResultForm::Search() { startRun(false); }

void TSearchResultForm::Refresh() { startRun(true); }

// Abort does not end the run here; the run still ends through finished, whose summary can report
// that it was aborted.
void TSearchResultForm::Abort()
{
    if (m_searching)
        m_runner->Abort();
}

void TSearchResultForm::ExpandAll() { m_list->ExpandAll(); }

void TSearchResultForm::ContractAll() { m_list->ContractAll(); }

void TSearchResultForm::startRun(bool refresh)
{
    // The window is shown even while a run is going, but a second run is refused until the first
    // has finished.
    showWindow();
    if (m_searching)
        return;
    // Refresh with kept criteria skips the dialog. Search, or Refresh with no criteria yet, opens
    // it, and a dialog left without criteria starts nothing.
    if (!(refresh && m_hasCriteria) && !askCriteria())
        return;
    run();
}

bool TSearchResultForm::askCriteria()
{
    TEditorForm *document = m_mainForm.ActiveDocument();
    // The dialog is a stack object parented to the main window; the active document's selection or
    // word seeds its pattern.
    TExFindForm dialog(GetConfiguration(), document ? document->SelectedTextOrWord() : QString(), m_mainForm.Window());
    Prompter().RunDialog(dialog);
    // Close, an empty pattern or an empty directory leave the earlier criteria and m_hasCriteria
    // as they were.
    if (!dialog.HasCriteria())
        return false;
    m_criteria = dialog.Criteria();
    m_hasCriteria = true;
    return true;
}

void TSearchResultForm::run()
{
    TFileSearchJob job;
    job.Pattern = m_criteria.Pattern;
    job.Options = m_criteria.Options();
    job.Recurse = m_criteria.Recurse;
    job.Filter = m_criteria.WalkFilter();
    // The Texts entries and m_sources are appended in step, so the i-th text of this job belongs
    // to m_sources[i]; OpenMatch relies on a group's Source indexing this list.
    m_sources.clear();
    // Open documents are searched as their editors hold them, unsaved changes included.
    auto addDocument = [this, &job](TEditorForm *document) {
        // The editor's current text is passed as UTF-8 bytes under the document's file name.
        job.Texts.append(TSearchText{document->FileName(), document->Editor->text().toUtf8()});
        m_sources << document;
    };
    switch (m_criteria.Where) {
    case fwCurrentFile:
        // With no active document nothing is added, and the job runs with neither texts nor
        // folder.
        if (TEditorForm *document = m_mainForm.ActiveDocument()) {
            if (document->FileName().isEmpty())
                ShowWarning(QStringLiteral("Document %1 not found").arg(document->FileName()));
            else
                addDocument(document);
        }
        break;
    case fwOpenedFiles:
        for (TEditorForm *document : m_mainForm.Documents())
            addDocument(document);
        break;
    case fwActiveProject:
        // Without a provider the folder is empty.
        job.Folder = m_projectFolder ? m_projectFolder() : QString();
        break;
    case fwDirectories:
        job.Folder = m_criteria.Directory;
        break;
    }

    // The old groups are cleared before the first new one can arrive.
    m_list->Clear();
    m_searching = true;
    // The list is locked while groups arrive, so expanding and collapsing are refused until
    // finished.
    m_list->SetLocked(true);
    m_list->setCursor(Qt::BusyCursor);
    m_status->setText(QStringLiteral("Searching..."));
    updateActions();
    m_runner->Start(std::move(job));
}

void TSearchResultForm::finished(const TFileSearchSummary &summary)
{
    m_searching = false;
    m_list->SetLocked(false);
    m_list->unsetCursor();
    m_status->setText(summaryText(summary));
    // The tooltip lists the skipped binary and unreadable files, one per line.
    m_status->setToolTip((summary.BinaryFiles + summary.UnreadableFiles).join(QLatin1Char('\n')));
    updateActions();
    // A single result group is selected and opened. This has to come after the unlock above,
    // because a locked list ignores ExpandAll.
    if (m_list->count() == 1) {
        m_list->setCurrentRow(0);
        m_list->ExpandAll();
    }
    m_list->viewport()->update();
    // A pattern error appears both as the status text and in a message box.
    if (!summary.PatternError.isEmpty())
        ShowError(summary.PatternError);
    emit SearchFinished(summary);
}

// With 7 matches in 2 of 10 files and one binary file skipped, the text is "7 matches in 2 of 10
// files searched; skipped: 1 binary", with " (aborted)" added if the run was aborted.
QString TSearchResultForm::summaryText(const TFileSearchSummary &summary)
{
    if (!summary.PatternError.isEmpty())
        return summary.PatternError;
    QString text = QStringLiteral("%1 matches in %2 of %3 files searched")
                       .arg(summary.Matches)
                       .arg(summary.FilesWithMatches)
                       .arg(summary.FilesSearched);
    QStringList skipped;
    if (!summary.BinaryFiles.isEmpty())
        skipped << QStringLiteral("%1 binary").arg(summary.BinaryFiles.size());
    if (!summary.UnreadableFiles.isEmpty())
        skipped << QStringLiteral("%1 unreadable").arg(summary.UnreadableFiles.size());
    if (!skipped.isEmpty())
        text += QStringLiteral("; skipped: ") + skipped.join(QStringLiteral(", "));
    if (summary.Aborted)
        text += QStringLiteral(" (aborted)");
    return text;
}

void TSearchResultForm::updateActions()
{
    FormAction(QStringLiteral("acSearch"))->setEnabled(!m_searching);
    FormAction(QStringLiteral("acRefresh"))->setEnabled(!m_searching);
    FormAction(QStringLiteral("acAbort"))->setEnabled(m_searching);
    FormAction(QStringLiteral("acExpand"))->setEnabled(!m_searching);
    FormAction(QStringLiteral("acContract"))->setEnabled(!m_searching);
}

void TSearchResultForm::OpenMatch(int group, int match)
{
    const QList<TSearchResults> &groups = m_list->Groups();
    // The indices come from the list's signal and are checked against the current groups before
    // use.
    if (group < 0 || group >= groups.size() || match < 0 || match >= groups.at(group).Items.size())
        return;
    const TSearchResults &results = groups.at(group);
    const int lineNo = results.Items.at(match).LineNo;
    // A match found in an editor's text goes back to that editor, even when it has no file yet.
    TEditorForm *document = nullptr;
    // A negative Source means the group came from a file on disk. A QPointer whose editor has been
    // closed reads as null, and the match then falls back to opening the file by name.
    if (results.Source >= 0 && results.Source < m_sources.size())
        document = m_sources.at(results.Source);
    if (!document)
        document = m_mainForm.OpenDocument(results.FileName, false, lineNo);
    if (!document)
        return;
    m_mainForm.ActivateDocument(document);
    // The active document after activation is used, not the pointer found above.
    if (TEditorForm *active = m_mainForm.ActiveDocument()) {
        active->GotoLineAndMark(0, lineNo);
        active->Editor->setFocus();
    }
}

bool TSearchResultForm::escapePressed()
{
    // While searching, Esc aborts the run; otherwise it hides the window.
    if (m_searching)
        Abort();
    else
        hideWindow();
    // Always true, so the event filter consumes the Esc and the list never sees it.
    return true;
}

bool TSearchResultForm::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees Esc before the list does.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return escapePressed();
    return QWidget::eventFilter(watched, event);
}

void TSearchResultForm::keyPressEvent(QKeyEvent *event)
{
    // Esc pressed anywhere else in the form gets the same handling as in the list.
    if (event->key() == Qt::Key_Escape) {
        escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}
