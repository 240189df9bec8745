#pragma once

#include <QRegularExpression>
#include <QString>
#include <QVector>

// What the find and replace commands look for in a document.
struct TFindRequest
{
    QString Pattern;
    bool MatchCase = false;
    bool WholeWord = false;
    bool RegularExpression = false;
};

// One occurrence: UTF-16 offsets into the searched text. With a regular expression, Groups holds
// the captured texts ($0 is the whole occurrence).
struct TTextMatch
{
    qsizetype Start = -1;
    qsizetype Length = 0;
    QStringList Groups;

    bool IsValid() const { return Start >= 0; }
    qsizetype End() const { return Start + Length; }
};

// Finds a plain text or a regular expression (Perl syntax, "^" and "$" at every line) in a text.
// Empty occurrences are never reported, so that a search always moves on. Whole words means that
// the characters on both sides of an occurrence are not letters, digits or underscores.
class TTextFinder
{
public:
    explicit TTextFinder(TFindRequest request);

    bool IsValid() const { return m_error.isEmpty(); }
    // Why the pattern cannot be used, e.g. "Invalid regular expression: missing ) at offset 3".
    QString ErrorString() const { return m_error; }

    // Forwards: the first occurrence starting at or after `from` and ending by scopeEnd. Backwards:
    // the last occurrence starting at or after scopeStart and ending by `from`.
    TTextMatch Find(const QString &text, qsizetype from, qsizetype scopeStart, qsizetype scopeEnd,
                    bool backwards) const;
    // Every occurrence inside [scopeStart, scopeEnd), in text order, none overlapping.
    QVector<TTextMatch> FindAll(const QString &text, qsizetype scopeStart, qsizetype scopeEnd) const;

    // The text that replaces an occurrence: the replacement as it stands for a plain search; for a
    // regular expression $0..$99 and ${n} stand for the captured groups and $$ for a dollar sign.
    QString Replacement(const TTextMatch &match, const QString &replaceText) const;

private:
    bool acceptable(const QString &text, qsizetype start, qsizetype length, qsizetype scopeStart,
                    qsizetype scopeEnd) const;
    TTextMatch matchAt(const QString &text, qsizetype start, qsizetype length) const;

    TFindRequest m_request;
    QRegularExpression m_expression;
    QString m_error;
};

// Offsets between the UTF-16 text of the finder and the UTF-8 bytes of the editor control.
namespace Utf8Offsets {
qsizetype ToUtf8(QStringView text, qsizetype utf16Offset);
qsizetype ToUtf16(QStringView text, qsizetype utf8Offset);
} // namespace Utf8Offsets
