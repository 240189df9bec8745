#pragma once

class TCustomMainForm;

// Find, Replace, Find Next, Find Previous and Go To on the active document.
void RegisterSearchCommands(TCustomMainForm &form);
