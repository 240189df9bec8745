#pragma once

class TCustomMainForm;

// Compare Files: a new, independent compare window each time.
void RegisterCompareCommands(TCustomMainForm &form);
