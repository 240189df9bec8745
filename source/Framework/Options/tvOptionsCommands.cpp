#include "Options/tvOptionsCommands.h"

#include "Options/tvEnvironmentOptionsForm.h"
#include "Options/tvOptionsForm.h"
#include "Host/ICommandHost.h"
#include "Host/TServices.h"
#include "settings/tvConfiguration.h"

void RegisterOptionsCommands(ICommandHost &form)
{
    ICommandHost *main = &form;
    form.Wire("acEnvironmentOptions", [main] { TEnvironmentOptionsForm::Execute(main->Services().Configuration()); });
    form.Wire("acApplicationOptions", [main] { TOptionsForm::ShowOptions(omAll, main); });
    form.Wire("acConfigureBrowsers", [main] { TOptionsForm::ShowOptions(omBrowsers, main); });
}
