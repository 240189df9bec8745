#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The program's version as the build states it ("0.1.0").
QString ProgramVersion();
// The day the program was built, "yyyy-MM-dd" (the build's SOURCE_DATE_EPOCH when it sets one).
QString ProgramBuildDate();
// Name and version of the libraries the core runs on, as loaded at run time.
QList<QPair<QString, QString>> CoreLibraryVersions();
