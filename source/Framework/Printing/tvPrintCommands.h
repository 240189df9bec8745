#pragma once

class ICommandHost;

// Export, Print, Print Preview and Page Setup on the active document.
void RegisterPrintCommands(ICommandHost &form);
