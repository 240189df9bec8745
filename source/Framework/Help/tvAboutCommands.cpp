#include "Help/tvAboutCommands.h"

#include "Help/tvCreditsForm.h"
#include "Host/ICommandHost.h"

#include <QAction>

void RegisterAboutCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    // The product name is the window's caption, which the product's own window sets after the
    // commands are registered, so it is read when the box opens.
    form.Wire("acCredits", [f] {
        TCreditsForm::Execute(f->Window()->windowTitle(), [f] { f->Action(QStringLiteral("acHomePage"))->trigger(); });
    });
}
