#pragma once

class ICommandHost;
class TFtpExplorerForm;

// "Open From FTP...", "Save As To FTP..." and the FTP explorer in its dock.
void RegisterRemoteCommands(ICommandHost &form);

// The one explorer of the main window (null before RegisterRemoteCommands).
TFtpExplorerForm *FtpExplorerOf(const ICommandHost &form);

// Shows the explorer modally in the open (1) or save (2) mode and puts it back into its dock
// afterwards; returns the dialog's result.
int RunFtpExplorerDialog(ICommandHost &form, int mode);
