#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One match: the line as the engine reported it (ASCII capitals folded when case was ignored),
// its 1-based number and the 1-based byte columns of the match's first and last character.
struct TSearchResult
{
    QByteArray Line;
    int LineNo = 0;
    int SPos = 0;
    int EPos = 0;

    // The line as shown in the results: leading tabs and spaces dropped, cut around the match.
    // Lines that are not valid UTF-8 are taken as Latin-1 so that every byte stays visible.
    struct TDisplay
    {
        QString Before;
        QString Match;
        QString After;
        QString Text() const { return Before + Match + After; }
    };
    TDisplay Display() const;
};

// The matches of one searched file (or open document), in the order found.
struct TSearchResults
{
    QString FileName;
    int Source = -1; // index of the in-memory text it came from, -1 for a file on disk
    bool Expanded = false;
    QList<TSearchResult> Items;
};
