#pragma once

#include "TFontInfo.h"
#include "TColor.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

// INI files with the private-profile semantics the settings files rely on: section and key names
// compare without regard to case, a missing key yields the caller's default, every write reaches the
// file at once (atomically: temporary file in the same folder, then rename), and lines and sections a
// write does not touch are kept as they were, in order. Files are UTF-8. Unreadable bytes or garbage
// lines never fail a read; they only make the affected values fall back to the default.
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
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);
    bool WriteFloat(const QString &section, const QString &key, double value);

    // A list stored as its comma text (see IniValues::ToCommaText); a missing key yields the default.
    QStringList ReadCommaList(const QString &section, const QString &key, const QStringList &defaultValue) const;
    bool WriteCommaList(const QString &section, const QString &key, const QStringList &items);

    bool ValueExists(const QString &section, const QString &key) const;
    bool SectionExists(const QString &section) const;
    QStringList ReadSections() const;                       // in file order
    QStringList ReadSection(const QString &section) const;  // key names in file order
    bool EraseSection(const QString &section);
    bool DeleteKey(const QString &section, const QString &key);
    bool UpdateFile(); // makes sure everything written is on disk (fsync)
    // Every key of a section as "key=value" lines, in file order (first occurrence of each key).
    QStringList ReadSectionValues(const QString &section) const;

    // Font "%s,%d,%d,%d%d%d%d,%.8X". ReadFont leaves the font unchanged when the value is missing or malformed.
    void ReadFont(const QString &section, const QString &key, TFontInfo &font) const;
    bool WriteFont(const QString &section, const QString &key, const TFontInfo &font);
    static QString FontToString(const TFontInfo &font);
    // Strict parse; on failure returns false with "Invalid string to font conversion" (or the number
    // conversion message) in *error and leaves font unchanged.
    static bool StringToFont(const QString &text, TFontInfo &font, QString *error = nullptr);

    TColor ReadColor(const QString &section, const QString &key, TColor defaultValue) const;
    bool WriteColor(const QString &section, const QString &key, TColor color);

    // Registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case. A present value that is not
    // a GUID reads as the null GUID.
    QUuid ReadGUID(const QString &section, const QString &key, const QUuid &defaultValue) const;
    bool WriteGUID(const QString &section, const QString &key, const QUuid &guid);

    // The text of the last failed write ("" when the last write succeeded).
    QString LastError() const;

    // Groups many writes into one replacement of the file (a whole save at exit, a key map): between
    // BeginUpdate and the matching EndUpdate writes change this object's copy only, and EndUpdate
    // writes the file once. Other objects see the changes after EndUpdate. Calls nest.
    void BeginUpdate();
    bool EndUpdate();
    class TUpdateGuard
    {
    public:
        explicit TUpdateGuard(TIniFileEx &ini) : m_ini(ini) { m_ini.BeginUpdate(); }
        ~TUpdateGuard() { m_ini.EndUpdate(); }
        TUpdateGuard(const TUpdateGuard &) = delete;
        TUpdateGuard &operator=(const TUpdateGuard &) = delete;

    private:
        TIniFileEx &m_ini;
    };

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Registry form of a GUID: 38 characters, braces, upper-case hex.
QString GUIDToString(const QUuid &guid);
// nullopt unless text is exactly a GUID in registry form (hex digits in either case).
std::optional<QUuid> StringToGUID(const QString &text);
