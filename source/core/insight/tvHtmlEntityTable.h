#pragma once

#include <QString>
#include <QVector>

// One line of "htmlentity.dat": the character, Tab, the text to insert, Tab, a description.
struct THtmlEntity
{
    QString Character;   // the line's first character (both halves of a surrogate pair)
    QString InsertText;  // between the first and the last Tab; empty with fewer than two Tabs
    QString Description; // after the last Tab; the whole line without a Tab
};

// The shipped entity table. The file is UTF-8; a byte-order mark is skipped. Every line is an
// entry, empty ones included, so that an entry's index is its line number; a break after the
// last line does not start another entry.
class THtmlEntityTable
{
public:
    static THtmlEntity ParseLine(const QString &line);
    static QVector<THtmlEntity> Parse(const QString &text);
    // A missing or unreadable file gives an empty table.
    static QVector<THtmlEntity> Load(const QString &fileName);
};
