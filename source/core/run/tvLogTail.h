#pragma once

#include "base/TResult.h"

#include <QString>
#include <QStringList>

inline constexpr qint64 cLogTailBytes = 10240;
inline constexpr const char *cLogMissingText = "Unable to find %1! Please check environment options";

// The lines the server log viewer shows for a log file: a heading and the lines of its last
// cLogTailBytes bytes (the first of them may be the end of a longer line), or the single
// "unable to find" line when the file is not set or missing. Fails when an existing file cannot
// be read.
TResult<QStringList> ReadLogTail(const QString &fileName, const QString &title);
