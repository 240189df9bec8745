#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The parsed text of one INI file. Every line is kept as the bytes it was read with, so that a write
// changes only the lines it touches; names and values are decoded from UTF-8 for lookups (bytes that
// are no UTF-8 become U+FFFD and can only spoil the value they belong to).
// Lookups follow the private-profile rules: names compare without regard to case, the first section
// of a name and the first key of a name inside it win, keys before the first section are invisible.
class TIniDocument
{
public:
    static TIniDocument Parse(const QByteArray &bytes);
    QByteArray Serialize() const;

    bool Find(const QString &section, const QString &key, QString *value) const;
    bool SectionExists(const QString &section) const;
    QStringList Sections() const;
    QStringList Keys(const QString &section) const;
    QStringList SectionValues(const QString &section) const;

    // Editing; each returns whether the text changed.
    bool Set(const QString &section, const QString &key, const QString &value);
    bool EraseSection(const QString &section);
    bool DeleteKey(const QString &section, const QString &key);

private:
    enum class Kind { Other, Section, Key };
    struct Line
    {
        QByteArray raw; // without the line break
        Kind kind = Kind::Other;
        QString name;   // section or key name (trimmed)
        QString value;  // key value (trimmed)
    };

    static Line parseLine(const QByteArray &raw);
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, const QString &key) const;

    QList<Line> m_lines;
    bool m_bom = false;
    bool m_crlf = false;
};
