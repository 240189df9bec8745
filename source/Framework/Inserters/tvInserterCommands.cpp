/*
 * Opens the Table Designer or the Insert Image dialog modally for the host's active document.
 */
#include "tvInserterCommands.h"

#include "Host/ICommandHost.h"
#include "Widgets/tvDialogForm.h"
#include "tvGraphicExpertForm.h"
#include "tvTableExpertForm.h"

#include <memory>

void ExecInsertTable(ICommandHost &form)
{
    // This opens even with no active document; applying then inserts nothing.
    ShowModalDialog(std::make_unique<TTableExpertForm>(form.ActiveDocument()));
}

void ExecInsertGraphics(ICommandHost &form)
{
    if (TEditorForm *document = form.ActiveDocument())
        ShowModalDialog(std::make_unique<TGraphicExpertForm>(document));
}
