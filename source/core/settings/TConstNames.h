/*
 * Names the sections and keys of the settings file and the switches of two option groups, and
 * gives a small bit set over those enumerations. Each enumeration is followed by a count taken as
 * its last enumerator plus one, so a count stays right only while that enumerator stays last. The
 * name functions turn a value into its stored text. TEnumSet keeps one bit per enumerator in a
 * 32-bit word, so an enumeration used with it must have at most 32 values.
 */
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

// The section and key names of "settings.dat" that the settings object reads and writes. Each is
// written into the file exactly as its identifier is spelled (section "cHttpServer", key "cPort").
enum TConstNames {
    // Values run from 0 upward in alphabetical order, cAccessLog 0 to cWebBrowsers 61.
    cAccessLog, cApplication, cAssociatedFileTypes, cBackup, cCgi, cCgiOptions, cDateTimeFormat,
    cDocumentation, cDocumentPath, cEditor, cEncoding, cEnvironment, cErrorLog, cFooterBox, cFooterLine,
    cFooterLineColor, cFooterMirrorPosition, cFooterShadedColor, cFooterShadow, cFooterString, cFtpClient,
    cHeaderBox, cHeaderLine, cHeaderLineColor, cHeaderMirrorPosition, cHeaderShadedColor, cHeaderShadow,
    cHeaderString, cHttpServer, cIndexFiles, cLastPath, cLineEndings, cMarginBottom, cMarginFooter,
    cMarginGutter, cMarginHeader, cMarginLeft, cMarginRight, cMarginsMirrored, cMarginTop, cMarginUnits,
    cPort, cPrint, cPrintColored, cPrintNumbersInMargin, cPrintWithLineNumbers, cPrintWithSyntax,
    cPrintWordWrapped, cProject, cProxyHost, cProxyPass, cProxyPort, cProxyType, cProxyUser, cReloadType,
    cServerUrl, cSkinTheme, cSqlDialect, cSyntaxChecking, cTagCase, cTimeOut, cWebBrowsers,
};
// Gives 62; a name added after cWebBrowsers must replace it in this expression.
inline constexpr int cConstNamesCount = cWebBrowsers + 1;

QString ConstName(TConstNames name);

enum TCodeInsightOption {
    cioCodeInsightEnabled, cioParameterHints, cioDescriptions, cioHtmlCompletion, cioCssCompletion,
};
inline constexpr int cCodeInsightOptionCount = cioCssCompletion + 1;
QString CodeInsightOptionName(TCodeInsightOption option);

enum TBackupOption {
    // In a TBackupOptions boBackupLocalFiles is bit 0 and boDoNotAutoSaveUntitled bit 4, so toInt
    // of {boAutoSave, boDoNotAutoSaveFtpFiles} is 4 + 8 = 12.
    boBackupLocalFiles, boUseBackupDirectory, boAutoSave, boDoNotAutoSaveFtpFiles, boDoNotAutoSaveUntitled,
};
inline constexpr int cBackupOptionCount = boDoNotAutoSaveUntitled + 1;
QString BackupOptionName(TBackupOption option);

// A set over one of the enumerations above, bit n for the value n.
template <typename E>
class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    // OR-ing each value's bit means a value listed twice counts once.
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            m_bits |= bit(v);
    }
    // Keeps the word as given, including bits beyond the enumeration; toInt returns them
    // unchanged.
    static constexpr TEnumSet fromInt(uint32_t bits)
    {
        TEnumSet s;
        s.m_bits = bits;
        return s;
    }
    constexpr bool contains(E v) const { return m_bits & bit(v); }
    constexpr void include(E v) { m_bits |= bit(v); }
    constexpr void exclude(E v) { m_bits &= ~bit(v); }
    constexpr void set(E v, bool on) { on ? include(v) : exclude(v); }
    constexpr uint32_t toInt() const { return m_bits; }
    // Compares whole words, so bits set through fromInt count too.
    constexpr bool operator==(const TEnumSet &) const = default;

private:
    // Values must lie in 0 to 31 for this shift to be defined.
    static constexpr uint32_t bit(E v) { return uint32_t(1) << int(v); }
    uint32_t m_bits = 0;
};

using TCodeInsightOptions = TEnumSet<TCodeInsightOption>;
using TBackupOptions = TEnumSet<TBackupOption>;
