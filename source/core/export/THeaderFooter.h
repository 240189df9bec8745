#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One text of a page header or footer with its place on the line.
struct THeaderFooterItem
{
    enum Alignment { Left = 0, Center = 1, Right = 2 };
    QString Text;
    Alignment Align = Left;
    bool operator==(const THeaderFooterItem &) const = default;
};

// What the macros of a header or footer text stand for on one page.
struct THeaderFooterContext
{
    QString Title;
    int Page = 1;
    int PageCount = 1;
    QDateTime Now;
};

// Header and footer items in their stored text form: "text,alignment" items ("left", "center",
// "right") separated by ";", with ";" and "\" inside a text escaped by a backslash. A text may hold
// commas; the alignment is after the last one.
class THeaderFooter
{
public:
    THeaderFooter() = delete;

    static QList<THeaderFooterItem> Parse(const QString &stored);
    static QString Store(const QList<THeaderFooterItem> &items);
    // Replaces $TITLE$, $PAGENUM$, $PAGECOUNT$, $DATE$ and $TIME$ (case-insensitive); other
    // text, including unknown $...$ words, stays as it is.
    static QString Expand(const QString &text, const THeaderFooterContext &context);
};
