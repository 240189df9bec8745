/*
 * Shows the projects of the project store as a list, with buttons beside it to create, edit,
 * remove and open them. Each list item keeps its project's GUID under Qt::UserRole, and
 * SelectedProject reads that GUID back. New and Edit run a Project Options dialog on a new or the
 * selected GUID and refill the list only when that dialog is accepted. Remove deletes through the
 * store and refills the list whether or not the delete worked. Open closes with OK, and the caller
 * reads SelectedProject.
 */
#include "Projects/tvProjectManagerForm.h"

#include "Projects/tvProjectOptionsForm.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"
#include "projects/tvProjectManager.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TProjectManagerForm::TProjectManagerForm(QWidget *parent)
    : TWizardForm(parent)
    , ProjectList(new QListWidget)
{
    setWindowTitle(QStringLiteral("Project Manager"));
    setHeaderCaption(QStringLiteral("Project:"));

    ProjectList->setObjectName(QStringLiteral("ProjectList"));
    ProjectList->setUniformItemSizes(true);
    // A double-click runs the same slot as the Edit button, and that slot reads the selection
    // rather than the clicked item.
    connect(ProjectList, &QListWidget::itemDoubleClicked, this, &TProjectManagerForm::EditProject);

    auto *side = new QVBoxLayout;
    auto *newButton = button(QStringLiteral("NewProject"), QStringLiteral("New Project"));
    auto *editButton = button(QStringLiteral("EditProject"), QStringLiteral("Edit Project"));
    auto *removeButton = button(QStringLiteral("RemoveProject"), QStringLiteral("Remove Project"));
    auto *openButton = button(QStringLiteral("OpenProject"), QStringLiteral("Open Project"));
    auto *closeButton = button(QStringLiteral("Close"), QStringLiteral("Close"));
    connect(newButton, &QPushButton::clicked, this, &TProjectManagerForm::NewProject);
    connect(editButton, &QPushButton::clicked, this, &TProjectManagerForm::EditProject);
    connect(removeButton, &QPushButton::clicked, this, &TProjectManagerForm::RemoveProject);
    connect(openButton, &QPushButton::clicked, this, &TProjectManagerForm::OpenProject);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(newButton);
    side->addWidget(editButton);
    side->addWidget(removeButton);
    side->addStretch(1);
    side->addWidget(openButton);
    side->addWidget(closeButton);

    auto *layout = new QHBoxLayout(contentArea());
    layout->addWidget(ProjectList, 1);
    layout->addLayout(side);

    FillProjectList();
}

QPushButton *TProjectManagerForm::button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    // Without this, a button that has focus in the dialog would become the default button and
    // Enter would press it.
    b->setAutoDefault(false);
    return b;
}

void TProjectManagerForm::FillProjectList(bool releaseOnly)
{
    ProjectList->clear();
    // With releaseOnly the list stays empty and no project is read.
    if (releaseOnly)
        return;
    for (const TProjectListEntry &entry : GetProjectManager().ListProjects()) {
        auto *item = new QListWidgetItem(entry.Name);
        item->setData(Qt::UserRole, entry.Guid);
        item->setSizeHint(QSize(0, 20));
        ProjectList->addItem(item);
    }
}

QUuid TProjectManagerForm::SelectedProject() const
{
    const QListWidgetItem *item = ProjectList->currentItem();
    // A current item that is not selected, for example one deselected with Ctrl-click, counts as
    // no selection, so Edit and Remove get the null GUID and do nothing.
    if (!item || !item->isSelected())
        return {};
    return item->data(Qt::UserRole).toUuid();
}

bool TProjectManagerForm::editProject(const QUuid &guid)
{
    TProjectOptionsForm options(this);
    options.LoadProject(guid);
    return Prompter().RunDialog(options) == QDialog::Accepted;
}

void TProjectManagerForm::NewProject()
{
    // A new GUID opens the options dialog on the store's defaults; the list changes only if that
    // dialog was accepted.
    if (editProject(QUuid::createUuid()))
        FillProjectList();
}

void TProjectManagerForm::EditProject()
{
    const QUuid guid = SelectedProject();
    if (!guid.isNull() && editProject(guid))
        FillProjectList();
}

void TProjectManagerForm::RemoveProject()
{
    const QUuid guid = SelectedProject();
    if (guid.isNull())
        return;
    if (!GetProjectManager().DeleteProject(guid))
        ShowError(QStringLiteral("The project could not be removed."));
    // The list is refilled even after a failed delete, so it shows what the store holds.
    FillProjectList();
}

void TProjectManagerForm::OpenProject() { accept(); }
