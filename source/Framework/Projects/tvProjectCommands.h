#pragma once

#include <QString>

class ICommandHost;

// "New Project...", "Open Project" and "Project Options...". The dialogs run through the
// account dialogs' runner, so that tests can answer them.
// The new project's local folder starts in localFolder (when given).
void ExecNewProject(const QString &localFolder = QString());
void ExecOpenProject();
void ExecProjectOptions();

void RegisterProjectCommands(ICommandHost &form);
