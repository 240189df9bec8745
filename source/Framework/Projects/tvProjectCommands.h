#pragma once

#include <QString>
#include <QUuid>

class ICommandHost;

// "New Project...", "Open Project" and "Project Options...". The dialogs run through the
// account dialogs' runner, so that tests can answer them.
// The new project's local folder starts in localFolder (when given). Returns the new project,
// which is then the active one (null when the dialog was cancelled).
QUuid ExecNewProject(const QString &localFolder = QString());
void ExecOpenProject();
void ExecProjectOptions();

// Makes a project of a local folder in one step: named after the folder, served by the internal
// server, active and shown in the project explorer; the status bar says so. Null, after an error
// box, when the project could not be stored.
QUuid CreateFolderProject(ICommandHost &host, const QString &folder);
// Tells the user that the active project guid was just made: the status bar names it and the
// project explorer comes into view.
void AnnounceNewProject(ICommandHost &host, const QUuid &guid);

void RegisterProjectCommands(ICommandHost &form);
