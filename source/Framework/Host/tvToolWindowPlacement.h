#pragma once

class ICommandHost;
class QString;
class QWidget;

// Puts a unit's window into the host's dock of that name. The docks are normally made after the
// commands; making them now (it happens only once) lets the window go straight into its own.
// Without docks the window stays a hidden top-level child of the host window.
void PutInToolWindow(ICommandHost &host, const QString &dockName, QWidget *content);
