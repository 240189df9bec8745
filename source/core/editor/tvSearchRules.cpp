/*
 * Turns Go To text into a caret place and places the replace confirmation next to an occurrence;
 * both only calculate from the values passed in.
 */
#include "editor/tvSearchRules.h"

#include <QtGlobal>

#include <limits>

namespace {

// With current 10: "5" gives 5, "+3" 13, "-3" 7, "5-" 10 and "abc" 10.
int applyPart(const QString &part, int current)
{
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    if (part.contains(QLatin1Char('+')) || part.contains(QLatin1Char('-'))) {
        // A move past the ends of the integer range stops there instead of wrapping around.
        const qint64 moved = qint64(current) + (ok ? value : 0);
        return int(qBound(qint64(std::numeric_limits<int>::min()), moved, qint64(std::numeric_limits<int>::max())));
    }
    return ok ? value : current;
}

} // namespace

TCaretPlace ApplyGotoText(const QString &text, TCaretPlace caret)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString linePart = colon < 0 ? text : text.left(colon);
    // The column text is cut to 255 characters.
    const QString columnPart = colon < 0 ? QString() : text.mid(colon + 1, 255);
    return {applyPart(linePart, caret.Line), applyPart(columnPart, caret.Column)};
}

QPoint ConfirmationTopLeft(const QRect &client, int x, int lineTop, int lineBottom, const QSize &dialog)
{
    const int clientRight = client.left() + client.width(); // exclusive
    int left;
    if (dialog.width() >= client.width()) {
        left = client.left() - (dialog.width() - client.width()) / 2;
    } else {
        left = x;
        if (left + dialog.width() > clientRight)
            left = clientRight - dialog.width();
    }
    // Two thirds of the height, rounded to the nearest whole pixel.
    const int twoThirds = (client.height() * 2 + 1) / 3;
    // Example: a client 300 high gives twoThirds 200, so a line ending more than 200 below its top
    // puts the dialog 4 pixels above that line.
    const int top = lineBottom > client.top() + twoThirds ? lineTop - dialog.height() - 4 : lineBottom + 4;
    return {left, top};
}
