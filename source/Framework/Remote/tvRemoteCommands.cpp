#include "tvRemoteCommands.h"

#include "Documents/tvEditorForm.h"
#include "Host/ICommandHost.h"
#include "Host/TServices.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvToolWindows.h"
#include "ftp/tvFtpPaths.h"
#include "tvFtpExplorerForm.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

TDockableForm *ExplorerDock(const ICommandHost &form)
{
    TToolWindows *windows = form.ToolWindows();
    return windows ? windows->Find(QStringLiteral("FtpExplorer")) : nullptr;
}

// Puts the explorer (back) into its dock, or keeps it as a hidden window of its own when the
// main window has no docks.
void Dock(ICommandHost &form, TFtpExplorerForm *explorer)
{
    explorer->SetMode(TFtpExplorerForm::fmExplorer);
    if (TDockableForm *dock = ExplorerDock(form)) {
        dock->setWidget(explorer);
        explorer->show();
    } else {
        explorer->setParent(form.Window(), Qt::Window);
        explorer->hide();
    }
}

} // namespace

TFtpExplorerForm *FtpExplorerOf(const ICommandHost &form)
{
    return form.Part<TFtpExplorerForm>();
}

int RunFtpExplorerDialog(ICommandHost &form, int mode)
{
    TFtpExplorerForm *explorer = FtpExplorerOf(form);
    if (!explorer)
        return QDialog::Rejected;
    // The same window (and its connection) serves as the dialog: it leaves its dock meanwhile.
    QDialog dialog(form.Window());
    dialog.setObjectName(QStringLiteral("FtpExplorerDialog"));
    dialog.setWindowTitle(explorer->windowTitle());
    dialog.setMinimumSize(600, 400);
    dialog.resize(720, 520);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    explorer->setParent(&dialog);
    layout->addWidget(explorer);
    explorer->SetMode(mode);
    explorer->show();
    QObject::connect(explorer, &QWidget::windowTitleChanged, &dialog, &QWidget::setWindowTitle);
    QObject::connect(explorer, &TFtpExplorerForm::ModalResult, &dialog, &QDialog::done);
    const int result = Prompter().RunDialog(dialog);
    QObject::disconnect(explorer, nullptr, &dialog, nullptr);
    layout->removeWidget(explorer);
    Dock(form, explorer); // before the dialog goes, or it would take the explorer with it
    return result;
}

void RegisterRemoteCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    auto *explorer = new TFtpExplorerForm(form.Services().RemoteFiles());
    form.AddPart(explorer);
    explorer->SetDocumentOpener([f](const QString &localFile, const QString &remotePath, const QUuid &account) {
        f->OpenRemoteDocument(localFile, remotePath, account);
    });
    // The docks are normally made after the commands; making them now (only once) lets the
    // explorer go straight into its own.
    if (TToolWindows *windows = form.ToolWindows())
        windows->CreateToolWindows();
    Dock(form, explorer);
    if (TDockableForm *dock = ExplorerDock(form)) {
        QObject::connect(explorer, &QWidget::windowTitleChanged, dock, [dock, explorer](const QString &title) {
            if (explorer->parentWidget() == dock)
                dock->setWindowTitle(title);
        });
    }

    // The View command (wired with the other tool windows) shows the dock; here it also makes
    // sure the explorer is in browse mode.
    QObject::connect(form.Action(QStringLiteral("acFtpExplorer")), &QAction::triggered, explorer,
                     [explorer] { explorer->SetMode(TFtpExplorerForm::fmExplorer); });

    form.Wire("acOpenRemote", [f] { RunFtpExplorerDialog(*f, TFtpExplorerForm::fmOpen); });
    form.Wire("acSaveAsRemote", [f] {
        TEditorForm *document = f->ActiveDocument();
        TFtpExplorerForm *explorer = FtpExplorerOf(*f);
        if (!document || !explorer)
            return;
        explorer->SetSaveDocument(document);
        explorer->FileNameEdit->setText(RemoteNamePart(document->FileName()));
        RunFtpExplorerDialog(*f, TFtpExplorerForm::fmSave);
        explorer->SetSaveDocument(nullptr);
    });
}
