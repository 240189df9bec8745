#pragma once

class ICommandHost;

// The Code Library window in its dock (the host's part TLibraryForm), and the table and image
// inserters.
void RegisterLibraryCommands(ICommandHost &form);
