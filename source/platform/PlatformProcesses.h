#pragma once

#include <QString>

namespace Platform {

// Ends (SIGKILL) every process whose executable file name (the part after the last "/") or full
// executable path equals name, ignoring case. Only processes started by this program (its
// descendants) are considered: a name like "perl" must never hit someone else's interpreter.
// Returns the result of the last termination attempt, false when no process matched.
bool KillProcessesByName(const QString &name);

} // namespace Platform

using Platform::KillProcessesByName;
