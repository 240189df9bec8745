#include "Options/tvOptionsCommands.h"

#include "Options/tvEnvironmentOptionsForm.h"
#include "Options/tvOptionsForm.h"
#include "Host/ICommandHost.h"
#include "Host/TServices.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"

void RegisterOptionsCommands(ICommandHost &form)
{
    ICommandHost *main = &form;
    form.Wire("acEnvironmentOptions", [main] {
        // Applied values reach the running internal server at once: interpreter, default
        // documents, Perl masks (the time-out and the port go to it directly).
        if (TEnvironmentOptionsForm::Execute(main->Services().Configuration()) == QDialog::Accepted)
            main->Services().ActiveProject().UpdateServerSettings();
    });
    form.Wire("acApplicationOptions", [main] { TOptionsForm::ShowOptions(omAll, main); });
    form.Wire("acConfigureBrowsers", [main] { TOptionsForm::ShowOptions(omBrowsers, main); });
}
