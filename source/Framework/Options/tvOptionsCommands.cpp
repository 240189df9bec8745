#include "Options/tvOptionsCommands.h"

#include "Options/tvEnvironmentOptionsForm.h"
#include "Options/tvOptionsForm.h"
#include "Host/ICommandHost.h"
#include "settings/tvConfiguration.h"

void RegisterOptionsCommands(ICommandHost &form)
{
    ICommandHost *main = &form;
    form.Wire("acEnvironmentOptions", [] { TEnvironmentOptionsForm::Execute(GetConfiguration()); });
    form.Wire("acApplicationOptions", [main] { TOptionsForm::ShowOptions(omAll, main); });
    form.Wire("acConfigureBrowsers", [main] { TOptionsForm::ShowOptions(omBrowsers, main); });
}
