#include "Help/tvAboutCommands.h"

#include "Help/tvCreditsForm.h"
#include "Host/ICommandHost.h"

#include <QAction>

void RegisterAboutCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    // The product's name, not the window's caption: that shows the maximized document's path or
    // the previewed page's title. The product's own window names it after the commands are
    // registered, so it is read when the box opens.
    form.Wire("acCredits", [f] {
        TCreditsForm::Execute(f->ProductName(), [f] { f->Action(QStringLiteral("acHomePage"))->trigger(); });
    });
}
