#pragma once

#include "TFontInfo.h"
#include "TColor.h"
#include "base/TResult.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

// INI files with the private-profile semantics the settings files rely on: section and key names
// compare without regard to case, a missing key yields the caller's default, every write reaches the
// file at once (atomically: temporary file in the same folder, then rename), and lines and sections a
// write does not touch are kept as they were, in order. Files are UTF-8. Unreadable bytes or garbage
// lines never fail a read; they only make the affected values fall back to the default. A write
// fails with the reason when the file cannot be replaced ("Cannot write <file>: <system reason>").
// Several objects may open the same file: each read sees what the others wrote.
class TIniFileEx
{
public:
    explicit TIniFileEx(const QString &fileName);
    // createMode: permission bits (e.g. 0600) for the file when a write has to create it; an existing
    // file always keeps its own bits. 0 means the usual 0666 less the process umask.
    TIniFileEx(const QString &fileName, int createMode);
    ~TIniFileEx();
    TIniFileEx(const TIniFileEx &) = delete;
    TIniFileEx &operator=(const TIniFileEx &) = delete;

    const QString &FileName() const;
    void SetCreateMode(int createMode);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const; // "0x" hex accepted
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;  // any int != 0 is true
    double ReadFloat(const QString &section, const QString &key, double defaultValue) const;
    TResult<void> WriteString(const QString &section, const QString &key, const QString &value);
    TResult<void> WriteInteger(const QString &section, const QString &key, int value);
    TResult<void> WriteBool(const QString &section, const QString &key, bool value);
    TResult<void> WriteFloat(const QString &section, const QString &key, double value);

    // A list stored as its comma text (see IniValues::ToCommaText); a missing key yields the default.
    QStringList ReadCommaList(const QString &section, const QString &key, const QStringList &defaultValue) const;
    TResult<void> WriteCommaList(const QString &section, const QString &key, const QStringList &items);

    bool ValueExists(const QString &section, const QString &key) const;
    bool SectionExists(const QString &section) const;
    QStringList ReadSections() const;                       // in file order
    QStringList ReadSection(const QString &section) const;  // key names in file order
    TResult<void> EraseSection(const QString &section);
    TResult<void> DeleteKey(const QString &section, const QString &key);
    // Every write is on disk (flushed) before it returns, so this only reports: the failure of the
    // last write when it did not reach the file. For callers that write a group of values one by
    // one and check once at the end (the project store's FlushProjects); that is why the last
    // failure is kept.
    TResult<void> UpdateFile();
    // Every key of a section as "key=value" lines, in file order (first occurrence of each key).
    QStringList ReadSectionValues(const QString &section) const;

    // Font "%s,%d,%d,%d%d%d%d,%.8X". ReadFont leaves the font unchanged when the value is missing or malformed.
    void ReadFont(const QString &section, const QString &key, TFontInfo &font) const;
    TResult<void> WriteFont(const QString &section, const QString &key, const TFontInfo &font);
    static QString FontToString(const TFontInfo &font);
    // Strict parse; fails with "Invalid string to font conversion" (or the number conversion message).
    static TResult<TFontInfo> StringToFont(const QString &text);

    TColor ReadColor(const QString &section, const QString &key, TColor defaultValue) const;
    TResult<void> WriteColor(const QString &section, const QString &key, TColor color);

    // Registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case. A present value that is not
    // a GUID reads as the null GUID.
    QUuid ReadGUID(const QString &section, const QString &key, const QUuid &defaultValue) const;
    TResult<void> WriteGUID(const QString &section, const QString &key, const QUuid &guid);

    // Groups many writes into one replacement of the file (a whole save at exit, a key map): between
    // BeginUpdate and the matching EndUpdate writes change this object's copy only, and EndUpdate
    // writes the file once. Other objects see the changes after EndUpdate. Calls nest.
    // EndUpdate fails when the file could not be replaced; the grouped changes are then dropped and
    // the object reads the file again.
    void BeginUpdate();
    TResult<void> EndUpdate();

    // One group of writes as a scope. Commit ends the group and tells whether the file was written;
    // a guard not committed ends the group when it is destroyed, for callers that have no one to
    // tell (the save at exit). Inside an outer group Commit succeeds and the outer one writes.
    class TUpdateGuard
    {
    public:
        explicit TUpdateGuard(TIniFileEx &ini) : m_ini(ini) { m_ini.BeginUpdate(); }
        ~TUpdateGuard()
        {
            if (!m_committed)
                m_ini.EndUpdate();
        }
        TUpdateGuard(const TUpdateGuard &) = delete;
        TUpdateGuard &operator=(const TUpdateGuard &) = delete;

        // Fails when the file could not be written. Only the first call ends the group; later
        // calls repeat its result.
        TResult<void> Commit()
        {
            if (!m_committed) {
                m_committed = true;
                m_result = m_ini.EndUpdate();
            }
            return m_result;
        }

    private:
        TIniFileEx &m_ini;
        bool m_committed = false;
        TResult<void> m_result;
    };

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Registry form of a GUID: 38 characters, braces, upper-case hex.
QString GUIDToString(const QUuid &guid);
// nullopt unless text is exactly a GUID in registry form (hex digits in either case).
std::optional<QUuid> StringToGUID(const QString &text);
