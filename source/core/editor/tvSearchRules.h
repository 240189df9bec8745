#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Line and column of a caret, both counted from 1.
struct TCaretPlace
{
    int Line = 1;
    int Column = 1;

    bool operator==(const TCaretPlace &) const = default;
};

// The Go To field: "LINE", "LINE:COLUMN" or ":COLUMN". A part holding "+" or "-" moves relative
// to the caret by its integer value (0 when it is not a valid integer, as in "5-"); any other part
// sets the value, or keeps it when the part is not a valid integer (also when empty). No bounds
// are checked here.
TCaretPlace ApplyGotoText(const QString &text, TCaretPlace caret);

// Where the replace confirmation goes, beside the occurrence: `client` is the document window's
// client rectangle on screen, x the occurrence's left edge, lineTop/lineBottom its line. The
// dialog is centred when it is at least as wide as the window, else starts at x (moved left to
// stay inside); it sits above the line when the line ends in the bottom third, else below it.
QPoint ConfirmationTopLeft(const QRect &client, int x, int lineTop, int lineBottom, const QSize &dialog);
