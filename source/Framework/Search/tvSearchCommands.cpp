/*
 * Wires the search commands on the host. Each command builds a new TDocumentSearch over the host's
 * configuration and runs it on the active document or editor, so no search state is kept here.
 * Help in the find and replace dialogs triggers the host's acHelpTopics action.
 */
#include "Search/tvSearchCommands.h"

#include "Documents/tvEditorForm.h"
#include "Search/tvDocumentSearch.h"
#include "Host/ICommandHost.h"
#include "Host/TServices.h"
#include "settings/tvConfiguration.h"

#include <QAction>

void RegisterSearchCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    // The search state lives in the settings object, so each command takes it afresh.
    auto help = [f] { f->Action(QStringLiteral("acHelpTopics"))->trigger(); };
    form.Wire("acFind", [f, help] { TDocumentSearch(f->Services().Configuration()).ShowFind(f->ActiveDocument(), help); });
    form.Wire("acReplace", [f, help] { TDocumentSearch(f->Services().Configuration()).ShowReplace(f->ActiveDocument(), help); });
    form.Wire("acFindNext", [f] { TDocumentSearch(f->Services().Configuration()).FindNext(f->ActiveEditor()); });
    form.Wire("acFindPrevious", [f] { TDocumentSearch(f->Services().Configuration()).FindPrevious(f->ActiveEditor()); });
    form.Wire("acGoto", [f] { TDocumentSearch(f->Services().Configuration()).ShowGoto(f->ActiveDocument()); });
}
