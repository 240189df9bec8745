#pragma once

class ICommandHost;

// "About": the about box with the version and the credits page.
void RegisterAboutCommands(ICommandHost &form);
