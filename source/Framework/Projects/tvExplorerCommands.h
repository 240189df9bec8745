#pragma once

class ICommandHost;

// The Project Explorer window in its dock; files it opens become documents of the main window.
// The window is the host's part TProjectExplorerForm.
void RegisterExplorerCommands(ICommandHost &form);
