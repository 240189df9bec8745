#include "Printing/tvPrintCommands.h"

#include "Documents/tvEditorForm.h"
#include "Options/tvOptionsForm.h"
#include "Printing/tvExportForm.h"
#include "Printing/tvPrintController.h"
#include "Printing/tvPrintPreviewForm.h"
#include "Host/ICommandHost.h"
#include "Widgets/IPrompter.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QStackedWidget>

namespace {

QString printTitle(TEditorForm *document) { return QFileInfo(document->Caption()).fileName(); }

} // namespace

TPrintCommands::TPrintCommands(ICommandHost &form) : QObject(form.Window()), m_form(form)
{
    setObjectName(QStringLiteral("PrintCommands"));
    form.OnPreviewCloseRequested(this, [this] { ClosePreview(); });
}

TPrintPreviewForm *TPrintCommands::Preview() const { return m_preview; }

void TPrintCommands::ExecPrintPreview()
{
    TEditorForm *document = m_form.ActiveDocument();
    if (!document || m_preview)
        return;
    ICommandHost *main = &m_form;
    m_form.SetPreviewMode(true);
    auto *preview = new TPrintPreviewForm(document->Editor, printTitle(document), m_form.CentreStack());
    m_preview = preview;
    m_form.CentreStack()->addWidget(preview);
    m_form.CentreStack()->setCurrentWidget(preview);
    // The preview's own Print key stands for the command while it is shown.
    m_form.Action(QStringLiteral("acPrint"))->setEnabled(false);
    connect(preview, &TPrintPreviewForm::closeRequested, this, &TPrintCommands::ClosePreview);
    const QString title = printTitle(document);
    connect(preview, &TPrintPreviewForm::printRequested, this, [main, preview, title] {
        if (preview->Editor())
            TPrintController::ExecPrint(preview->Editor(), title, main->Window());
    });
    connect(preview, &TPrintPreviewForm::pageSetupRequested, this, [main, preview] {
        TOptionsForm::ShowOptions(omPrint, main);
        preview->RefreshPreview();
    });
    // Closing the document under the preview closes the preview.
    connect(document, &QObject::destroyed, this, &TPrintCommands::ClosePreview);
    preview->setFocus();
}

void TPrintCommands::ClosePreview()
{
    if (!m_preview)
        return;
    TPrintPreviewForm *preview = m_preview;
    m_preview = nullptr;
    m_form.CentreStack()->removeWidget(preview);
    preview->deleteLater();
    m_form.CentreStack()->setCurrentIndex(0);
    m_form.Action(QStringLiteral("acPrint"))->setEnabled(!m_form.Documents().isEmpty());
    m_form.SetPreviewMode(false);
}

void RegisterPrintCommands(ICommandHost &form)
{
    ICommandHost *main = &form;
    auto *commands = new TPrintCommands(form);
    form.AddPart(commands);
    form.Wire("acExport", [main] {
        TEditorForm *document = main->ActiveDocument();
        if (!document)
            return;
        TExportForm dialog(document->FileName(), document->Editor, main->Window());
        Prompter().RunDialog(dialog);
    });
    form.Wire("acPrint", [main] {
        if (TEditorForm *document = main->ActiveDocument())
            TPrintController::ExecPrint(document->Editor, printTitle(document), main->Window());
    });
    form.Wire("acPrintPreview", [commands] { commands->ExecPrintPreview(); });
    // Page setup is the options dialog with only its print pages; a preview shown shows the new
    // settings.
    form.Wire("acPageSetup", [main, commands] {
        TOptionsForm::ShowOptions(omPrint, main);
        if (commands->Preview())
            commands->Preview()->RefreshPreview();
    });
}
