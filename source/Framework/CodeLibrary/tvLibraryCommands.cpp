#include "tvLibraryCommands.h"

#include "Inserters/tvInserterCommands.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvDockableForm.h"
#include "Shell/tvToolWindows.h"
#include "tvLibraryForm.h"
#include "util/tvPaths.h"

void RegisterLibraryCommands(TCustomMainForm &form)
{
    TCustomMainForm *f = &form;
    form.Wire("acInsertTable", [f] { ExecInsertTable(*f); });
    form.Wire("acInsertGraphics", [f] { ExecInsertGraphics(*f); });

    auto *library = new TLibraryForm(DataFolder(), [f] { return f->ActiveDocument(); });
    // The docks are normally made after the commands; making them now (it happens only once)
    // lets the library go straight into its own.
    if (TToolWindows *windows = form.ToolWindows()) {
        windows->CreateToolWindows();
        if (TDockableForm *dock = windows->Find(QStringLiteral("CodeLibrary")))
            dock->setWidget(library);
    }
    if (!library->parent()) {
        library->setParent(&form, Qt::Window);
        library->hide();
    }
}

TLibraryForm *LibraryFormOf(const TCustomMainForm &form)
{
    return form.findChild<TLibraryForm *>(QStringLiteral("LibraryForm"));
}
