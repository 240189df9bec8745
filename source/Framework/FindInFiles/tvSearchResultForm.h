#pragma once

#include "search/tvFileSearch.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QToolBar;
class ICommandHost;
class TEditorForm;
class TFileSearchRunner;
class TSearchResultList;

// "Search Results": owns the find-in-files runs. It asks for the criteria, searches on a worker
// thread while the list fills, and opens a match in its document. The criteria of the last
// accepted dialog are kept for Refresh.
class TSearchResultForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchResultForm(ICommandHost &mainForm, QWidget *parent = nullptr);
    ~TSearchResultForm() override;

    // The folder of "Search in Active Project"; by default the active project's local path.
    void SetProjectFolderProvider(std::function<QString()> provider) { m_projectFolder = std::move(provider); }

    void Search();  // new search: the dialog, then the run
    void Refresh(); // the last accepted criteria again (the dialog when there are none yet)
    void Abort();
    void ExpandAll();
    void ContractAll();
    void OpenMatch(int group, int match);

    bool IsSearching() const { return m_searching; }
    bool HasCriteria() const { return m_hasCriteria; }
    const TFindInFilesCriteria &Criteria() const { return m_criteria; }
    TSearchResultList *List() const { return m_list; }
    QString StatusText() const;
    QAction *FormAction(const QString &name) const;

signals:
    void SearchFinished(const TFileSearchSummary &summary);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void startRun(bool refresh);
    bool askCriteria();
    void run();
    void finished(const TFileSearchSummary &summary);
    void updateActions();
    void showWindow();
    void hideWindow();
    bool escapePressed();
    static QString summaryText(const TFileSearchSummary &summary);

    ICommandHost &m_mainForm;
    QToolBar *m_toolBar = nullptr;
    TSearchResultList *m_list = nullptr;
    QLabel *m_status = nullptr;
    TFileSearchRunner *m_runner = nullptr; // child
    QList<QAction *> m_actions;

    TFindInFilesCriteria m_criteria;
    bool m_hasCriteria = false;
    bool m_searching = false;
    QList<QPointer<TEditorForm>> m_sources; // documents whose editor texts the run searched
    std::function<QString()> m_projectFolder;
};
