/*
 * Checks TConfiguration, which reads "settings.dat" and "keymapping.dat" from the user folder of
 * an isolated configuration home and writes them back. Each test starts with no settings object
 * and an empty user folder. It writes a file and creates the object through config(), or sets
 * values on it, then ends it with destroyConfiguration(), whose save is checked through a separate
 * TIniFileEx on the same path. CountingServer stands in for the internal HTTP server to count port
 * pushes and record the CGI time-out. main also serves as the child process in the test of saving
 * while the application ends, and settingsFileBytes pins the exact bytes of the file.
 */
#include "TestEnv.h"
#include "editor/tvAutoCorrection.h"
#include "editor/tvEditorConfiguration.h"
#include "security/tvSecurity.h"
#include "settings/tvConfiguration.h"
#include "text/TCodePage.h"
#include "util/TCurrentInstance.h"
#include "util/tvPaths.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <optional>

namespace {

// The settings object under test, made (and so read from the files) on first use and registered
// as the program's; destroyConfiguration() writes it back and ends it.
std::optional<TConfiguration> g_config;
// Reset before g_config in destroyConfiguration, so the registration never outlives the object it
// names.
std::optional<TCurrentInstance<TConfiguration>> g_registration;

// Creating the object reads the files, so a test that writes a settings file must do so before its
// first call. Later calls return the same object until destroyConfiguration().
TConfiguration &config()
{
    // The registration wraps the object just made, which is why the two optionals are filled
    // together.
    if (!g_config) {
        g_config.emplace();
        g_registration.emplace(*g_config);
    }
    return *g_config;
}

// Safe to call when nothing exists: resetting an empty optional does nothing. Tests call it again
// after earlier calls, in init, and in cleanupTestCase.
void destroyConfiguration()
{
    g_registration.reset();
    g_config.reset();
}

// The internal server as the settings object sees it; every port change counts as a restart.
class CountingServer : public IHttpServerControl
{
public:
    // While a server is attached, Port() reports this value, so a test can simulate the server
    // moving to another port by changing it.
    int DefaultPort() const override { return port; }
    // Counts every call, not just real changes, so the count shows exactly how often the settings
    // object pushed a port.
    void SetDefaultPort(int p) override
    {
        port = p;
        ++restarts;
    }
    int CgiTimeOutMs() const override { return timeOutMs; }
    void SetCgiTimeOutMs(int ms) override { timeOutMs = ms; }

    // Starts at 8080, the configured default, so attaching with the default port needs no restart.
    int port = 8080;
    // Zero until the settings object pushes its time-out on attaching.
    int timeOutMs = 0;
    int restarts = 0;
};

// Attaches a server to the settings object for one test and takes it away again when the test
// ends, however it ends, so the settings object never keeps a server that is gone.
class ServerAttachment
{
public:
    // Attaching pushes the configured port and CGI time-out to the server at once, as the time-out
    // and port tests check.
    explicit ServerAttachment(IHttpServerControl &server) { config().SetHttpServerControl(&server); }
    // A test may end the settings object while the attachment is still in scope, so the detach
    // runs only if one still exists.
    ~ServerAttachment()
    {
        if (g_config)
            g_config->SetHttpServerControl(nullptr);
    }
    // Copying would detach twice and could clear a server attached later.
    ServerAttachment(const ServerAttachment &) = delete;
    ServerAttachment &operator=(const ServerAttachment &) = delete;
};

// Concatenated without a separator, so it relies on UserFolder() ending with one.
QString settingsPath() { return UserFolder() + QStringLiteral("settings.dat"); }

// A missing or unreadable file reads as empty, so checks for absent text pass on a missing file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program that changes a setting, registers a temporary file and ends without saving
// explicitly. The settings must be saved while the application object ends, not later from
// the exit handlers; exit code 3 means the settings object outlived the application.
int runChildThatForgetsToSave(int argc, char *argv[])
{
    // The temporary file's path is the child's second argument.
    const QString temporary = QString::fromLocal8Bit(argv[2]);
    {
        // The inner block ends the application object before ConfigurationExists() is asked.
        QCoreApplication app(argc, argv);
        SetUpFolders(TestEnv::binary(QStringLiteral("ambrix")));
        TConfiguration &c = config();
        c.DateTimeFormat = QStringLiteral("hh:nn");
        c.AddTemporaryFile(temporary);
        // Runs while the application object still exists. Neither the date format nor the
        // temporary file is saved or deleted explicitly; the parent checks both.
        destroyConfiguration(); // as the program's services end with the application object
    }
    return ConfigurationExists() ? 3 : 0;
}

// "settings.dat" as the program has always written it for the values settingsFileBytes() stores:
// section and key names, value encodings and order. Users' files must keep reading the same.
const char *const cWrittenSettings = R"ini([cPrint]
cPrintColored=1
cPrintWithSyntax=1
cPrintWithLineNumbers=0
cPrintNumbersInMargin=0
cPrintWordWrapped=0
cMarginUnits=2
cMarginTop=1.25
cMarginLeft=25
cMarginBottom=25
cMarginRight=15
cMarginHeader=15
cMarginFooter=15
cMarginGutter=0.5
cMarginsMirrored=0
cHeaderString=$TITLE$,left
cFooterString=
cHeaderMirrorPosition=0
cFooterMirrorPosition=0
cHeaderLineColor=0
cFooterLineColor=-16777200
cHeaderShadedColor=12632256
cFooterShadedColor=12632256
cHeaderLine=1
cFooterLine=1
cHeaderBox=1
cFooterBox=0
cHeaderShadow=0
cFooterShadow=0

[Backup]
LocalBackupPath=/var/backups/ambrix
SaveInterval=7

[CodeInsight]
Delay=1200
cioCodeInsightEnabled=1
cioParameterHints=1
cioDescriptions=0
cioHtmlCompletion=1
cioCssCompletion=1

[Find]
Path=/srv/www
Filter=*.pl;*.cgi
0=haystack
1=needle

[ErrorReport]
MailAddress=me@example.org

[Compare]
AddColor=clLime
ModColor=clBtnFace
DelColor=$00003039
Font=DejaVu Sans Mono,9,0,1000,FF000008
Horizontal=1
File1=/w/left.txt
File2=/w/right.txt

[Perl]
Filter=*.pl;*.t

[Replace]
0=thread

[cApplication]
cDateTimeFormat=yyyy-mm-dd hh:nn
cEncoding=2
cLastPath=/w
cLineEndings=1
cProject={812D6DA1-AD2B-4B66-A6A7-9C29785221AE}
cSkinTheme=Plain

[RecentFiles]
1=/w/jürgen.pl
2=/w/older.pl

[cBackup]
boBackupLocalFiles=0
boUseBackupDirectory=0
boAutoSave=1
boDoNotAutoSaveFtpFiles=0
boDoNotAutoSaveUntitled=1

[cEditor]
cReloadType=1
cSqlDialect=8
cTagCase=1

[cHttpServer]
cIndexFiles=default.htm,"my index.html"
cPort=9090
cServerUrl=http://localhost:8000/
cDocumentPath=/srv/www
cAccessLog=/var/log/access.log
cErrorLog=/var/log/error.log
cTimeOut=45
PassedEnvironment=PERL5LIB,LC_*,"MY VAR"

[cEnvironment]
cCgi=/usr/bin/perl
cSyntaxChecking=3

[cFtpClient]
cProxyType=1
cProxyHost=proxy.local
cProxyPort=3128
cProxyUser=HdbLo4E=
cProxyPass=D0Ye3zSF
ProxyPassInKeyring=0

[cWebBrowsers]
iexplore.exe=
firefox.exe=/bin/sh
chrome.exe=
opera.exe=
safari.exe=

[Editor]
eoAltSetsColumnMode=1
eoAutoIndent=1
eoAutoSizeMaxScrollWidth=0
eoCloseBrace=1
eoCloseDoubleQuote=1
eoCloseParentheses=1
eoCloseSingleQuote=1
eoCloseSquareBracket=1
eoDragDropEditing=1
eoDropFiles=1
eoEnhanceEndKey=1
eoEnhanceHomeKey=1
eoGroupUndo=1
eoHalfPageScroll=1
eoKeepCaretX=0
eoLineNumbers=1
eoMatchBrackets=1
eoRightMouseMovesCursor=1
eoScrollByOneLess=1
eoScrollHintFollows=1
eoScrollPastEof=1
eoScrollPastEol=1
eoShowScrollHint=1
eoShowSpecialChars=0
eoSmartTabDelete=1
eoSmartTabs=1
eoTabIndent=1
eoTabsToSpaces=1
eoTrimTrailingSpaces=1
eoUndoAfterSave=1
eoWordWrap=1
eoTabWidth=8
eoExtraLineSpacing=0
eoMaximumUndo=1024
eoRightEdge=80
ecSelectionBG=clHighlight
ecSelectionFG=clHighlightText
ecBookmarkBG=clBlue
ecBookmarkFG=clWindow
ecMatchedLineBG=clSkyBlue
ecMatchedLineFG=clWindow
ecActiveLineBG=clYellow
TFont=Courier New,14,0,0000,FF000008

[AutoCorrection]
Enabled=0
IgnoreCase=1
MaintainCase=0
MouseDown=1
)ini";

// Values other parts of the program keep in "settings.dat" (option pages, compare window, find in
// files, error report, highlighters), written through their declarations.
void writeOtherPartsValues(TConfiguration &c)
{
    // Groups the writes into a single write of the file, and Commit() reports whether it
    // succeeded. A failed QVERIFY here returns only from this helper, but the failure is still
    // recorded.
    TIniFileEx::TUpdateGuard oneWrite(c.SettingsFile());
    c.Write(Settings::LocalBackupPath, QStringLiteral("/var/backups/ambrix"));
    c.Write(Settings::SaveInterval, 7);
    c.Write(Settings::CompletionDelay, 1200);
    c.Write(Settings::FindPath, QStringLiteral("/srv/www"));
    c.Write(Settings::FindFilter, QStringLiteral("*.pl;*.cgi"));
    c.Write(Settings::ReportMailAddress, QStringLiteral("me@example.org"));
    // A colour equal to a named one is written by name: RGB 0,255,0 as clLime, and the system
    // colour as clBtnFace.
    c.Write(Settings::CompareAddColor, RGBColor(0, 255, 0));
    c.Write(Settings::CompareModColor, SystemColor(scBtnFace));
    // A plain number is written as eight hex digits after '$': 12345 is 0x3039, hence $00003039.
    c.Write(Settings::CompareDelColor, 12345);
    TFontInfo font;
    font.Name = QStringLiteral("DejaVu Sans Mono");
    font.Size = 9;
    font.Bold = true;
    // The font is written as one comma-separated value, the "Font=" line of cWrittenSettings.
    c.Write(Settings::CompareFont, font);
    c.Write(Settings::CompareHorizontal, true);
    c.Write(Settings::CompareFile1, QStringLiteral("/w/left.txt"));
    c.Write(Settings::CompareFile2, QStringLiteral("/w/right.txt"));
    // The declaration is built from the highlighter's name and lands in the [Perl] section.
    Settings::HighlighterMasks(QStringLiteral("Perl")).Write(c.SettingsFile(), QStringLiteral("*.pl;*.t"));
    QVERIFY(oneWrite.Commit());
}

// Print settings that differ from the defaults in each kind of field (flag, number, text, colour).
TPrintSettings changedPrintSettings()
{
    // Starts from the defaults, so only the fields below differ.
    TPrintSettings print;
    print.Colored = true;
    print.WordWrapped = false;
    print.MarginUnits = 2;
    print.MarginTop = 1.25;
    print.MarginGutter = 0.5;
    print.HeaderString = QStringLiteral("$TITLE$,left");
    // A system colour is saved as its integer value, the negative number on the cFooterLineColor
    // line.
    print.FooterLineColor = SystemColor(scBtnShadow);
    print.HeaderBox = true;
    return print;
}

} // namespace

// Runs under its own main, which first checks for the child-process arguments.
class TestConfiguration : public QObject
{
    Q_OBJECT

    TIniFileEx &file()
    {
        // Made on first use, which comes after initTestCase, so the path names the isolated user
        // folder. All tests share this reader of the file the settings object writes.
        static TIniFileEx ini(settingsPath());
        return ini;
    }

private slots:
    void initTestCase()
    {
        // Must come before SetUpFolders so that the user folder lies inside the test's
        // configuration home, which the next check proves.
        TestEnv::isolateUserConfig();
        SetUpFolders(TestEnv::binary(QStringLiteral("ambrix")));
        QVERIFY(UserFolder().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    }

    void init()
    {
        // The previous test's object saves when it ends, so it is ended before the files are
        // removed. Otherwise its save could put a "settings.dat" back into the emptied folder.
        destroyConfiguration();
        QDir user(UserFolder());
        // Hidden files are removed too, so no leftover of any kind reaches the next test.
        for (const QString &f : user.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(user.remove(f));
    }

    // Ends the last test's object while the isolated folders are still in use.
    void cleanupTestCase() { destroyConfiguration(); }

    void constNamesAreTheIdentifiers()
    {
        // The names written as keys must equal the identifiers, and the count and a known position
        // guard the order of the name table.
        QCOMPARE(cConstNamesCount, 62);
        QCOMPARE(int(cPort), 41);
        QCOMPARE(ConstName(cAccessLog), QStringLiteral("cAccessLog"));
        QCOMPARE(ConstName(cHttpServer), QStringLiteral("cHttpServer"));
        QCOMPARE(ConstName(cPort), QStringLiteral("cPort"));
        QCOMPARE(ConstName(cWebBrowsers), QStringLiteral("cWebBrowsers"));
        QCOMPARE(BackupOptionName(boDoNotAutoSaveUntitled), QStringLiteral("boDoNotAutoSaveUntitled"));
        QCOMPARE(CodeInsightOptionName(cioCssCompletion), QStringLiteral("cioCssCompletion"));
        // 24 = 8 + 16, so these two options sit at bits 3 and 4 of the stored integer.
        QCOMPARE((TBackupOptions{boDoNotAutoSaveFtpFiles, boDoNotAutoSaveUntitled}).toInt(), 24u);
    }

    void defaultsWithoutFiles()
    {
        TConfiguration &c = config();
        // With no file, every value below is a built-in default.
        QVERIFY(!QFile::exists(settingsPath()));
        QCOMPARE(c.Port(), 8080);
        QCOMPARE(c.CgiTimeOut(), 30000);
        QCOMPARE(c.IndexFiles, (QStringList{QStringLiteral("index.html"), QStringLiteral("index.htm")}));
        QCOMPARE(c.SkinTheme, QStringLiteral("Office 2003"));
        QCOMPARE(c.SyntaxChecking, 2);
        QCOMPARE(c.SqlDialect, 3);
        QCOMPARE(c.ProxyPort, 21);
        QCOMPARE(c.ProxyType, 0);
        QCOMPARE(c.BackupOptions, (TBackupOptions{boDoNotAutoSaveFtpFiles, boDoNotAutoSaveUntitled}));
        // 31 has the low five bits set, one for each of the five code insight options.
        QCOMPARE(c.CodeInsightOptions.toInt(), 31u);
        QCOMPARE(c.DateTimeFormat, QStringLiteral("dd/mm/yyyy [hh:nn:ss]"));
        QCOMPARE(c.ServerUrl, QStringLiteral("http://127.0.0.1:80/"));
        // The document path defaults to the project folder rather than to an empty string.
        QCOMPARE(c.DocumentPath, ProjectFolder());
        QCOMPARE(c.Encoding, 0);
        QCOMPARE(c.LineEndings, 0);
        QCOMPARE(c.ReloadType, 0);
        QCOMPARE(c.TagCase, 0);
        QCOMPARE(c.Project, QUuid());
        QVERIFY(c.Cgi.isEmpty() && c.LastPath.isEmpty() && c.AccessLog.isEmpty() && c.ProxyHost.isEmpty());
        QVERIFY(c.ProxyUser().isEmpty() && c.ProxyPass().isEmpty());
        QVERIFY(c.FindHistory().isEmpty() && c.RecentFiles().isEmpty());
        QCOMPARE(c.SearchOptions, TEditorSearchOptions{ssoEntireScope});
        QVERIFY(!c.UseRegularExpressions);
    }

    void saveOrderAndReload()
    {
        {
            TConfiguration &c = config();
            // Attaching an item turns the recent-file list on; without one, updates are ignored,
            // as recentFilesNeedAnAttachedItem shows.
            c.SetRecentFilesItem(this);
            c.DateTimeFormat = QStringLiteral("yyyy");
            c.SetBackupOption(boAutoSave, true);
            c.SetCodeInsightOption(cioDescriptions, false);
            c.SqlDialect = 8;
            c.IndexFiles = {QStringLiteral("default.htm"), QStringLiteral("my index.html")};
            c.SetPort(9090);
            c.Cgi = QStringLiteral("/usr/bin/perl");
            c.Project = QUuid::fromString(QStringLiteral("{812D6DA1-AD2B-4B66-A6A7-9C29785221AE}"));
            c.ProxyHost = QStringLiteral("proxy.local");
            c.SkinTheme = QStringLiteral("Plain");
            destroyConfiguration();
        }
        // Sections are written in a fixed order. No RecentFiles, Find or Replace section is
        // written while those lists are empty.
        QCOMPARE(file().ReadSections(),
                 (QStringList{QStringLiteral("cApplication"), QStringLiteral("cBackup"), QStringLiteral("CodeInsight"),
                              QStringLiteral("cEditor"), QStringLiteral("cHttpServer"), QStringLiteral("cEnvironment"),
                              QStringLiteral("cFtpClient"), QStringLiteral("cWebBrowsers")}));
        // Index files are joined with commas, and a name containing a blank is quoted.
        QCOMPARE(file().ReadString(QStringLiteral("cHttpServer"), QStringLiteral("cIndexFiles"), QString()),
                 QStringLiteral("default.htm,\"my index.html\""));
        QCOMPARE(file().ReadString(QStringLiteral("cApplication"), QStringLiteral("cProject"), QString()),
                 QStringLiteral("{812D6DA1-AD2B-4B66-A6A7-9C29785221AE}"));
        // Flags are written as "1" or "0".
        QCOMPARE(file().ReadString(QStringLiteral("cBackup"), QStringLiteral("boAutoSave"), QString()), QStringLiteral("1"));

        TConfiguration &c = config();
        QCOMPARE(c.DateTimeFormat, QStringLiteral("yyyy"));
        QVERIFY(c.HasBackupOption(boAutoSave));
        // An option left alone keeps its default after the round trip.
        QVERIFY(c.HasBackupOption(boDoNotAutoSaveUntitled));
        QVERIFY(!c.HasCodeInsightOption(cioDescriptions));
        QVERIFY(c.HasCodeInsightOption(cioHtmlCompletion));
        QCOMPARE(c.SqlDialect, 8);
        QCOMPARE(c.IndexFiles, (QStringList{QStringLiteral("default.htm"), QStringLiteral("my index.html")}));
        QCOMPARE(c.Port(), 9090);
        QCOMPARE(c.Cgi, QStringLiteral("/usr/bin/perl"));
        QCOMPARE(GUIDToString(c.Project), QStringLiteral("{812D6DA1-AD2B-4B66-A6A7-9C29785221AE}"));
        QCOMPARE(c.ProxyHost, QStringLiteral("proxy.local"));
        QCOMPARE(c.SkinTheme, QStringLiteral("Plain"));
    }

    void malformedValuesGiveDefaults()
    {
        // Each bad value is handled separately: a word, an empty value and an unknown GUID fall
        // back to defaults, "0x5" is read as hex, a non-number flag keeps its default, and any
        // other number counts as set. The garbage line is skipped.
        QVERIFY(TestEnv::writeFile(settingsPath(),
                                   "[cHttpServer]\ncPort=eighty\ncTimeOut=\n[cEditor]\ncSqlDialect=0x5\n"
                                   "[cApplication]\ncProject=not-a-guid\n[cBackup]\nboDoNotAutoSaveFtpFiles=maybe\n"
                                   "boAutoSave=7\n\xFF\xFE garbage\n"));
        TConfiguration &c = config();
        // "eighty" is no number, so the default port stays.
        QCOMPARE(c.Port(), 8080);
        QCOMPARE(c.CgiTimeOut(), 30000);
        // The hex value 0x5 is accepted as 5.
        QCOMPARE(c.SqlDialect, 5);
        QCOMPARE(c.Project, QUuid());
        // "maybe" keeps the option's default, which is on.
        QVERIFY(c.HasBackupOption(boDoNotAutoSaveFtpFiles));
        // Any non-zero number counts as set, so 7 turns the option on.
        QVERIFY(c.HasBackupOption(boAutoSave));
    }

    void historyReading_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("expected");
        // History keys are read from 0 upward and reading stops at the first missing number, so
        // "3=d" after the gap is lost.
        QTest::newRow("gap ends the list") << QByteArray("0=a\n1=b\n3=d\n") << QStringList{"a", "b"};
        // Without key 0 the list is empty, even though later keys exist.
        QTest::newRow("no key 0") << QByteArray("1=b\n2=c\n") << QStringList{};
        QTest::newRow("key order in file does not matter") << QByteArray("1=b\n0=a\n") << QStringList{"a", "b"};
        // An empty value still counts as an entry, and reading goes on after it.
        QTest::newRow("empty value counts") << QByteArray("0=\n1=x\n") << QStringList{"", "x"};
        QTest::newRow("other keys ignored") << QByteArray("Path=/tmp\n0=a\nFilter=*.pl\n") << QStringList{"a"};
    }

    void historyReading()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, expected);
        // The same lines under both sections check that find and replace histories follow one
        // rule.
        QVERIFY(TestEnv::writeFile(settingsPath(), "[Find]\n" + section + "[Replace]\n" + section));
        TConfiguration &c = config();
        QCOMPARE(c.FindHistory(), expected);
        QCOMPARE(c.ReplaceHistory(), expected);
    }

    void historySavingKeepsOtherKeys()
    {
        // "17=stale" lies beyond the gap after key 0, so it is not read; "Path" and "Filter"
        // belong to other code and must survive the save.
        QVERIFY(TestEnv::writeFile(settingsPath(), "[Find]\nPath=/srv/www\n0=old\n17=stale\nFilter=*.pl;*.cgi\n"));
        TConfiguration &c = config();
        for (int i = 0; i < 20; ++i)
            c.AddFindHistory(QStringLiteral("text %1").arg(i));
        // 20 new entries plus "old" make 21 in memory; the list is trimmed only when it is saved.
        QCOMPARE(c.FindHistory().size(), 21);
        destroyConfiguration();
        QStringList keys = file().ReadSection(QStringLiteral("Find"));
        QVERIFY(keys.contains(QStringLiteral("Path")));
        QVERIFY(keys.contains(QStringLiteral("Filter")));
        QCOMPARE(file().ReadString(QStringLiteral("Find"), QStringLiteral("Path"), QString()), QStringLiteral("/srv/www"));
        QCOMPARE(file().ReadString(QStringLiteral("Find"), QStringLiteral("Filter"), QString()), QStringLiteral("*.pl;*.cgi"));
        keys.removeAll(QStringLiteral("Path"));
        keys.removeAll(QStringLiteral("Filter"));
        QStringList numbered;
        for (int i = 0; i < 16; ++i)
            numbered << QString::number(i);
        // Only the 16 newest entries are written, as keys 0 to 15, and "17=stale" is gone from the
        // file.
        QCOMPARE(keys, numbered);
        // Newest first: "text 19" is at key 0, and key 15 holds "text 4", the sixteenth newest.
        QCOMPARE(file().ReadString(QStringLiteral("Find"), QStringLiteral("0"), QString()), QStringLiteral("text 19"));
        QCOMPARE(file().ReadString(QStringLiteral("Find"), QStringLiteral("15"), QString()), QStringLiteral("text 4"));
    }

    void addHistory_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest first") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
        // Adding the newest entry again changes nothing; the comparison is case-sensitive.
        QTest::newRow("same as last changes nothing") << QStringList{"a", "b", "b"} << QStringList{"b", "a"};
        QTest::newRow("case differs: new entry") << QStringList{"a", "A"} << QStringList{"A", "a"};
        // An entry already in the list moves to the front instead of being added twice.
        QTest::newRow("known entry moves up") << QStringList{"a", "b", "c", "a"} << QStringList{"a", "c", "b"};
        QTest::newRow("empty text is a text") << QStringList{"a", ""} << QStringList{"", "a"};
    }

    void addHistory()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, expected);
        TConfiguration &c = config();
        for (const QString &t : added) {
            c.AddFindHistory(t);
            c.AddReplaceHistory(t);
        }
        QCOMPARE(c.FindHistory(), expected);
        QCOMPARE(c.ReplaceHistory(), expected);
        // The last searched text is set on every add, even when the list does not change.
        QCOMPARE(c.LastSearchText, added.last());
        QCOMPARE(c.LastReplaceText, added.last());
    }

    void timeOut_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("runnerMs");
        QTest::addColumn<QString>("saved");
        // Seconds are stored and milliseconds are held: 30 is read as 30000.
        QTest::newRow("30 seconds") << QByteArray("30") << 30000 << 30000 << "30";
        // On save the server's value is written, cut down to whole seconds: 1500 ms becomes 1 and
        // 999 ms becomes 0.
        QTest::newRow("1500 ms saved as 1") << QByteArray("30") << 30000 << 1500 << "1";
        QTest::newRow("999 ms saved as 0") << QByteArray("5") << 5000 << 999 << "0";
        // Hex is accepted here too: 0x10 seconds is 16000 ms.
        QTest::newRow("hex seconds") << QByteArray("0x10") << 16000 << 16000 << "16";
        // 9999999 s would overflow an int in milliseconds, so 2147483647 is held, and 2147483647 /
        // 1000 cut down gives the 2147483 saved.
        QTest::newRow("huge value is capped") << QByteArray("9999999") << 2147483647 << 2147483647 << "2147483";
    }

    void timeOut()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, ms);
        QFETCH(int, runnerMs);
        QFETCH(QString, saved);
        QVERIFY(TestEnv::writeFile(settingsPath(), "[cHttpServer]\ncTimeOut=" + stored + "\n"));
        TConfiguration &c = config();
        QCOMPARE(c.CgiTimeOut(), ms);
        CountingServer server;
        ServerAttachment attached(server);
        // Attaching has pushed the time-out read from the file.
        QCOMPARE(server.timeOutMs, ms);
        server.timeOutMs = runnerMs; // the runner's own value is what gets saved
        // Ends the object while the server is still attached, so the saved time-out is read from
        // the server. The attachment's destructor then finds no object.
        destroyConfiguration();
        QCOMPARE(file().ReadString(QStringLiteral("cHttpServer"), QStringLiteral("cTimeOut"), QString()), saved);
    }

    void portChangesRestartOnlyWhenDifferent()
    {
        QVERIFY(TestEnv::writeFile(settingsPath(), "[cHttpServer]\ncPort=8081\n"));
        TConfiguration &c = config();
        QCOMPARE(c.Port(), 8081);
        CountingServer server;
        ServerAttachment attached(server);
        QCOMPARE(server.port, 8081);
        // The file's 8081 differs from the server's 8080, so attaching pushes it once.
        QCOMPARE(server.restarts, 1);
        // The same port again is no change and is not pushed.
        c.SetPort(8081);
        QCOMPARE(server.restarts, 1);
        c.SetPort(8082);
        QCOMPARE(server.restarts, 2);
        QCOMPARE(c.Port(), 8082);
        c.SetPort(8082);
        QCOMPARE(server.restarts, 2);
        // The server may move to another port by itself (the configured one was taken).
        server.port = 8090;
        // While attached, Port() reports the server's port, not the configured one.
        QCOMPARE(c.Port(), 8090);
        // The server reports 8090, so the re-read 8081 counts as a change.
        c.LoadSettings(); // reads 8081 again: a real change
        QCOMPARE(server.restarts, 3);
        // After detaching, Port() reports the configured value read from the file.
        c.SetHttpServerControl(nullptr);
        QCOMPARE(c.Port(), 8081);
        // With no server attached the new port is only stored, and it is saved on destruction.
        c.SetPort(8083);
        destroyConfiguration();
        QCOMPARE(file().ReadInteger(QStringLiteral("cHttpServer"), QStringLiteral("cPort"), 0), 8083);
    }

    void serverRegisteredWithSamePortDoesNotRestart()
    {
        CountingServer server; // already on 8080, the default
        ServerAttachment attached(server);
        // The server already runs on the default 8080, so there is no push.
        QCOMPARE(server.restarts, 0);
        // The time-out is pushed even when the port needs no restart.
        QCOMPARE(server.timeOutMs, 30000);
    }

    void recentFilesNeedAnAttachedItem()
    {
        QVERIFY(TestEnv::writeFile(settingsPath(), "[RecentFiles]\n1=/a/one.pl\n2=/a/two.pl\n"));
        {
            TConfiguration &c = config();
            // No item is attached, so the update is dropped and the list stays empty.
            c.UpdateRecentFile(QStringLiteral("/a/new.pl"), false);
            QVERIFY(c.RecentFiles().isEmpty());
            destroyConfiguration();
        }
        // The stored list is written back unchanged rather than being cleared by the empty
        // in-memory list.
        QCOMPARE(file().ReadSection(QStringLiteral("RecentFiles")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(file().ReadString(QStringLiteral("RecentFiles"), QStringLiteral("1"), QString()), QStringLiteral("/a/one.pl"));
    }

    void recentFilesFill_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("expected");
        // Keys are read in numeric order, whatever their order in the file.
        QTest::newRow("key 1 first") << QByteArray("2=/b\n1=/a\n3=/c\n") << QStringList{"/a", "/b", "/c"};
        // Unlike the histories, a gap or an empty value does not end the list; the entry is just
        // skipped.
        QTest::newRow("gaps and empty values skipped") << QByteArray("1=/a\n2=\n5=/e\n") << QStringList{"/a", "/e"};
        // Key 1 is the newest, so a repeated file keeps its lowest key's place.
        QTest::newRow("duplicate keeps the newer place") << QByteArray("1=/a\n2=/b\n3=/a\n") << QStringList{"/a", "/b"};
        // Only keys 1 to 16 are read.
        QTest::newRow("keys above 16 ignored") << QByteArray("1=/a\n17=/q\n") << QStringList{"/a"};
        // Paths are compared with case, so these are two files.
        QTest::newRow("case differs: two files") << QByteArray("1=/a/X.pl\n2=/a/x.pl\n") << QStringList{"/a/X.pl", "/a/x.pl"};
        QTest::newRow("UTF-8 names") << QByteArray("1=/home/j\xC3\xBCrgen/\xE2\x82\xAC.pl\n")
                                    << QStringList{QString::fromUtf8("/home/jürgen/€.pl")};
    }

    void recentFilesFill()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, expected);
        QVERIFY(TestEnv::writeFile(settingsPath(), "[RecentFiles]\n" + section));
        TConfiguration &c = config();
        QSignalSpy changed(&c, &TConfiguration::RecentFilesChanged);
        // Attaching no item neither fills the list nor signals.
        c.SetRecentFilesItem(nullptr);
        QCOMPARE(changed.count(), 0);
        // The first real item fills the list and signals once, with the list as the argument.
        c.SetRecentFilesItem(this);
        QCOMPARE(c.RecentFiles(), expected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toStringList(), expected);
        c.SetRecentFilesItem(this); // the same item again does nothing
        QCOMPARE(changed.count(), 1);
    }

    void recentFilesLimitAndKeyDeletion()
    {
        QByteArray section = "[RecentFiles]\n";
        for (int n = 1; n <= 16; ++n)
            section += QByteArray::number(n) + "=/f" + QByteArray::number(n) + "\n";
        QVERIFY(TestEnv::writeFile(settingsPath(), section));
        {
            TConfiguration &c = config();
            c.SetRecentFilesItem(this);
            QCOMPARE(c.RecentFiles().size(), 16);
            // The list is full at 16, so the new file goes first and the oldest, /f16, drops out.
            c.UpdateRecentFile(QStringLiteral("/f17"), false);
            QCOMPARE(c.RecentFiles().size(), 16);
            QCOMPARE(c.RecentFiles().first(), QStringLiteral("/f17"));
            QVERIFY(!c.RecentFiles().contains(QStringLiteral("/f16"))); // the oldest left
            // A file already in the list moves to the front and the others keep their order.
            c.UpdateRecentFile(QStringLiteral("/f5"), false);
            QCOMPARE(c.RecentFiles().mid(0, 3), (QStringList{QStringLiteral("/f5"), QStringLiteral("/f17"), QStringLiteral("/f1")}));
            destroyConfiguration();
        }
        // Key 1 holds the newest file; key 16 holds /f15, since /f16 dropped out and /f5 moved up.
        QCOMPARE(file().ReadString(QStringLiteral("RecentFiles"), QStringLiteral("1"), QString()), QStringLiteral("/f5"));
        QCOMPARE(file().ReadString(QStringLiteral("RecentFiles"), QStringLiteral("16"), QString()), QStringLiteral("/f15"));
        {
            TConfiguration &c = config();
            c.SetRecentFilesItem(this);
            while (c.RecentFiles().size() > 3)
                c.UpdateRecentFile(c.RecentFiles().last(), true);
            destroyConfiguration();
        }
        // Keys past the shortened list are deleted from the file, not left with stale paths.
        QCOMPARE(file().ReadSection(QStringLiteral("RecentFiles")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    }

    void proxyCredentialsAreEnciphered()
    {
        {
            TConfiguration &c = config();
            // Blanks and tabs around the values are trimmed before storing.
            c.SetProxyUser(QStringLiteral("  alice "));
            c.SetProxyPass(QString::fromUtf8("pässword\t"));
            QCOMPARE(c.ProxyUser(), QStringLiteral("alice"));
            QCOMPARE(c.ProxyPass(), QString::fromUtf8("pässword"));
            // The stored form is the enciphered trimmed text, the same as EncryptText gives.
            QCOMPARE(c.StoredProxyUser(), EncryptText(QStringLiteral("alice")));
            destroyConfiguration();
        }
        const QString storedUser = file().ReadString(QStringLiteral("cFtpClient"), QStringLiteral("cProxyUser"), QString());
        QCOMPARE(storedUser, EncryptText(QStringLiteral("alice")));
        // The plain user name appears nowhere in the file's bytes.
        QVERIFY(!readFile(settingsPath()).contains("alice"));
        // A new object, made by config() after the destruction above, deciphers the stored values.
        QCOMPARE(config().ProxyUser(), QStringLiteral("alice"));
        QCOMPARE(config().ProxyPass(), QString::fromUtf8("pässword"));
    }

    void applicationKeyFromSettings()
    {
        const QByteArray key(32, '\x11');
        // The key is read as hex from [System] when the object is created and is set as the
        // application key.
        QVERIFY(TestEnv::writeFile(settingsPath(), "[System]\nApplicationKey=" + key.toHex() + "\n"));
        config();
        QCOMPARE(ApplicationKey(), key);
        destroyConfiguration();
        // "1234" decodes to two bytes, not 32, so the built-in key is used.
        QVERIFY(TestEnv::writeFile(settingsPath(), "[System]\nApplicationKey=1234\n"));
        config();
        QCOMPARE(ApplicationKey(), DefaultApplicationKey());
        // The [System] section is kept in the file when the object saves.
        QVERIFY(!file().ReadSection(QStringLiteral("System")).isEmpty());
    }

    // "AnsiCodePage" replaces the locale's code page (the old behaviour on request),
    // "LegacyCodePage" names the code page of legacy files; names iconv does not know, and a
    // legacy code page that is not 8-bit, leave the built-in choice.
    void codePagesFromSettings_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("legacy");
        QTest::addColumn<QString>("secrets");
        // The secrets code page follows AnsiCodePage when one is set and is windows-1252
        // otherwise; in the "both" row it ignores LegacyCodePage.
        QTest::newRow("none") << QByteArray("[System]\n") << "UTF-8" << "windows-1252" << "windows-1252";
        QTest::newRow("both") << QByteArray("[System]\nAnsiCodePage=windows-1251\nLegacyCodePage=ISO-8859-15\n")
                              << "windows-1251" << "ISO-8859-15" << "windows-1251";
        QTest::newRow("unknown") << QByteArray("[System]\nAnsiCodePage=no-such\nLegacyCodePage=no-such\n")
                                 << "UTF-8" << "windows-1252" << "windows-1252";
        // SHIFT_JIS is a known name but not an 8-bit code page, so it is refused as the legacy
        // page.
        QTest::newRow("multi-byte-legacy") << QByteArray("[System]\nLegacyCodePage=SHIFT_JIS\n") << "UTF-8"
                                           << "windows-1252" << "windows-1252";
    }

    void codePagesFromSettings()
    {
        QFETCH(QByteArray, section);
        QFETCH(QString, system);
        QFETCH(QString, legacy);
        QFETCH(QString, secrets);
        QVERIFY(TestEnv::writeFile(settingsPath(), section));
        config();
        QCOMPARE(TCodePage::System().Name(), system);
        QCOMPARE(TCodePage::Legacy().Name(), legacy);
        QCOMPARE(TCodePage::Secrets().Name(), secrets);
        // Read only: the keys are not written back.
        destroyConfiguration();
        // The keys are present afterwards exactly when the test wrote them, so the save neither
        // adds nor drops them.
        QCOMPARE(readFile(settingsPath()).contains("LegacyCodePage"), section.contains("LegacyCodePage"));
        // An empty file brings the built-in code pages back, so one row's choice does not leak
        // into the next test.
        QVERIFY(TestEnv::writeFile(settingsPath(), QByteArray()));
        config();
        QVERIFY(TCodePage::System().IsUtf8());
    }

    void browserDiscovery()
    {
        QTemporaryDir bin;
        const QString fakeFirefox = bin.filePath(QStringLiteral("firefox"));
        QVERIFY(TestEnv::writeFile(fakeFirefox, "#!/bin/sh\n"));
        // The program found on the search path must be executable. "my opera" is reached through a
        // stored path and only has to exist.
        QVERIFY(QFile::setPermissions(fakeFirefox, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString existingOpera = bin.filePath(QStringLiteral("my opera"));
        QVERIFY(TestEnv::writeFile(existingOpera, "x"));
        const QByteArray oldPath = qgetenv("PATH");
        // Browsers are discovered while the object reads its settings, so the search path holds
        // only the temporary folder during config() and is restored right after.
        qputenv("PATH", QFile::encodeName(bin.path()));
        QVERIFY(TestEnv::writeFile(settingsPath(), "[cWebBrowsers]\nfirefox.exe=/no/such/firefox\nopera.exe=\""
                                                       + existingOpera.toUtf8() + "\"\nsafari.exe=/no/such/safari\n"));
        TConfiguration &c = config();
        qputenv("PATH", oldPath);
        // Nothing is stored for index 0, and the search path holds no program for it.
        QCOMPARE(c.WebBrowser(0), QString());
        QCOMPARE(c.WebBrowser(1), fakeFirefox);   // a missing stored file gives way to the system's
        QCOMPARE(c.WebBrowser(2), QString());     // nothing found
        QCOMPARE(c.WebBrowser(3), existingOpera); // quotes removed
        QCOMPARE(c.WebBrowser(4), QString());     // missing and nothing to replace it
        // A path to a missing file does not replace a working one.
        c.SetWebBrowser(3, QStringLiteral("/no/such/opera"));
        QCOMPARE(c.WebBrowser(3), existingOpera);
        // A quoted command with arguments is kept as the dequoted path alone.
        c.SetWebBrowser(0, QLatin1Char('"') + fakeFirefox + QStringLiteral("\" -new-window"));
        QCOMPARE(c.WebBrowser(0), fakeFirefox);
        destroyConfiguration();
        // The discovered path is what gets saved, and the missing safari path is saved as empty.
        QCOMPARE(file().ReadString(QStringLiteral("cWebBrowsers"), QStringLiteral("firefox.exe"), QString()), fakeFirefox);
        QCOMPARE(file().ReadString(QStringLiteral("cWebBrowsers"), QStringLiteral("safari.exe"), QStringLiteral("x")), QString());
    }

    void temporaryFilesDeletedAtExit()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("run1.pl"));
        const QString b = dir.filePath(QStringLiteral("run2.pl"));
        QVERIFY(TestEnv::writeFile(a, "1"));
        QVERIFY(TestEnv::writeFile(b, "2"));
        TConfiguration &c = config();
        // Files registered here are deleted when the object ends.
        c.AddTemporaryFile(a);
        c.AddTemporaryFile(a.toUpper());
        c.AddTemporaryFile(b);
        c.AddTemporaryFile(dir.filePath(QStringLiteral("never-existed.pl")));
        // Four paths were registered but only three kept.
        QCOMPARE(c.TemporaryFiles().size(), 3);
        destroyConfiguration();
        QVERIFY(!QFile::exists(a));
        QVERIFY(!QFile::exists(b));
    }

    void savedWhenTheApplicationEnds()
    {
        QTemporaryDir dir;
        const QString temporary = dir.filePath(QStringLiteral("run.pl"));
        QVERIFY(TestEnv::writeFile(temporary, "1"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same test binary with "--forget-to-save", which main hands to
        // runChildThatForgetsToSave.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--forget-to-save"), temporary});
        // Waits up to 30 seconds for the child.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Exit code 0 means the settings object had ended by the time the application object was
        // gone.
        QCOMPARE(child.exitCode(), 0);
        // The child's temporary file is gone and its changed date format reached the file, both
        // without an explicit save.
        QVERIFY(!QFile::exists(temporary));
        QCOMPARE(file().ReadString(QStringLiteral("cApplication"), QStringLiteral("cDateTimeFormat"), QString()),
                 QStringLiteral("hh:nn"));
    }

    void fileTypes()
    {
        QTemporaryDir data;
        // The desktop entry is written under the data home, so it is redirected to a temporary
        // folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        TConfiguration &c = config();
        const TResult<void> registered = c.RegisterFileTypes(
            {QStringLiteral(".pl"), QStringLiteral(".html"), QStringLiteral(".cgi")}, QStringLiteral("/opt/ambrix/ambrix"));
        // On failure, the message of the result is printed.
        QVERIFY2(registered.ok(), qPrintable(registered.error()));
        QCOMPARE(c.GetFileTypes(), (QStringList{QStringLiteral(".pl"), QStringLiteral(".html"), QStringLiteral(".cgi")}));
        // A second registration replaces the list instead of adding to it.
        QVERIFY(c.RegisterFileTypes({QStringLiteral(".pm")}, QStringLiteral("/opt/ambrix/ambrix")));
        QCOMPARE(c.GetFileTypes(), QStringList{QStringLiteral(".pm")});
        // The stored list now holds one key, numbered from 0.
        QCOMPARE(file().ReadSection(QStringLiteral("cAssociatedFileTypes")), QStringList{QStringLiteral("0")});
        QVERIFY(QFile::exists(data.filePath(QStringLiteral("applications/ambrix.desktop"))));
        qunsetenv("XDG_DATA_HOME");
    }

    void keymap()
    {
        // The keymap lives in its own file. 16467 is Ctrl+S in the shortcut codes, and "acGone"
        // matches no action.
        QVERIFY(TestEnv::writeFile(UserFolder() + QStringLiteral("keymapping.dat"), "[Keymap]\nacSave=16467\nacOpen=0\nacGone=1\n"));
        TConfiguration &c = config();
        QList<TKeymapEntry> actions = {{QStringLiteral("acSave"), 1}, {QStringLiteral("acOpen"), 16463},
                                       {QStringLiteral("acNew"), 16462}};
        // Only actions in the passed list are updated from the file.
        c.LoadKeymap(actions);
        QCOMPARE(actions[0].Shortcut, 16467);
        QCOMPARE(actions[1].Shortcut, 0);     // a stored 0 removes the shortcut
        QCOMPARE(actions[2].Shortcut, 16462); // missing: the current shortcut stays
        actions[2].Shortcut = 0;
        // Every action in the list is written in list order, 0 included, and "acGone" from the old
        // file is not kept.
        c.SaveKeymap(actions);
        TIniFileEx keys(UserFolder() + QStringLiteral("keymapping.dat"));
        QCOMPARE(keys.ReadSection(QStringLiteral("Keymap")),
                 (QStringList{QStringLiteral("acSave"), QStringLiteral("acOpen"), QStringLiteral("acNew")}));
        QCOMPARE(keys.ReadString(QStringLiteral("Keymap"), QStringLiteral("acNew"), QString()), QStringLiteral("0"));
    }

    void printSettings()
    {
        TConfiguration &c = config();
        TPrintSettings defaults;
        TPrintSettings print;
        // With no stored print section, loading leaves the defaults.
        c.LoadPrintSettings(print);
        QCOMPARE(print, defaults);
        print = changedPrintSettings();
        c.SavePrintSettings(print);
        // Print settings go to disk at once, without waiting for the object to end, and a colour
        // is stored as its integer value.
        QCOMPARE(file().ReadString(QStringLiteral("cPrint"), QStringLiteral("cFooterLineColor"), QString()),
                 QString::number(int(SystemColor(scBtnShadow))));
        destroyConfiguration();
        TPrintSettings back;
        config().LoadPrintSettings(back);
        // All changed fields, of each kind, survive a new object.
        QCOMPARE(back, print);
        // A bad value keeps what the print component holds.
        file().WriteString(QStringLiteral("cPrint"), QStringLiteral("cMarginTop"), QStringLiteral("wide"));
        // Loading into a default struct shows that the bad margin keeps the struct's value while
        // the other fields are still read.
        TPrintSettings partly;
        config().LoadPrintSettings(partly);
        QCOMPARE(partly.MarginTop, defaults.MarginTop);
        QCOMPARE(partly.MarginGutter, 0.5);
    }

    void directAccessAndHooks()
    {
        TConfiguration &c = config();
        // A setting declared in place, with section, key and default.
        const TSetting<bool> flag{"Backup", "Flag", false};
        QVERIFY(c.Write(Settings::SaveInterval, 5));
        QVERIFY(c.Write(Settings::LocalBackupPath, QStringLiteral("/b")));
        QVERIFY(c.Write(flag, true));
        // Section and key names are matched without regard to case.
        QCOMPARE(c.Read(TSetting<int>{"backup", "saveinterval", 0}), 5);
        QCOMPARE(c.Read(Settings::LocalBackupPath), QStringLiteral("/b"));
        QVERIFY(c.Read(flag));
        // A Write reaches the file immediately, not only on the next save.
        QCOMPARE(file().ReadInteger(QStringLiteral("Backup"), QStringLiteral("SaveInterval"), 0), 5); // on disk at once

        // With nothing stored, the built-in Perl masks apply.
        QCOMPARE(c.PerlFileMasks(), QString::fromLatin1(cDefaultPerlMasks)); // the default
        QSignalSpy masksChanged(&c, &TConfiguration::perlFileMasksChanged);
        c.SetPerlFileMasks(QStringLiteral("*.pl;*.t"));
        // The signal fires only on a real change.
        c.SetPerlFileMasks(QStringLiteral("*.pl;*.t")); // the same value is no change
        QCOMPARE(masksChanged.count(), 1);
        QCOMPARE(masksChanged.at(0).at(0).toString(), QStringLiteral("*.pl;*.t"));
        QCOMPARE(c.PerlFileMasks(), QStringLiteral("*.pl;*.t"));

        const QUuid project = QUuid::createUuid();
        c.Project = project;
        QSignalSpy skinLoaded(&c, &TConfiguration::skinThemeLoaded);
        // LoadSettings re-reads everything and signals the theme it read, the default since none
        // is stored.
        c.LoadSettings();
        QCOMPARE(skinLoaded.count(), 1);
        QCOMPARE(skinLoaded.at(0).at(0).toString(), QStringLiteral("Office 2003"));
        c.Project = project; // LoadSettings read the stored (empty) one
        // The theme held when the object ends is what gets saved.
        c.SkinTheme = QStringLiteral("Dark"); // what applying another skin leaves
        destroyConfiguration();
        QCOMPARE(file().ReadGUID(QStringLiteral("cApplication"), QStringLiteral("cProject"), QUuid()), project);
        QCOMPARE(file().ReadString(QStringLiteral("cApplication"), QStringLiteral("cSkinTheme"), QString()), QStringLiteral("Dark"));
    }

    // Every kind of value, held by the settings object or owned by other parts, written into an
    // empty file: the bytes are those the program has always written, and reading them back
    // gives the values again.
    void settingsFileBytes()
    {
        // With no browser on the search path, discovery adds nothing to the file.
        QTemporaryDir noBrowsers; // no browser on the search path: nothing discovered
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(noBrowsers.path()));
        // Discovery runs while the object is made, so the search path can be restored right after.
        TConfiguration &c = config();
        qputenv("PATH", oldPath);
        const QUuid project = QUuid::fromString(QStringLiteral("{812D6DA1-AD2B-4B66-A6A7-9C29785221AE}"));

        const TPrintSettings print = changedPrintSettings();
        c.SavePrintSettings(print);
        writeOtherPartsValues(c);

        c.SetRecentFilesItem(this);
        // The later addition is the newer, so "jürgen" ends up at key 1 and is written as UTF-8.
        c.UpdateRecentFile(QStringLiteral("/w/older.pl"), false);
        c.UpdateRecentFile(QString::fromUtf8("/w/j\u00fcrgen.pl"), false);
        c.AddFindHistory(QStringLiteral("needle"));
        // The newest find text is saved at key 0, so "haystack" comes before "needle".
        c.AddFindHistory(QStringLiteral("haystack"));
        c.AddReplaceHistory(QStringLiteral("thread"));
        c.DateTimeFormat = QStringLiteral("yyyy-mm-dd hh:nn");
        c.Encoding = 2;
        c.LastPath = QStringLiteral("/w");
        c.LineEndings = 1;
        c.SetBackupOption(boAutoSave, true);
        // Clears an option that is on by default, so a 0 is written for it.
        c.SetBackupOption(boDoNotAutoSaveFtpFiles, false);
        c.SetCodeInsightOption(cioDescriptions, false);
        c.ReloadType = 1;
        c.SqlDialect = 8;
        c.TagCase = 1;
        c.IndexFiles = {QStringLiteral("default.htm"), QStringLiteral("my index.html")};
        c.SetPort(9090);
        // 45000 ms is written as 45 seconds.
        c.SetCgiTimeOut(45000);
        c.ServerUrl = QStringLiteral("http://localhost:8000/");
        c.DocumentPath = QStringLiteral("/srv/www");
        c.AccessLog = QStringLiteral("/var/log/access.log");
        c.ErrorLog = QStringLiteral("/var/log/error.log");
        c.Cgi = QStringLiteral("/usr/bin/perl");
        c.CgiPassedEnvironment = {QStringLiteral("PERL5LIB"), QStringLiteral("LC_*"), QStringLiteral("MY VAR")};
        c.SyntaxChecking = 3;
        c.Project = project;
        c.ProxyType = 1;
        c.ProxyHost = QStringLiteral("proxy.local");
        c.ProxyPort = 3128;
        // The user name and password reach the file only in enciphered form.
        c.SetProxyUser(QStringLiteral("alice"));
        c.SetProxyPass(QStringLiteral("secret"));
        c.SkinTheme = QStringLiteral("Plain");
        // "/bin/sh" exists, so the path is accepted and saved.
        c.SetWebBrowser(1, QStringLiteral("/bin/sh"));
        // Ending the object writes all of the values above.
        destroyConfiguration();

        {
            // The editor settings are written to "settings.dat" in the same folder, as its
            // [Editor] section. The block ends this object before the bytes are read.
            TEditorConfiguration editor(UserFolder());
            editor.SetState(eoWordWrap, true);
            editor.SetOption(eoTabWidth, 8);
            editor.SetColor(ecActiveLineBG, RGBColor(255, 255, 0));
            TFontInfo font = editor.EditorFont();
            font.Size = 14;
            editor.SetEditorFont(font);
            QVERIFY(editor.SaveEditorSettings());
        }
        TAutoCorrection corrections;
        corrections.Enabled = false;
        corrections.MaintainCase = false;
        corrections.MouseDown = true;
        // Auto-correction writes its section through the shared reader.
        QVERIFY(corrections.SaveSettings(file()));

        const QByteArray written = readFile(settingsPath());
        // The line-by-line comparison shows a readable difference first; the byte comparison then
        // also catches differences in line endings or a trailing line.
        QCOMPARE(QString::fromUtf8(written).split(QLatin1Char('\n')),
                 QString::fromUtf8(cWrittenSettings).split(QLatin1Char('\n')));
        QCOMPARE(written, QByteArray(cWrittenSettings));

        // Read back by a new settings object and through the declarations.
        TConfiguration &back = config();
        back.SetRecentFilesItem(this);
        // The newest file comes first, as saved.
        QCOMPARE(back.RecentFiles(), (QStringList{QString::fromUtf8("/w/j\u00fcrgen.pl"), QStringLiteral("/w/older.pl")}));
        QCOMPARE(back.FindHistory(), (QStringList{QStringLiteral("haystack"), QStringLiteral("needle")}));
        QCOMPARE(back.DateTimeFormat, QStringLiteral("yyyy-mm-dd hh:nn"));
        // The cleared option stays off and the untouched default stays on.
        QCOMPARE(back.BackupOptions, (TBackupOptions{boAutoSave, boDoNotAutoSaveUntitled}));
        QCOMPARE(back.CodeInsightOptions,
                 (TCodeInsightOptions{cioCodeInsightEnabled, cioParameterHints, cioHtmlCompletion, cioCssCompletion}));
        QCOMPARE(back.IndexFiles, (QStringList{QStringLiteral("default.htm"), QStringLiteral("my index.html")}));
        QCOMPARE(back.Port(), 9090);
        QCOMPARE(back.CgiTimeOut(), 45000);
        QCOMPARE(back.CgiPassedEnvironment, (QStringList{QStringLiteral("PERL5LIB"), QStringLiteral("LC_*"), QStringLiteral("MY VAR")}));
        QCOMPARE(back.Project, project);
        QCOMPARE(back.ProxyPort, 3128);
        QCOMPARE(back.ProxyUser(), QStringLiteral("alice"));
        QCOMPARE(back.ProxyPass(), QStringLiteral("secret"));
        QCOMPARE(back.SkinTheme, QStringLiteral("Plain"));
        QCOMPARE(back.WebBrowser(1), QStringLiteral("/bin/sh"));
        // Values owned by other code are read back through their declarations.
        QCOMPARE(back.Read(Settings::SaveInterval), 7);
        QCOMPARE(back.Read(Settings::CompareModColor), SystemColor(scBtnFace));
        QCOMPARE(back.Read(Settings::CompareFont).Name, QStringLiteral("DejaVu Sans Mono"));
        QVERIFY(back.Read(Settings::CompareFont).Bold);
        QCOMPARE(back.Read(Settings::FindFilter), QStringLiteral("*.pl;*.cgi"));
        TPrintSettings printBack;
        back.LoadPrintSettings(printBack);
        QCOMPARE(printBack, print);
        TEditorConfiguration editorBack(UserFolder());
        QCOMPARE(editorBack.Color(ecActiveLineBG), RGBColor(255, 255, 0));
        QCOMPARE(editorBack.EditorFont().Size, 14);
        TAutoCorrection correctionsBack;
        correctionsBack.LoadSettings(file());
        QVERIFY(!correctionsBack.Enabled && correctionsBack.IgnoreCase && correctionsBack.MouseDown);
    }

    void sqlDialects()
    {
        // The stored dialect is an index into this list.
        QCOMPARE(TConfiguration::FillSqlDialects(),
                 (QStringList{"Standard", "Interbase6", "MSSQL7", "MySQL", "Oracle", "Sybase", "Ingres", "MSSQL2K", "Postgres"}));
        // The default dialect is 3, which is "MySQL" in this list.
        QCOMPARE(TConfiguration::FillSqlDialects().at(config().SqlDialect), QStringLiteral("MySQL"));
    }
};

int main(int argc, char *argv[])
{
    // In the child mode no test runs; the child's exit code is the result.
    if (argc == 3 && std::strcmp(argv[1], "--forget-to-save") == 0)
        return runChildThatForgetsToSave(argc, argv);
    // The test run gets its own application object, which the child path creates for itself
    // instead.
    QCoreApplication app(argc, argv);
    TestConfiguration test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tvConfiguration.moc"
