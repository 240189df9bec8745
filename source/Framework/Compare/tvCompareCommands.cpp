#include "Compare/tvCompareCommands.h"

#include "Compare/tvCompareMainForm.h"
#include "Shell/tvCustomMainForm.h"

void RegisterCompareCommands(TCustomMainForm &form)
{
    form.Wire("acCompareFile", [] {
        // Not a child of the main window: it lives on its own and frees itself when closed.
        auto *window = new TCompareMainForm();
        window->showMaximized();
    });
}
