/*
 * Keeps an INI file as a list of lines, each holding its original bytes plus, for headers and key
 * lines, a decoded and trimmed name and value. Parse splits the bytes and classifies each line
 * with parseLine, and Serialize joins the raw bytes back with one line-break style. Lookups scan
 * m_lines by index through findSection, sectionEnd and findKey. Edits build new raw text with
 * keyLine and run it through parseLine again, so the decoded fields always match the bytes that
 * will be written.
 */
#include "TIniDocument.h"

namespace {

// Used for both section and key names, so "[Main]" and "[MAIN]" are the same section for every
// lookup.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A value must stay on its line: a line break inside it would cut the file into a different shape.
QString oneLine(const QString &text)
{
    QString out = text;
    // Each character is replaced on its own, so "a\r\nb" becomes "a  b" with two spaces.
    for (QChar &c : out) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

// Joins key and value with a bare "=", so Set writes "k=v" whatever spacing the key had in the
// file.
QByteArray keyLine(const QString &key, const QString &value)
{
    return oneLine(key).toUtf8() + '=' + oneLine(value).toUtf8();
}

} // namespace

TIniDocument::Line TIniDocument::parseLine(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    // Trimmed only for classifying, so indented headers and keys are still recognised while raw
    // keeps the indentation for writing.
    const QString text = QString::fromUtf8(raw).trimmed();
    // Blank lines and ";" or "#" comments stay Kind::Other and are only passed through by
    // Serialize.
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        // A "[" line without "]" stays Other; "[]" becomes a section with an empty name, and
        // "[a]b" a section named "a".
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = text.mid(1, close - 1).trimmed();
        }
        return line;
    }
    // The first "=" splits the line, so "k=a=b" has name "k" and value "a=b"; a line starting with
    // "=" (eq is 0) or without one stays Other.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq > 0) {
        line.kind = Kind::Key;
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1).trimmed();
    }
    return line;
}

TIniDocument TIniDocument::Parse(const QByteArray &bytes)
{
    TIniDocument doc;
    QByteArray data = bytes;
    // The byte order mark is not part of the first line; m_bom makes Serialize put it back.
    if (data.startsWith("\xEF\xBB\xBF")) {
        doc.m_bom = true;
        data.remove(0, 3);
    }
    // One "\r\n" anywhere makes the whole document write CRLF, so a file with mixed endings comes
    // out uniform.
    doc.m_crlf = data.contains("\r\n");
    qsizetype start = 0;
    const qsizetype n = data.size();
    while (start < n) {
        qsizetype end = start;
        // A lone "\r" or "\n" ends a line, and "\r\n" is consumed as one break below. "a\r\nb\n"
        // yields "a" and "b"; the final break adds no empty line because start then equals n.
        // Empty input yields no lines.
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        doc.m_lines.append(parseLine(data.mid(start, end - start)));
        if (end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return doc;
}

QByteArray TIniDocument::Serialize() const
{
    const QByteArray br = m_crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray out;
    if (m_bom)
        out += "\xEF\xBB\xBF";
    // The last line gets a break too, so "a=1" read without a final newline is written back as
    // "a=1\n".
    for (const Line &line : m_lines) {
        out += line.raw;
        out += br;
    }
    return out;
}

qsizetype TIniDocument::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return -1;
}

qsizetype TIniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

qsizetype TIniDocument::findKey(qsizetype header, const QString &key) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && sameName(m_lines[i].name, key))
            return i;
    }
    return -1;
}

bool TIniDocument::Find(const QString &section, const QString &key, QString *value) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    const qsizetype at = findKey(header, key);
    if (at < 0)
        return false;
    if (value)
        *value = m_lines[at].value;
    return true;
}

bool TIniDocument::SectionExists(const QString &section) const { return findSection(section) >= 0; }

QStringList TIniDocument::Sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        // A repeated section is listed once, with the spelling of its first appearance.
        if (line.kind == Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList TIniDocument::Keys(const QString &section) const
{
    QStringList keys;
    const qsizetype header = findSection(section);
    if (header < 0)
        return keys;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && !keys.contains(m_lines[i].name, Qt::CaseInsensitive))
            keys.append(m_lines[i].name);
    }
    return keys;
}

QStringList TIniDocument::SectionValues(const QString &section) const
{
    QStringList values;
    const qsizetype header = findSection(section);
    if (header < 0)
        return values;
    // Keys takes its names from this same section, so findKey finds each of them here and never
    // returns -1.
    for (const QString &key : Keys(section))
        values.append(key + QLatin1Char('=') + m_lines[findKey(header, key)].value);
    return values;
}

bool TIniDocument::Set(const QString &section, const QString &key, const QString &value)
{
    const QByteArray raw = keyLine(key, value);
    qsizetype header = findSection(section);
    if (header < 0) {
        // A new section goes to the end, after a blank line when the file has content.
        if (!m_lines.isEmpty() && !m_lines.last().raw.trimmed().isEmpty())
            m_lines.append(Line());
        m_lines.append(parseLine('[' + oneLine(section).toUtf8() + ']'));
        m_lines.append(parseLine(raw));
        return true;
    }
    const qsizetype at = findKey(header, key);
    if (at >= 0) {
        // Keep the spelling of the existing key name; only the value changes.
        const QByteArray replaced = keyLine(m_lines[at].name, value);
        // "k=v" set to "v" again returns false and causes no write; "k = v" set to "v" is
        // rewritten as "k=v" and counts as a change.
        if (replaced == m_lines[at].raw)
            return false;
        m_lines[at] = parseLine(replaced);
        return true;
    }
    // A new key goes after the last non-blank line of its section.
    qsizetype insertAt = sectionEnd(header);
    // For "[S]", "a=1", "", "[T]" sectionEnd is 3 and the blank line moves insertAt to 2, so the
    // new key follows "a=1" and the blank still separates the sections. The header+1 bound keeps a
    // key for an empty section below its header.
    while (insertAt > header + 1 && m_lines[insertAt - 1].raw.trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, parseLine(raw));
    return true;
}

bool TIniDocument::EraseSection(const QString &section)
{
    // Every section of that name goes, so that an older duplicate cannot come back into view.
    bool changed = false;
    // Each pass removes a header and its body, at least one line, so the loop ends once
    // findSection finds none.
    for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
        m_lines.remove(header, sectionEnd(header) - header);
        changed = true;
    }
    return changed;
}

bool TIniDocument::DeleteKey(const QString &section, const QString &key)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    bool changed = false;
    // Removing lines after header does not move it, so repeated findKey removes every copy of the
    // key within the first section of that name.
    for (qsizetype at = findKey(header, key); at >= 0; at = findKey(header, key)) {
        m_lines.remove(at);
        changed = true;
    }
    return changed;
}
