/*
 * Holds the auto-correction options and word list, reads and writes them, and finds the
 * replacement for the word before the caret. LoadSettings and LoadFromFile fill the state that
 * Correct and CorrectBeforeCaret read. Correct searches Items in order, so the earliest matching
 * entry wins. The word list round-trips through ParseLines and SaveToFile in the tab-separated
 * line format.
 */
#include "editor/tvAutoCorrection.h"

#include "ini/TIniFileEx.h"
#include "settings/TSettingKeys.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool hasLetters(const QString &s)
{
    for (const QChar c : s) {
        if (c.isLetter())
            return true;
    }
    return false;
}

// The replacement in the case pattern of the typed word: all capitals (two letters or more) give
// capitals, a capital first letter gives a capital first letter; anything else keeps the list's case.
QString applyCasePattern(const QString &typed, const QString &replacement)
{
    // A typed word without letters, such as "42", gives no case pattern to copy.
    if (!hasLetters(typed) || replacement.isEmpty())
        return replacement;
    int letters = 0;
    bool allUpper = true;
    for (const QChar c : typed) {
        if (c.isLetter()) {
            ++letters;
            if (!c.isUpper())
                allUpper = false;
        }
    }
    // At least two letters are needed, so a single capital is read as a capital first letter:
    // "TEH" gives "THE", while "T" raises only the replacement's first letter.
    if (allUpper && letters >= 2)
        return replacement.toUpper();
    qsizetype first = 0;
    while (first < typed.size() && !typed.at(first).isLetter())
        ++first;
    // hasLetters above guarantees a letter exists, so first stays inside typed. Example: "(Teh"
    // finds T at index 1, and "the" becomes "The".
    if (typed.at(first).isUpper()) {
        QString result = replacement;
        for (qsizetype i = 0; i < result.size(); ++i) {
            // Leading non-letters of the replacement are skipped, so the letter raised is its
            // first letter.
            if (result.at(i).isLetter()) {
                result[i] = result.at(i).toUpper();
                break;
            }
        }
        return result;
    }
    return replacement;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
} // namespace

void TAutoCorrection::LoadSettings(const TIniFileEx &settings)
{
    Enabled = Settings::AutoCorrectEnabled.Read(settings);
    IgnoreCase = Settings::AutoCorrectIgnoreCase.Read(settings);
    MaintainCase = Settings::AutoCorrectMaintainCase.Read(settings);
    MouseDown = Settings::AutoCorrectMouseDown.Read(settings);
}

TResult<void> TAutoCorrection::SaveSettings(TIniFileEx &settings) const
{
    TIniFileEx::TUpdateGuard oneWrite(settings);
    Settings::AutoCorrectEnabled.Write(settings, Enabled);
    Settings::AutoCorrectIgnoreCase.Write(settings, IgnoreCase);
    Settings::AutoCorrectMaintainCase.Write(settings, MaintainCase);
    Settings::AutoCorrectMouseDown.Write(settings, MouseDown);
    return oneWrite.Commit();
}

QVector<TAutoCorrectEntry> TAutoCorrection::ParseLines(const QString &text)
{
    QVector<TAutoCorrectEntry> entries;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Strips the CR so that files with CR LF breaks, as SaveToFile writes them, parse the same
        // as LF-only ones.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A negative index means no tab, and 0 means an empty word; both kinds of line are
        // dropped, as are blank lines. Only the first tab splits the line, so a replacement may
        // itself contain tabs.
        if (tab <= 0)
            continue; // no word to look for
        entries.append({line.left(tab), line.mid(tab + 1)});
    }
    return entries;
}

bool TAutoCorrection::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists()) {
        Items.clear();
        // A missing list counts as a valid empty state. A file that exists but will not open
        // returns false and leaves Items as it was.
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // The options dialog writes UTF-16 LE with a byte-order mark; a file edited by hand may be UTF-8
    // or UTF-16 BE: the byte-order mark decides, UTF-8 without one.
    QStringDecoder decoder(QStringDecoder::encodingForData(data).value_or(QStringDecoder::Utf8),
                           QStringDecoder::Flag::Stateless);
    // Items is replaced as a whole, not merged with the earlier list.
    Items = ParseLines(decoder.decode(data));
    return true;
}

TResult<void> TAutoCorrection::SaveToFile(const QString &fileName) const
{
    QString text;
    for (const TAutoCorrectEntry &e : Items)
        text += e.Word + QLatin1Char('\t') + e.Replacement + QStringLiteral("\r\n");
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(text);
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit. A failed or short write returns before commit,
    // so the old list file is kept.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return TFailure(file.errorString());
    return {};
}

std::optional<QString> TAutoCorrection::Correct(const QString &word) const
{
    if (!Enabled || word.isEmpty())
        return std::nullopt;
    const Qt::CaseSensitivity cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const TAutoCorrectEntry &e : Items) {
        // With IgnoreCase, case is ignored on both sides, so "TEH" also matches an entry "teh".
        if (e.Word.compare(word, cs) == 0)
            return MaintainCase ? applyCasePattern(word, e.Replacement) : e.Replacement;
    }
    return std::nullopt;
}

bool TAutoCorrection::IsWordEnd(QChar typed)
{
    // A null character, such as when nothing was typed, never ends a word.
    return !typed.isNull() && !isWordChar(typed);
}

std::optional<TAutoCorrection::TReplacement> TAutoCorrection::CorrectBeforeCaret(const QString &line, int column) const
{
    // A column beyond the end of the line is treated as the end.
    column = std::min(column, int(line.size()));
    int start = column;
    while (start > 0 && !line.at(start - 1).isSpace())
        --start;
    // Example: in "see (teh" with column 8, the blank-delimited run is "(teh". If that is not
    // listed, the word run "teh" at start 5, length 3 is tried next.
    if (start < column) {
        if (const auto text = Correct(line.mid(start, column - start)))
            return TReplacement{start, column - start, *text};
    }
    int wordStart = column;
    while (wordStart > start && isWordChar(line.at(wordStart - 1)))
        --wordStart;
    // wordStart > start skips the second try when the word run is the whole blank-delimited run,
    // which was already tried. wordStart < column requires at least one word character.
    if (wordStart > start && wordStart < column) {
        if (const auto text = Correct(line.mid(wordStart, column - wordStart)))
            return TReplacement{wordStart, column - wordStart, *text};
    }
    return std::nullopt;
}
