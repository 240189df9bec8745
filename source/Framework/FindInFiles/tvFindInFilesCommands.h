#pragma once

class ICommandHost;

// "Find in Files...": the results window in the "Search Results" tool window and its new search.
void RegisterFindInFilesCommands(ICommandHost &form);
