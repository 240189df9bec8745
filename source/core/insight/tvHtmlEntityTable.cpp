/*
 * Turns the entity data file into a list of entries. Load reads the whole file and decodes it as
 * UTF-8, Parse cuts the text at line breaks, and ParseLine splits each line at its first and last
 * Tab.
 */
#include "insight/tvHtmlEntityTable.h"

#include <QFile>
#include <QStringDecoder>

THtmlEntity THtmlEntityTable::ParseLine(const QString &line)
{
    THtmlEntity entity;
    if (line.isEmpty())
        return entity;
    // Takes two code units when the line starts with a high surrogate, so a character outside the
    // basic plane stays whole. A lone high surrogate with nothing after it gives one unit.
    entity.Character = line.left(line.at(0).isHighSurrogate() && line.size() > 1 ? 2 : 1);
    const qsizetype firstTab = line.indexOf(QLatin1Char('\t'));
    const qsizetype lastTab = line.lastIndexOf(QLatin1Char('\t'));
    // With one Tab or none the two indexes are equal and InsertText stays empty; "x\tab" has
    // firstTab = lastTab = 1.
    if (lastTab > firstTab)
        entity.InsertText = line.mid(firstTab + 1, lastTab - firstTab - 1);
    entity.Description = line.mid(lastTab + 1); // lastTab is -1 without a Tab
    return entity;
}

QVector<THtmlEntity> THtmlEntityTable::Parse(const QString &text)
{
    QVector<THtmlEntity> entities;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        entities.append(ParseLine(text.mid(start, end - start)));
        // A CR LF pair counts as one break, while a lone CR or LF each ends a line, so "a\r\rb"
        // gives three entries with an empty middle one.
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        // Stepping past the break means a break at the very end leaves start == n and ends the
        // loop without adding an empty entry.
        start = end + 1;
    }
    return entities;
}

QVector<THtmlEntity> THtmlEntityTable::Load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8); // skips a byte-order mark
    return Parse(decoder.decode(file.readAll()));
}
