#include "Options/tvOptionsCommands.h"

#include "Options/tvEnvironmentOptionsForm.h"
#include "Shell/tvCustomMainForm.h"
#include "settings/tvConfiguration.h"

void RegisterOptionsCommands(TCustomMainForm &form)
{
    form.Wire("acEnvironmentOptions", [] { TEnvironmentOptionsForm::Execute(GetConfiguration()); });
}
