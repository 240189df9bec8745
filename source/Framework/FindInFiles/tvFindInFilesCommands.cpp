#include "FindInFiles/tvFindInFilesCommands.h"

#include "FindInFiles/tvSearchResultForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvDockableForm.h"
#include "Shell/tvToolWindows.h"

#include <QMetaObject>

namespace {

// The tool windows are made after the commands are registered, so the results window moves into
// its dock once that exists: on the first turn of the event loop, or at the first search.
void attachToDock(TCustomMainForm *form, TSearchResultForm *results)
{
    TToolWindows *windows = form->ToolWindows();
    TDockableForm *dock = windows ? windows->Find(QStringLiteral("SearchResults")) : nullptr;
    if (dock && dock->widget() != results) {
        dock->setWidget(results);
        results->show(); // shown with its dock from now on
    }
}

} // namespace

void RegisterFindInFilesCommands(TCustomMainForm &form)
{
    TCustomMainForm *f = &form;
    auto *results = new TSearchResultForm(form, &form);
    results->hide();
    QMetaObject::invokeMethod(results, [f, results] { attachToDock(f, results); }, Qt::QueuedConnection);
    form.Wire("acExFind", [f, results] {
        attachToDock(f, results);
        results->Search();
    });
}
