#pragma once

#include <QDialog>

#include <functional>

class ICommandHost;

// The Table Designer and Insert Image dialogs run through this function so that tests can fill
// them in and answer them; by default each is shown modally and released afterwards.
using TInserterDialogRunner = std::function<int(QDialog &)>;
void SetInserterDialogRunner(TInserterDialogRunner runner); // empty: modal again

void ExecInsertTable(ICommandHost &form);
void ExecInsertGraphics(ICommandHost &form);
