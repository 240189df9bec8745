#pragma once

#include "base/TResult.h"
#include "settings/TSettingKeys.h"

#include <QString>
#include <QVector>

#include <optional>

struct TAutoCorrectEntry
{
    QString Word;
    QString Replacement;
    bool operator==(const TAutoCorrectEntry &) const = default;
};

// Auto-correction: when a word has been finished, a listed word is replaced by its replacement.
// Options live in section "AutoCorrection" of the settings; the word list in "autocorrect.dat"
// (one entry a line, word, Tab, replacement; written as UTF-16 LE with a byte-order mark and CR LF).
class TAutoCorrection
{
public:
    // IgnoreCase: "Teh" matches the entry "teh". MaintainCase: the replacement takes the case
    // pattern of the typed word. MouseDown: also correct when the mouse is pressed in the text.
    bool Enabled = Settings::AutoCorrectEnabled.Default();
    bool IgnoreCase = Settings::AutoCorrectIgnoreCase.Default();
    bool MaintainCase = Settings::AutoCorrectMaintainCase.Default();
    bool MouseDown = Settings::AutoCorrectMouseDown.Default();

    QVector<TAutoCorrectEntry> Items;

    void LoadSettings(const TIniFileEx &settings);
    // The four options in one write of the file; false with *error when it could not be written.
    TResult<void> SaveSettings(TIniFileEx &settings) const;

    // A missing file leaves the list empty and is no error; an unreadable one returns false.
    bool LoadFromFile(const QString &fileName);
    // Replaces the file atomically (temporary file in the same folder, then rename).
    TResult<void> SaveToFile(const QString &fileName) const;
    // File content without the byte-order mark handling: lines of "word<Tab>replacement".
    static QVector<TAutoCorrectEntry> ParseLines(const QString &text);

    // The replacement for a finished word, or nullopt when the word is not listed (or correction is
    // off). The first matching entry wins.
    std::optional<QString> Correct(const QString &word) const;

    // Typing one of these ends a word and so asks for its correction: blanks, line breaks and
    // punctuation; letters, digits and "_" continue the word.
    static bool IsWordEnd(QChar typed);

    // The correction for the word that ends at the caret in a line (column = characters left of the
    // caret): the run of non-blank characters there is tried first, then its trailing run of letters,
    // digits and underscores. Start and Length give the part of the line to replace.
    struct TReplacement
    {
        int Start = 0;
        int Length = 0;
        QString Text;
    };
    std::optional<TReplacement> CorrectBeforeCaret(const QString &line, int column) const;
};
