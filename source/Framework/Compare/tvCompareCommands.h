#pragma once

class ICommandHost;

// Compare Files: a new, independent compare window each time.
void RegisterCompareCommands(ICommandHost &form);
