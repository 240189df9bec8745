#pragma once

#include "settings/TBrowserDiscovery.h"
#include "settings/TConstNames.h"
#include "settings/TSetting.h"
#include "util/tvPaths.h"

#include <array>

// Every fixed value of "settings.dat": section, key, type and default, each declared here once.
// Readers and writers go through these (TConfiguration::Read / Write, TSetting::Read / Write on a
// file); no other file spells a section or key of these values.
//
// Values under a family of keys (histories "Find"/"Replace" and "RecentFiles" with numbered keys,
// the highlighters' attribute keys, the editor switches of section "Editor") are declared by their
// owners' tables from the section names below.
// The Perl file masks (Perl highlighter, the server's Perl scripts) unless the user chose others.
inline constexpr const char *cDefaultPerlMasks = "*.pl;*.pm;*.cgi;*.t;*.psgi";

namespace Settings {

// ---- sections
inline constexpr const char *cBackupSection = "Backup"; // beside the key table's "cBackup"
inline constexpr const char *cCodeInsightSection = "CodeInsight";
inline constexpr const char *cFindSection = "Find"; // find-in-files boxes and the find history
inline constexpr const char *cReplaceSection = "Replace";
inline constexpr const char *cRecentFilesSection = "RecentFiles";
inline constexpr const char *cSystemSection = "System";
inline constexpr const char *cErrorReportSection = "ErrorReport";
inline constexpr const char *cCompareSection = "Compare";
inline constexpr const char *cAutoCorrectionSection = "AutoCorrection";
inline constexpr const char *cEditorSection = "Editor"; // TEditorConfiguration; not the key table's "cEditor"
inline constexpr const char *cKeymapSection = "Keymap"; // of "keymapping.dat"
inline constexpr const char *cRecoverySection = "Recovery";
inline constexpr const char *cPerlToolsSection = "PerlTools";

// ---- application
inline const auto &DateTimeFormat =
    Declare<QString>(cApplication, cDateTimeFormat, QStringLiteral("dd/mm/yyyy [hh:nn:ss]"));
inline const auto &Encoding = Declare<int>(cApplication, cEncoding, 0);
inline const auto &LastPath = Declare<QString>(cApplication, cLastPath, QString());
inline const auto &LineEndings = Declare<int>(cApplication, cLineEndings, 0);
inline const auto &Project = Declare<QUuid>(cApplication, cProject, QUuid());
inline const auto &SkinTheme = Declare<QString>(cApplication, cSkinTheme, QStringLiteral("Office 2003"));
// The documents open at a clean exit come back at the next start.
inline const auto &RestoreSession = Declare<bool>(ConstName(cApplication), QStringLiteral("RestoreSession"), true);

// ---- recovery journals: seconds from a change to the journal write (and at least between two)
inline const auto &RecoveryDelay = Declare<int>(cRecoverySection, "Delay", 5);

// ---- saving and backup: the switches in "cBackup", the rest in "Backup"
inline const auto &BackupOptions = *new std::array<TSetting<bool>, cBackupOptionCount>{{
    {ConstName(cBackup), BackupOptionName(boBackupLocalFiles), false},
    {ConstName(cBackup), BackupOptionName(boUseBackupDirectory), false},
    {ConstName(cBackup), BackupOptionName(boAutoSave), false},
    {ConstName(cBackup), BackupOptionName(boDoNotAutoSaveFtpFiles), true},
    {ConstName(cBackup), BackupOptionName(boDoNotAutoSaveUntitled), true},
}};
// A missing key sends backups to the system's temporary folder; an empty value fails them.
inline const auto &LocalBackupPath = Declare<QString>(cBackupSection, "LocalBackupPath", QString());
// Minutes between automatic saves (the options page offers 1 to 1440).
inline const auto &SaveInterval = Declare<int>(cBackupSection, "SaveInterval", 1);

// ---- code insight
inline const auto &CodeInsightOptions = *new std::array<TSetting<bool>, cCodeInsightOptionCount>{{
    {QString::fromLatin1(cCodeInsightSection), CodeInsightOptionName(cioCodeInsightEnabled), true},
    {QString::fromLatin1(cCodeInsightSection), CodeInsightOptionName(cioParameterHints), true},
    {QString::fromLatin1(cCodeInsightSection), CodeInsightOptionName(cioDescriptions), true},
    {QString::fromLatin1(cCodeInsightSection), CodeInsightOptionName(cioHtmlCompletion), true},
    {QString::fromLatin1(cCodeInsightSection), CodeInsightOptionName(cioCssCompletion), true},
}};
inline const auto &CompletionDelay = Declare<int>(cCodeInsightSection, "Delay", 500); // milliseconds

// ---- editing
inline const auto &ReloadType = Declare<int>(cEditor, cReloadType, 0);
inline const auto &SqlDialect = Declare<int>(cEditor, cSqlDialect, 3);
inline const auto &TagCase = Declare<int>(cEditor, cTagCase, 0);

// ---- internal and external HTTP server, Perl
inline const auto &IndexFiles = Declare<QStringList>(cHttpServer, cIndexFiles,
                                                     QStringList{QStringLiteral("index.html"), QStringLiteral("index.htm")});
inline const auto &Port = Declare<int>(cHttpServer, cPort, 8080);
inline const auto &ServerUrl = Declare<QString>(cHttpServer, cServerUrl, QStringLiteral("http://127.0.0.1:80/"));
inline const auto &DocumentPath = Declare<QString>(cHttpServer, cDocumentPath, +[] { return ProjectFolder(); });
inline const auto &AccessLog = Declare<QString>(cHttpServer, cAccessLog, QString());
inline const auto &ErrorLog = Declare<QString>(cHttpServer, cErrorLog, QString());
inline const auto &CgiTimeOut = Declare<int>(cHttpServer, cTimeOut, 30); // seconds
// The names of Ambrix's own environment that CGI scripts get: by default what a Perl installed in
// the user's home (local::lib, perlbrew) and the locale need. A name ending in "*" stands for every
// name that begins with what precedes it.
inline const auto &CgiPassedEnvironment = Declare<QStringList>(
    ConstName(cHttpServer), QStringLiteral("PassedEnvironment"),
    QStringList{QStringLiteral("PERL5LIB"), QStringLiteral("PERL_LOCAL_LIB_ROOT"), QStringLiteral("PERL_MB_OPT"),
                QStringLiteral("PERL_MM_OPT"), QStringLiteral("HOME"), QStringLiteral("LANG"), QStringLiteral("LC_*"),
                QStringLiteral("TZ")});
inline const auto &Cgi = Declare<QString>(cEnvironment, cCgi, QString());
inline const auto &SyntaxChecking = Declare<int>(cEnvironment, cSyntaxChecking, 2);

// ---- Perl tools beside the interpreter (tidy, critic, documentation)
// A chosen .perltidyrc / .perlcriticrc; empty: the project folder's, else the home folder's.
inline const auto &TidyProfile = Declare<QString>(cPerlToolsSection, "TidyProfile", QString());
inline const auto &CriticProfile = Declare<QString>(cPerlToolsSection, "CriticProfile", QString());
inline const auto &CriticSeverity = Declare<int>(cPerlToolsSection, "CriticSeverity", 4); // 1..5, 4 "stern"
inline const auto &CriticAfterSyntaxCheck = Declare<bool>(cPerlToolsSection, "CriticAfterSyntaxCheck", false);
inline const auto &PerlToolTimeOut = Declare<int>(cPerlToolsSection, "TimeOut", 60); // seconds

// ---- FTP proxy; user and password are stored enciphered
inline const auto &ProxyType = Declare<int>(cFtpClient, cProxyType, 0);
inline const auto &ProxyHost = Declare<QString>(cFtpClient, cProxyHost, QString());
inline const auto &ProxyPort = Declare<int>(cFtpClient, cProxyPort, 21);
inline const auto &ProxyUser = Declare<QString>(cFtpClient, cProxyUser, QString());
inline const auto &ProxyPass = Declare<QString>(cFtpClient, cProxyPass, QString());
// On: the proxy password is in the desktop keyring and ProxyPass is empty.
inline const auto &ProxyPassInKeyring = Declare<bool>(ConstName(cFtpClient), QStringLiteral("ProxyPassInKeyring"), false);

// ---- web browsers, by slot (see TBrowserDiscovery.h)
inline const auto &WebBrowsers = *new std::array<TSetting<QString>, cWebBrowserCount>{{
    {ConstName(cWebBrowsers), WebBrowserKey(0), QString()},
    {ConstName(cWebBrowsers), WebBrowserKey(1), QString()},
    {ConstName(cWebBrowsers), WebBrowserKey(2), QString()},
    {ConstName(cWebBrowsers), WebBrowserKey(3), QString()},
    {ConstName(cWebBrowsers), WebBrowserKey(4), QString()},
}};

// ---- read at start and never written (see TConfiguration)
inline const auto &ApplicationKey = Declare<QString>(cSystemSection, "ApplicationKey", QString());
inline const auto &AnsiCodePage = Declare<QString>(cSystemSection, "AnsiCodePage", QString());
inline const auto &LegacyCodePage = Declare<QString>(cSystemSection, "LegacyCodePage", QStringLiteral("windows-1252"));

// ---- find in files
// The folder last searched; none at first (the dialog then starts in the project's or the home folder).
inline const auto &FindPath = Declare<QString>(cFindSection, "Path", +[] { return QString(); });
inline const auto &FindFilter = Declare<QString>(cFindSection, "Filter", QStringLiteral("*.pl"));

// ---- error report
inline const auto &ReportMailAddress =
    Declare<QString>(cErrorReportSection, "MailAddress", QStringLiteral("bugs@tolvane.example"));

// ---- compare window
inline const auto &CompareAddColor = Declare<TColor>(cCompareSection, "AddColor", 15781032);
inline const auto &CompareModColor = Declare<TColor>(cCompareSection, "ModColor", 7338890);
inline const auto &CompareDelColor = Declare<TColor>(cCompareSection, "DelColor", 12285951);
inline const auto &CompareFont = Declare<TFontInfo>(cCompareSection, "Font", TFontInfo());
inline const auto &CompareHorizontal = Declare<bool>(cCompareSection, "Horizontal", false);
inline const auto &CompareFile1 = Declare<QString>(cCompareSection, "File1", QString());
inline const auto &CompareFile2 = Declare<QString>(cCompareSection, "File2", QString());

// ---- automatic corrections (the word list is a file of its own)
inline const auto &AutoCorrectEnabled = Declare<bool>(cAutoCorrectionSection, "Enabled", true);
inline const auto &AutoCorrectIgnoreCase = Declare<bool>(cAutoCorrectionSection, "IgnoreCase", true);
inline const auto &AutoCorrectMaintainCase = Declare<bool>(cAutoCorrectionSection, "MaintainCase", true);
inline const auto &AutoCorrectMouseDown = Declare<bool>(cAutoCorrectionSection, "MouseDown", false);

// ---- document editors. The font's default depends on the fonts installed; the editor settings
// supply it (TEditorConfiguration::DefaultFont) and a missing key keeps it.
inline const auto &EditorFont = Declare<TFontInfo>(cEditorSection, "TFont", TFontInfo());

// The file masks of one highlighter, in the highlighter's own section; a missing key keeps the
// highlighter's built-in masks.
inline TSetting<QString> HighlighterMasks(const QString &highlighter)
{
    return TSetting<QString>(highlighter, QStringLiteral("Filter"), QString());
}

} // namespace Settings
