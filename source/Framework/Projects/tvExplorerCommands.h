#pragma once

class TCustomMainForm;
class TFileExplorerForm;
class TProjectExplorerForm;

// The Project Explorer and File Explorer windows in their docks; files they open become documents
// of the main window.
void RegisterExplorerCommands(TCustomMainForm &form);
// The main window's explorers (nullptr before RegisterExplorerCommands).
TProjectExplorerForm *ProjectExplorerOf(const TCustomMainForm &form);
TFileExplorerForm *FileExplorerOf(const TCustomMainForm &form);
