#include "tvInserterCommands.h"

#include "Host/ICommandHost.h"
#include "tvGraphicExpertForm.h"
#include "tvTableExpertForm.h"

#include <memory>

namespace {

TInserterDialogRunner &dialogRunner()
{
    static TInserterDialogRunner runner;
    return runner;
}

int runDialog(std::unique_ptr<QDialog> dialog)
{
    if (!dialogRunner())
        return ShowModalDialog(std::move(dialog));
    return dialogRunner()(*dialog);
}

} // namespace

void SetInserterDialogRunner(TInserterDialogRunner runner) { dialogRunner() = std::move(runner); }

void ExecInsertTable(ICommandHost &form)
{
    runDialog(std::make_unique<TTableExpertForm>(form.ActiveDocument()));
}

void ExecInsertGraphics(ICommandHost &form)
{
    if (TEditorForm *document = form.ActiveDocument())
        runDialog(std::make_unique<TGraphicExpertForm>(document));
}
