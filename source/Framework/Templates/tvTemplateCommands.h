#pragma once

class ICommandHost;

// File > New (template chooser), Save As Template, Insert > Special Character (entity chooser)
// and Edit > Convert Tag Case.
void RegisterTemplateCommands(ICommandHost &form);
