#pragma once

#include "Widgets/tvWizardForm.h"

#include <QUuid>

class QListWidget;
class QPushButton;

// Lists every project of the store in file order and creates, edits, removes and opens them.
// "Open Project" closes the dialog with OK; the caller opens the selected project.
class TProjectManagerForm : public TWizardForm
{
    Q_OBJECT
public:
    explicit TProjectManagerForm(QWidget *parent = nullptr);

    void FillProjectList(bool releaseOnly = false);
    // The GUID of the selected project, null when nothing is selected.
    QUuid SelectedProject() const;

    QListWidget *ProjectList;

public slots:
    void NewProject();
    void EditProject();
    void RemoveProject();
    void OpenProject();

private:
    bool editProject(const QUuid &guid);
    QPushButton *button(const QString &name, const QString &caption);
};
