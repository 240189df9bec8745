/*
 * Wires the Export, Print, Print Preview and Page Setup commands of the host. Each handler looks
 * up the active document when it fires, not when it is registered, so Export, Print and Print
 * Preview do nothing while no document is open. Page Setup needs no document.
 */
#include "Printing/tvPrintCommands.h"

#include "Documents/tvEditorForm.h"
#include "Options/tvOptionsForm.h"
#include "Printing/tvExportForm.h"
#include "Printing/tvPrintController.h"
#include "Host/ICommandHost.h"
#include "Widgets/IPrompter.h"

#include <QFileInfo>

void RegisterPrintCommands(ICommandHost &form)
{
    // The lambdas capture the host as a pointer. The document they act on is whichever one is
    // active at trigger time.
    ICommandHost *main = &form;
    form.Wire("acExport", [main] {
        TEditorForm *document = main->ActiveDocument();
        if (!document)
            return;
        TExportForm dialog(document->FileName(), document->Editor, main->Window());
        Prompter().RunDialog(dialog);
    });
    form.Wire("acPrint", [main] {
        // The title is only the caption's last path component, so a caption of C:/web/index.html
        // prints as index.html.
        if (TEditorForm *document = main->ActiveDocument())
            TPrintController::ExecPrint(document->Editor, QFileInfo(document->Caption()).fileName(), main->Window());
    });
    form.Wire("acPrintPreview", [main] {
        if (TEditorForm *document = main->ActiveDocument())
            TPrintController::ExecPrintPreview(document->Editor, QFileInfo(document->Caption()).fileName(), main->Window());
    });
    // Page setup is the options dialog with only its print pages.
    form.Wire("acPageSetup", [main] { TOptionsForm::ShowOptions(omPrint, main); });
}
