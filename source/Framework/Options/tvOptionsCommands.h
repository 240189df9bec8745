#pragma once

class TCustomMainForm;

// The options dialogs of the Tools menu.
void RegisterOptionsCommands(TCustomMainForm &form);
