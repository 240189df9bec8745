#pragma once

#include <QIcon>
#include <QString>

// The picture of a command. `names` lists freedesktop icon names, best first, separated by
// blanks; the first the icon theme has is taken. When the theme has none of them, the program's
// own drawing of the first name is used where it has one (commands for which no standard name
// fits: save all, find next/previous, window arrangement, table, colour), else `fallback`.
QIcon CommandIcon(const QString &names, const QIcon &fallback = QIcon());

// The program's own drawing for an icon name; a null icon when it has none.
QIcon OwnIcon(const QString &name);
