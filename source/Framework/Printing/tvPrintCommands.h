#pragma once

class TCustomMainForm;

// Export, Print, Print Preview and Page Setup on the active document.
void RegisterPrintCommands(TCustomMainForm &form);
