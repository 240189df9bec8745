#pragma once

class ICommandHost;

// The File Explorer window in its dock; files it opens become documents of the main window.
// The window is the host's part TFileExplorerForm.
void RegisterFileExplorerCommands(ICommandHost &form);
