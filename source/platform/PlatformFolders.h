#pragma once

#include <QString>

namespace Platform {

// The per-user application-data folder without a trailing delimiter:
// $XDG_CONFIG_HOME, else ~/.config (on Windows, %APPDATA%). Empty when the system gives none.
QString perUserAppDataFolder();

// The per-user data folder without a trailing delimiter: $XDG_DATA_HOME, else ~/.local/share
// (on Windows, %LOCALAPPDATA%). Empty when the system gives none.
QString perUserDataFolder();

// Creates the folder and its parents; the folders created here get mode 0700.
bool createPrivateFolder(const QString &path);

} // namespace Platform
