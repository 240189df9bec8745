#include "Search/tvSearchCommands.h"

#include "Documents/tvEditorForm.h"
#include "Search/tvDocumentSearch.h"
#include "Host/ICommandHost.h"
#include "settings/tvConfiguration.h"

#include <QAction>

void RegisterSearchCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    // The search state lives in the settings object, so each command takes it afresh.
    auto help = [f] { f->Action(QStringLiteral("acHelpTopics"))->trigger(); };
    form.Wire("acFind", [f, help] { TDocumentSearch(GetConfiguration()).ShowFind(f->ActiveDocument(), help); });
    form.Wire("acReplace", [f, help] { TDocumentSearch(GetConfiguration()).ShowReplace(f->ActiveDocument(), help); });
    form.Wire("acFindNext", [f] { TDocumentSearch(GetConfiguration()).FindNext(f->ActiveEditor()); });
    form.Wire("acFindPrevious", [f] { TDocumentSearch(GetConfiguration()).FindPrevious(f->ActiveEditor()); });
    form.Wire("acGoto", [f] { TDocumentSearch(GetConfiguration()).ShowGoto(f->ActiveDocument()); });
}
