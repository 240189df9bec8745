#include "FindInFiles/tvFindInFilesCommands.h"

#include "FindInFiles/tvSearchResultForm.h"
#include "Host/ICommandHost.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvToolWindows.h"

#include <QMetaObject>

namespace {

// The tool windows are made after the commands are registered, so the results window moves into
// its dock once that exists: on the first turn of the event loop, or at the first search.
void attachToDock(ICommandHost *form, TSearchResultForm *results)
{
    TToolWindows *windows = form->ToolWindows();
    TDockableForm *dock = windows ? windows->Find(QStringLiteral("SearchResults")) : nullptr;
    if (dock && dock->widget() != results) {
        dock->setWidget(results);
        results->show(); // shown with its dock from now on
    }
}

} // namespace

void RegisterFindInFilesCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    auto *results = new TSearchResultForm(form, form.Window());
    form.AddPart(results);
    results->hide();
    QMetaObject::invokeMethod(results, [f, results] { attachToDock(f, results); }, Qt::QueuedConnection);
    form.Wire("acExFind", [f, results] {
        attachToDock(f, results);
        results->Search();
    });
}
