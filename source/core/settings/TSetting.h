#pragma once

#include "settings/TConstNames.h"
#include "ini/TColor.h"
#include "ini/TFontInfo.h"
#include "ini/TIniFileEx.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <type_traits>
#include <utility>

// Where one value lives in a settings file (the file matches section and key without regard to case).
struct TSettingKey
{
    QString Section;
    QString Key;
};

// How a value of type T is written into the file and read back; a missing or unreadable value
// yields the fallback. One specialisation per stored type, each the encoding the files have always had.
template <typename T>
struct TSettingCodec;

template <>
struct TSettingCodec<bool>
{
    // "1" / "0"; any integer other than 0 reads as true.
    static bool Read(const TIniFileEx &ini, const TSettingKey &k, bool fallback) { return ini.ReadBool(k.Section, k.Key, fallback); }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, bool value) { return ini.WriteBool(k.Section, k.Key, value); }
};

template <>
struct TSettingCodec<int>
{
    // Decimal; "0x" hexadecimal is read too.
    static int Read(const TIniFileEx &ini, const TSettingKey &k, int fallback) { return ini.ReadInteger(k.Section, k.Key, fallback); }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, int value) { return ini.WriteInteger(k.Section, k.Key, value); }
};

template <>
struct TSettingCodec<double>
{
    static double Read(const TIniFileEx &ini, const TSettingKey &k, double fallback)
    {
        return ini.ReadFloat(k.Section, k.Key, fallback);
    }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, double value) { return ini.WriteFloat(k.Section, k.Key, value); }
};

template <>
struct TSettingCodec<QString>
{
    static QString Read(const TIniFileEx &ini, const TSettingKey &k, const QString &fallback)
    {
        return ini.ReadString(k.Section, k.Key, fallback);
    }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, const QString &value)
    {
        return ini.WriteString(k.Section, k.Key, value);
    }
};

template <>
struct TSettingCodec<QStringList>
{
    // The list's comma text (IniValues::ToCommaText).
    static QStringList Read(const TIniFileEx &ini, const TSettingKey &k, const QStringList &fallback)
    {
        return ini.ReadCommaList(k.Section, k.Key, fallback);
    }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, const QStringList &value)
    {
        return ini.WriteCommaList(k.Section, k.Key, value);
    }
};

template <>
struct TSettingCodec<QUuid>
{
    // Registry form; a present value that is no GUID reads as the null GUID.
    static QUuid Read(const TIniFileEx &ini, const TSettingKey &k, const QUuid &fallback)
    {
        return ini.ReadGUID(k.Section, k.Key, fallback);
    }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, const QUuid &value) { return ini.WriteGUID(k.Section, k.Key, value); }
};

template <>
struct TSettingCodec<TColor>
{
    // A colour name ("clRed") or "$" and eight hexadecimal digits.
    static TColor Read(const TIniFileEx &ini, const TSettingKey &k, TColor fallback)
    {
        return ini.ReadColor(k.Section, k.Key, fallback);
    }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, TColor value) { return ini.WriteColor(k.Section, k.Key, value); }
};

template <>
struct TSettingCodec<TFontInfo>
{
    static TFontInfo Read(const TIniFileEx &ini, const TSettingKey &k, const TFontInfo &fallback)
    {
        TFontInfo font = fallback;
        ini.ReadFont(k.Section, k.Key, font);
        return font;
    }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, const TFontInfo &value)
    {
        return ini.WriteFont(k.Section, k.Key, value);
    }
};

// Colours stored as a signed decimal number (system colours come out negative), as the print
// options keep them.
struct TColorNumberCodec
{
    static TColor Read(const TIniFileEx &ini, const TSettingKey &k, TColor fallback)
    {
        return TColor(quint32(ini.ReadInteger(k.Section, k.Key, int(quint32(fallback)))));
    }
    static TResult<void> Write(TIniFileEx &ini, const TSettingKey &k, TColor value)
    {
        return ini.WriteInteger(k.Section, k.Key, int(quint32(value)));
    }
};

// One stored value: its place, its type (with the encoding that goes with it) and its default. The
// default is a value, or a function for defaults known only at run time (folders).
//
//     inline const auto &SaveInterval = Declare<int>("Backup", "SaveInterval", 1);   // TSettingKeys.h
//     int minutes = SaveInterval.Read(ini);   // or TConfiguration::Read(SaveInterval)
template <typename T, typename Codec = TSettingCodec<T>>
class TSetting : public TSettingKey
{
public:
    using Value = T;
    using DefaultFunction = T (*)();

    TSetting(const char *section, const char *key, T defaultValue)
        : TSettingKey{QString::fromLatin1(section), QString::fromLatin1(key)}, m_default(std::move(defaultValue))
    {
    }
    TSetting(const char *section, const char *key, DefaultFunction defaultValue)
        : TSettingKey{QString::fromLatin1(section), QString::fromLatin1(key)}, m_defaultFunction(defaultValue)
    {
    }
    // Names from the key table, spelled in the file as the identifiers are.
    TSetting(TConstNames section, TConstNames key, T defaultValue)
        : TSettingKey{ConstName(section), ConstName(key)}, m_default(std::move(defaultValue))
    {
    }
    TSetting(TConstNames section, TConstNames key, DefaultFunction defaultValue)
        : TSettingKey{ConstName(section), ConstName(key)}, m_defaultFunction(defaultValue)
    {
    }
    TSetting(QString section, QString key, T defaultValue)
        : TSettingKey{std::move(section), std::move(key)}, m_default(std::move(defaultValue))
    {
    }

    T Default() const { return m_defaultFunction ? m_defaultFunction() : m_default; }

    // The stored value; the default when the key is missing or its value unreadable.
    T Read(const TIniFileEx &ini) const { return Codec::Read(ini, *this, Default()); }
    // For values that keep what their owner holds when the key is missing or unreadable.
    T ReadOr(const TIniFileEx &ini, const std::type_identity_t<T> &current) const { return Codec::Read(ini, *this, current); }
    // Fails when the file could not be written (outside a group of writes; see TIniFileEx::BeginUpdate).
    TResult<void> Write(TIniFileEx &ini, const std::type_identity_t<T> &value) const { return Codec::Write(ini, *this, value); }

private:
    T m_default{};
    DefaultFunction m_defaultFunction = nullptr;
};

// Makes a declaration that lives for the whole run, past the destructors of static objects, so
// that a settings object that ends late (one a static owns) can still save through it.
template <typename T, typename Codec = TSettingCodec<T>, typename... Args>
const TSetting<T, Codec> &Declare(Args &&...args)
{
    return *new TSetting<T, Codec>(std::forward<Args>(args)...);
}
