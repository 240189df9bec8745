#pragma once

class ICommandHost;

// The options dialogs of the Tools menu.
void RegisterOptionsCommands(ICommandHost &form);
