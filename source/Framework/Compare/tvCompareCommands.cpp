#include "Compare/tvCompareCommands.h"

#include "Compare/tvCompareMainForm.h"
#include "Host/ICommandHost.h"

void RegisterCompareCommands(ICommandHost &form)
{
    form.Wire("acCompareFile", [] {
        // Not a child of the main window: it lives on its own and frees itself when closed.
        auto *window = new TCompareMainForm();
        window->showMaximized();
    });
}
