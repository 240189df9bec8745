#pragma once

#include "base/TResult.h"

#include <QString>
#include <QStringList>

namespace Platform {

// Where the desktop entry of the program goes: $XDG_DATA_HOME (default ~/.local/share)
// + "/applications/ambrix.desktop".
QString desktopEntryPath();
// The user's default-application list: $XDG_CONFIG_HOME (default ~/.config) + "/mimeapps.list".
QString mimeAppsListPath();

// The MIME types of the given extensions (".pl", "html", ...) as the MIME database knows them,
// without duplicates; extensions it does not know are left out.
QStringList mimeTypesOfExtensions(const QStringList &extensions);

// Writes the desktop entry for programPath and makes it the default application of the MIME types
// of the extensions in mimeapps.list; every other line of that file stays. Types that were
// associated before and are no longer listed are not unregistered.
TResult<void> registerFileTypes(const QStringList &extensions, const QString &programPath);

} // namespace Platform
