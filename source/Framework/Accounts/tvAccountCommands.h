/*
 * Declares the FTP accounts command and its registration with a command host.
 */
#pragma once

class ICommandHost;

// "FTP Accounts...".
void ExecFtpAccounts();

void RegisterAccountCommands(ICommandHost &form);
