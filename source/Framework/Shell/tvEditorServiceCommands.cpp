/*
 * Wires the change-syntax command, which does nothing without an active document. Otherwise it
 * passes that document's editor to ExecChangeSyntax, with a callback that refreshes the document's
 * status bar.
 */
#include "tvCommandHandlers.h"

#include "Documents/tvEditorForm.h"
#include "Editing/tvSelectSyntaxForm.h"
#include "tvCustomMainForm.h"

void RegisterEditorServiceCommands(TCustomMainForm &form)
{
    form.Wire("acChangeSyntax", [&form] {
        TEditorForm *document = form.ActiveDocument();
        if (!document)
            return;
        ExecChangeSyntax(document->Editor, [document] { document->UpdateStatusBar(); });
    });
}
