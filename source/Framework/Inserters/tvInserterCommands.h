#pragma once

class ICommandHost;

// The Table Designer and Insert Image dialogs, each shown modally and released afterwards.
void ExecInsertTable(ICommandHost &form);
void ExecInsertGraphics(ICommandHost &form);
