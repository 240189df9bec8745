#pragma once

#include <QString>

// The file name around a caret: the run of name characters ("-", ".", "/", digits, ":", letters
// A-Z and a-z, "\", "_") that contains the character at `column` (0-based) and extends to the
// left and right of it. Empty when the character at the caret is not a name character.
QString FileNameAtCursor(const QString &line, int column);

// The name made absolute against the folder of the document's file.
QString ResolveNameAtCursor(const QString &documentFileName, const QString &name);
