#pragma once

#include <QString>

// The type name a file list shows for a file name: Ambrix's own name for the kinds of file it
// edits (a ".pm" file is a "Perl module", whatever other programs registered for the extension),
// else the MIME database's description, else "%1 File" with the extension in upper case, and
// "Unknown File" for a name without an extension.
QString FileTypeName(const QString &fileName);

// Only Ambrix's own name (empty when its table has none for the extension).
QString OwnFileTypeName(const QString &fileName);
