#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// How the program fits the desktop it runs on.

// The icon themes tried, in order, when the desktop names none (or only the bare "hicolor"):
// the freedesktop names of the commands are looked up there. Debian ships both; the package
// depends on one of them.
inline const QStringList cFallbackIconThemes = {QStringLiteral("Adwaita"), QStringLiteral("breeze")};

// Makes the desktop's icon theme the program's; with none, the first installed fallback theme,
// which also stands in for names the desktop's theme lacks. Returns the theme in use.
QString ApplyIconTheme();

// A fixed-width font of the family when it is installed, else the desktop's fixed-width font;
// the size is kept either way (0 or less keeps the desktop font's size). Editors and other text
// that lines up in columns ask here, so that a stored family the machine lacks (say, one from
// another system) never ends in a proportional substitute.
QFont FixedWidthFont(const QString &family, int pointSize);
