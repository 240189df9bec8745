#pragma once

#include <QString>

#include <array>

// A permission set travels as a decimal number whose three digits are the octal digits of the
// Unix mode (rwxr-xr-x is 755); the permissions dialog adds and takes off the weights below.
inline constexpr std::array<int, 9> cPermissionWeights = {400, 200, 100, 40, 20, 10, 4, 2, 1};

using TPermissionChecks = std::array<bool, 9>; // owner r w x, group r w x, public r w x

// The mode number of the nine permission characters of a listing. "s" and "t" also grant
// execute (set-id and sticky bits shown over an execute bit); "S" and "T" do not.
int ModeNumberFromPermissions(const QString &permissions);

// The check boxes for a mode number; a number below 0 or above 777 counts as 0.
TPermissionChecks PermissionChecksFromMode(int mode);

// The mode number after one box changed.
int ToggledMode(int mode, int weight, bool checked);

// The mode number of a set of boxes.
int ModeFromChecks(const TPermissionChecks &checks);

// The site command that applies a mode: "CHMOD 750 name" (sent as SITE CHMOD).
QString ChmodSiteCommand(int mode, const QString &name);
