#pragma once

class ICommandHost;

// Find, Replace, Find Next, Find Previous and Go To on the active document.
void RegisterSearchCommands(ICommandHost &form);
