#pragma once

#include "base/TResult.h"

#include <QByteArray>
#include <QString>

// Replaces a file without ever leaving it half-written: the data goes to a temporary file in
// the same folder, is flushed to the disk and then renamed over the target. The target keeps its
// permission bits (and owner where allowed); a symbolic link stays a link and the file it points
// to is replaced. On any failure the target is untouched and the temporary file is removed.
class TSafeFileWriter
{
public:
    TSafeFileWriter() = delete;

    // Fails with "Unable to save "<fileName>": <what> (<system reason>)".
    static TResult<void> Write(const QString &fileName, const QByteArray &data);
    // The file a write to fileName really replaces (symbolic links followed).
    static QString ResolveTarget(const QString &fileName);
};
