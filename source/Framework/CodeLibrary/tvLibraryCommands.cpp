/*
 * Wires the table and graphics insert actions to the host, creates the Code Library panel over the
 * data folder, registers it as a host part and docks it in a tool window.
 */
#include "tvLibraryCommands.h"

#include "Inserters/tvInserterCommands.h"
#include "Host/ICommandHost.h"
#include "Host/tvToolWindowPlacement.h"
#include "tvLibraryForm.h"
#include "util/tvPaths.h"

void RegisterLibraryCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    form.Wire("acInsertTable", [f] { ExecInsertTable(*f); });
    form.Wire("acInsertGraphics", [f] { ExecInsertGraphics(*f); });

    // The provider asks the host for its active document at each call.
    auto *library = new TLibraryForm(DataFolder(), [f] { return f->ActiveDocument(); });
    form.AddPart(library);
    PutInToolWindow(form, QStringLiteral("CodeLibrary"), library);
}
