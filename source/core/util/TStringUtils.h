#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Stateless text and path helpers shared by every part of the program.
class TStringUtils
{
public:
    TStringUtils() = delete;

    // Every CR LF, lone CR and lone LF becomes CR LF (style 0) or LF (style 1).
    static QString AdjustLineBreaks(const QString &text, int style);
    static QByteArray AdjustLineBreaks(const QByteArray &text, int style);

    // "#RRGGBB" (upper-case hex) of a colour value with red in the low byte; a system colour gives
    // its current RGB value.
    static QString ColorToHtml(uint32_t color);

    // Letters inside markup tags to upper case (lower = false) or lower case (lower = true);
    // quoted values, text, comments, declarations and <? / <% blocks are left alone.
    static QString ConvertTagCase(const QString &text, bool lower);

    // Text after / up to and including the last of "\", ":" and "/".
    static QString ExtractFileNameEx(const QString &path);
    static QString ExtractFilePathEx(const QString &path);

    // True when name matches one of the ";"-separated file masks ("*", "?", "[set]", case ignored).
    static bool MatchesMaskList(const QString &name, const QString &masks);
    static bool MatchesMask(const QString &name, const QString &mask);

    // Every run of two or more "/" becomes one "/".
    static QString RemoveDoubleSlashes(const QString &text);
};
