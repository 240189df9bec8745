/*
 * Turns the values of three enumerations into their setting names through fixed tables indexed by
 * the value's number. The order in each table must follow its enumeration: entry i is the name of
 * the value numbered i. Each table's size is tied to the matching count constant, so a table
 * cannot hold more names than its enumeration has values.
 */
#include "TConstNames.h"

#include <array>

namespace {

// The section and key names used by the settings, in the order of TConstNames.
constexpr std::array<const char *, cConstNamesCount> cNames = {
    "cAccessLog", "cApplication", "cAssociatedFileTypes", "cBackup", "cCgi", "cCgiOptions", "cDateTimeFormat",
    "cDocumentation", "cDocumentPath", "cEditor", "cEncoding", "cEnvironment", "cErrorLog", "cFooterBox",
    "cFooterLine", "cFooterLineColor", "cFooterMirrorPosition", "cFooterShadedColor", "cFooterShadow",
    "cFooterString", "cFtpClient", "cHeaderBox", "cHeaderLine", "cHeaderLineColor", "cHeaderMirrorPosition",
    "cHeaderShadedColor", "cHeaderShadow", "cHeaderString", "cHttpServer", "cIndexFiles", "cLastPath",
    "cLineEndings", "cMarginBottom", "cMarginFooter", "cMarginGutter", "cMarginHeader", "cMarginLeft",
    "cMarginRight", "cMarginsMirrored", "cMarginTop", "cMarginUnits", "cPort", "cPrint", "cPrintColored",
    "cPrintNumbersInMargin", "cPrintWithLineNumbers", "cPrintWithSyntax", "cPrintWordWrapped", "cProject",
    "cProxyHost", "cProxyPass", "cProxyPort", "cProxyType", "cProxyUser", "cReloadType", "cServerUrl",
    "cSkinTheme", "cSqlDialect", "cSyntaxChecking", "cTagCase", "cTimeOut", "cWebBrowsers",
};

// Indexed by TCodeInsightOption, in that enumeration's order.
constexpr std::array<const char *, cCodeInsightOptionCount> cCodeInsightNames = {
    "cioCodeInsightEnabled", "cioParameterHints", "cioDescriptions", "cioHtmlCompletion", "cioCssCompletion",
};

// Indexed by TBackupOption, in that enumeration's order.
constexpr std::array<const char *, cBackupOptionCount> cBackupNames = {
    "boBackupLocalFiles", "boUseBackupDirectory", "boAutoSave", "boDoNotAutoSaveFtpFiles", "boDoNotAutoSaveUntitled",
};

} // namespace

// at() throws std::out_of_range for a value outside the table instead of reading past its end. The
// names are plain ASCII, so Latin-1 decoding keeps them unchanged.
QString ConstName(TConstNames name) { return QString::fromLatin1(cNames.at(size_t(name))); }

QString CodeInsightOptionName(TCodeInsightOption option)
{
    return QString::fromLatin1(cCodeInsightNames.at(size_t(option)));
}

QString BackupOptionName(TBackupOption option) { return QString::fromLatin1(cBackupNames.at(size_t(option))); }
