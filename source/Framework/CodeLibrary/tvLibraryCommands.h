#pragma once

class TCustomMainForm;
class TLibraryForm;

// The Code Library window in its dock, and the table and image inserters.
void RegisterLibraryCommands(TCustomMainForm &form);
// The main window's library window (nullptr before RegisterLibraryCommands).
TLibraryForm *LibraryFormOf(const TCustomMainForm &form);
