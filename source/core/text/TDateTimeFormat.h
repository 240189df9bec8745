#pragma once

#include <QDateTime>
#include <QString>

// Formats a date-time with the pattern language of the date-time setting: yyyy/yy year,
// mm/m month, dd/d day, hh/h hour (00-23), nn/n minute, ss/s second, "/" and ":" the date and
// time separators, text in double or single quotes copied as it is, anything else copied.
// Letters are matched ignoring case.
QString FormatDateTimePattern(const QString &pattern, const QDateTime &when);
