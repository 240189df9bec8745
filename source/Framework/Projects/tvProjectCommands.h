#pragma once

class ICommandHost;

// "New Project...", "Open Project" and "Project Options...". The dialogs run through the
// account dialogs' runner, so that tests can answer them.
void ExecNewProject();
void ExecOpenProject();
void ExecProjectOptions();

void RegisterProjectCommands(ICommandHost &form);
