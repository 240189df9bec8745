#pragma once

class TCustomMainForm;

// "About": the about box with the version and the credits page.
void RegisterAboutCommands(TCustomMainForm &form);
