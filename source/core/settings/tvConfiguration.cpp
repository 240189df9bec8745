#include "tvConfiguration.h"

#include "PlatformBrowsers.h"
#include "PlatformFileTypes.h"
#include "security/tvSecurity.h"
#include "settings/TBrowserDiscovery.h"
#include "ini/TIniValues.h"
#include "text/TAnsiCodec.h"
#include "util/TCurrentInstance.h"
#include "util/tvPaths.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <limits>

namespace {

const QString cCodeInsightSection = QStringLiteral("CodeInsight");
const QString cRecentFilesSection = QStringLiteral("RecentFiles");
const QString cFindSection = QStringLiteral("Find");
const QString cReplaceSection = QStringLiteral("Replace");
const QString cKeymapSection = QStringLiteral("Keymap");
const QString cSystemSection = QStringLiteral("System");

constexpr TBackupOptions cDefaultBackupOptions{boDoNotAutoSaveFtpFiles, boDoNotAutoSaveUntitled};
constexpr TCodeInsightOptions cAllCodeInsightOptions{cioCodeInsightEnabled, cioParameterHints, cioDescriptions,
                                                     cioHtmlCompletion, cioCssCompletion};

bool isNumberedKey(const QString &key)
{
    return !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

int secondsToMs(int seconds)
{
    const qint64 ms = qint64(seconds) * 1000;
    return int(std::clamp<qint64>(ms, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}


} // namespace

// One declaration per stored value: where it lives, its default and how it is read and written.
// The table's order is the order of reading and writing.
struct TConfiguration::Setting
{
    std::function<void(TConfiguration &, const TIniFileEx &)> load;
    std::function<void(TConfiguration &, TIniFileEx &)> save;
};

const QList<TConfiguration::Setting> &TConfiguration::Table()
{
    using C = TConfiguration;
    auto str = [](TConstNames sec, TConstNames key, QString C::*member, std::function<QString()> def) {
        return Setting{[=](C &c, const TIniFileEx &ini) { c.*member = ini.ReadString(ConstName(sec), ConstName(key), def()); },
                       [=](C &c, TIniFileEx &ini) { ini.WriteString(ConstName(sec), ConstName(key), c.*member); }};
    };
    auto text = [](const char *value) { return [value] { return QString::fromLatin1(value); }; };
    auto integer = [](TConstNames sec, TConstNames key, int C::*member, int def) {
        return Setting{[=](C &c, const TIniFileEx &ini) { c.*member = ini.ReadInteger(ConstName(sec), ConstName(key), def); },
                       [=](C &c, TIniFileEx &ini) { ini.WriteInteger(ConstName(sec), ConstName(key), c.*member); }};
    };
    auto backup = [](TBackupOption o) {
        return Setting{[=](C &c, const TIniFileEx &ini) {
                           c.BackupOptions.set(o, ini.ReadBool(ConstName(cBackup), BackupOptionName(o),
                                                               cDefaultBackupOptions.contains(o)));
                       },
                       [=](C &c, TIniFileEx &ini) {
                           ini.WriteBool(ConstName(cBackup), BackupOptionName(o), c.BackupOptions.contains(o));
                       }};
    };
    auto insight = [](TCodeInsightOption o) {
        return Setting{[=](C &c, const TIniFileEx &ini) {
                           c.CodeInsightOptions.set(o, ini.ReadBool(cCodeInsightSection, CodeInsightOptionName(o),
                                                                    c.CodeInsightOptions.contains(o)));
                       },
                       [=](C &c, TIniFileEx &ini) {
                           ini.WriteBool(cCodeInsightSection, CodeInsightOptionName(o), c.CodeInsightOptions.contains(o));
                       }};
    };

    // Never destroyed: a configuration still alive when the program exits is saved by the exit
    // handlers, which may run after the destructors of function-local objects like this one.
    static const QList<Setting> *const table = new QList<Setting>{
        str(cApplication, cDateTimeFormat, &C::DateTimeFormat, text("dd/mm/yyyy [hh:nn:ss]")),
        integer(cApplication, cEncoding, &C::Encoding, 0),
        str(cApplication, cLastPath, &C::LastPath, text("")),
        integer(cApplication, cLineEndings, &C::LineEndings, 0),
        // The recent files are saved right after the application values, and only once a window
        // has attached its list: otherwise the object never read them and would wipe them.
        Setting{[](C &, const TIniFileEx &) {},
                [](C &c, TIniFileEx &) {
                    if (c.m_recentAttached)
                        c.writeRecentFiles();
                }},
        backup(boBackupLocalFiles), backup(boUseBackupDirectory), backup(boAutoSave),
        backup(boDoNotAutoSaveFtpFiles), backup(boDoNotAutoSaveUntitled),
        insight(cioCodeInsightEnabled), insight(cioParameterHints), insight(cioDescriptions),
        insight(cioHtmlCompletion), insight(cioCssCompletion),
        integer(cEditor, cReloadType, &C::ReloadType, 0),
        integer(cEditor, cSqlDialect, &C::SqlDialect, 3),
        integer(cEditor, cTagCase, &C::TagCase, 0),
        Setting{[](C &c, const TIniFileEx &ini) {
                    c.IndexFiles = ini.ReadCommaList(ConstName(cHttpServer), ConstName(cIndexFiles),
                                                     IniValues::FromCommaText(QStringLiteral("index.html,index.htm")));
                },
                [](C &c, TIniFileEx &ini) {
                    ini.WriteCommaList(ConstName(cHttpServer), ConstName(cIndexFiles), c.IndexFiles);
                }},
        Setting{[](C &c, const TIniFileEx &ini) { c.SetPort(ini.ReadInteger(ConstName(cHttpServer), ConstName(cPort), 8080)); },
                [](C &c, TIniFileEx &ini) { ini.WriteInteger(ConstName(cHttpServer), ConstName(cPort), c.Port()); }},
        str(cHttpServer, cServerUrl, &C::ServerUrl, text("http://127.0.0.1:80/")),
        str(cHttpServer, cDocumentPath, &C::DocumentPath, [] { return ProjectFolder(); }),
        str(cHttpServer, cAccessLog, &C::AccessLog, text("")),
        str(cHttpServer, cErrorLog, &C::ErrorLog, text("")),
        str(cEnvironment, cCgi, &C::Cgi, text("")),
        Setting{[](C &c, const TIniFileEx &ini) {
                    c.SetCgiTimeOut(secondsToMs(ini.ReadInteger(ConstName(cHttpServer), ConstName(cTimeOut), 30)));
                },
                [](C &c, TIniFileEx &ini) { ini.WriteInteger(ConstName(cHttpServer), ConstName(cTimeOut), c.CgiTimeOut() / 1000); }},
        integer(cEnvironment, cSyntaxChecking, &C::SyntaxChecking, 2),
        Setting{[](C &c, const TIniFileEx &ini) { c.Project = ini.ReadGUID(ConstName(cApplication), ConstName(cProject), QUuid()); },
                [](C &c, TIniFileEx &ini) {
                    ini.WriteGUID(ConstName(cApplication), ConstName(cProject), c.Project);
                }},
        integer(cFtpClient, cProxyType, &C::ProxyType, 0),
        str(cFtpClient, cProxyHost, &C::ProxyHost, text("")),
        integer(cFtpClient, cProxyPort, &C::ProxyPort, 21),
        // Taken and written as stored, that is enciphered.
        str(cFtpClient, cProxyUser, &C::m_proxyUser, text("")),
        str(cFtpClient, cProxyPass, &C::m_proxyPass, text("")),
        Setting{[](C &c, const TIniFileEx &ini) {
                    c.SkinTheme = ini.ReadString(ConstName(cApplication), ConstName(cSkinTheme), QStringLiteral("Office 2003"));
                    emit c.skinThemeLoaded(c.SkinTheme);
                },
                [](C &c, TIniFileEx &ini) {
                    ini.WriteString(ConstName(cApplication), ConstName(cSkinTheme), c.SkinTheme);
                }},
        Setting{[](C &c, const TIniFileEx &) { c.discoverBrowsers(); },
                [](C &c, TIniFileEx &ini) {
                    for (int slot = 0; slot < cWebBrowserCount; ++slot)
                        ini.WriteString(ConstName(cWebBrowsers), WebBrowserKey(slot), c.m_browsers[size_t(slot)]);
                }},
    };
    return *table;
}

TConfiguration::TConfiguration()
{
    CodeInsightOptions = cAllCodeInsightOptions;
    SearchOptions = TEditorSearchOptions{ssoEntireScope};
    m_settings = std::make_unique<TIniFileEx>(UserFolder() + QStringLiteral("settings.dat"));
    m_keymap = std::make_unique<TIniFileEx>(UserFolder() + QStringLiteral("keymapping.dat"));
    readSystemKeys();
    readHistory(cFindSection, m_findHistory);
    readHistory(cReplaceSection, m_replaceHistory);
    LoadSettings();
}

TConfiguration::~TConfiguration()
{
    for (const QString &file : std::as_const(m_temporaryFiles))
        QFile::remove(file); // a file that cannot be deleted stays, without a message
    Save();
}

void TConfiguration::Save()
{
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    writeHistory(cFindSection, m_findHistory);
    writeHistory(cReplaceSection, m_replaceHistory);
    SaveSettings();
}

void TConfiguration::readSystemKeys()
{
    const QString key = m_settings->ReadString(cSystemSection, QStringLiteral("ApplicationKey"), QString());
    const QByteArray bytes = QByteArray::fromHex(key.toLatin1());
    SetApplicationKey(key.size() == 64 && bytes.size() == 32 ? bytes : QByteArray());
    const QString codePage = m_settings->ReadString(cSystemSection, QStringLiteral("AnsiCodePage"), QString());
    if (codePage.isEmpty() || !TAnsiCodec::SetCodePage(codePage))
        TAnsiCodec::SetCodePage(QStringLiteral("windows-1252"));
}

void TConfiguration::LoadSettings()
{
    for (const Setting &s : Table())
        s.load(*this, *m_settings);
}

void TConfiguration::SaveSettings()
{
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    for (const Setting &s : Table())
        s.save(*this, *m_settings);
}

QString TConfiguration::ProxyUser() const { return DecryptText(m_proxyUser); }
void TConfiguration::SetProxyUser(const QString &user) { m_proxyUser = EncryptText(user.trimmed()); }
QString TConfiguration::ProxyPass() const { return DecryptText(m_proxyPass); }
void TConfiguration::SetProxyPass(const QString &password) { m_proxyPass = EncryptText(password.trimmed()); }

void TConfiguration::SetHttpServerControl(IHttpServerControl *server)
{
    if (server == m_server)
        return;
    if (m_server) {
        // Keep the values the leaving server held.
        m_port = m_server->DefaultPort();
        m_cgiTimeOutMs = m_server->CgiTimeOutMs();
    }
    m_server = server;
    if (m_server) {
        SetPort(m_port);
        m_server->SetCgiTimeOutMs(m_cgiTimeOutMs);
    }
}

int TConfiguration::Port() const { return m_server ? m_server->DefaultPort() : m_port; }

void TConfiguration::SetPort(int port)
{
    m_port = port;
    if (m_server && m_server->DefaultPort() != port)
        m_server->SetDefaultPort(port);
}

int TConfiguration::CgiTimeOut() const { return m_server ? m_server->CgiTimeOutMs() : m_cgiTimeOutMs; }

void TConfiguration::SetCgiTimeOut(int milliseconds)
{
    m_cgiTimeOutMs = milliseconds;
    if (m_server)
        m_server->SetCgiTimeOutMs(milliseconds);
}

QString TConfiguration::PerlFileMasks() const { return m_perlFileMasks; }

void TConfiguration::SetPerlFileMasks(const QString &masks)
{
    if (masks == m_perlFileMasks)
        return;
    m_perlFileMasks = masks;
    emit perlFileMasksChanged(masks);
}

QString TConfiguration::WebBrowser(int slot) const
{
    return slot >= 0 && slot < cWebBrowserCount ? m_browsers[size_t(slot)] : QString();
}

void TConfiguration::SetWebBrowser(int slot, const QString &path)
{
    if (slot >= 0 && slot < cWebBrowserCount)
        m_browsers[size_t(slot)] = AcceptBrowserPath(path, m_browsers[size_t(slot)]);
}

void TConfiguration::discoverBrowsers()
{
    for (int slot = 0; slot < cWebBrowserCount; ++slot) {
        const QString stored = m_settings->ReadString(ConstName(cWebBrowsers), WebBrowserKey(slot), QString());
        m_browsers[size_t(slot)] = DiscoverBrowser(stored, m_browsers[size_t(slot)], Platform::installedBrowserCommand(slot));
    }
}

// ---- histories

void TConfiguration::readHistory(const QString &section, QStringList &history) const
{
    // Counting up from "0" while the keys exist: a gap ends the list.
    history.clear();
    for (int i = 0; m_settings->ValueExists(section, QString::number(i)); ++i)
        history.append(m_settings->ReadString(section, QString::number(i), QString()));
}

void TConfiguration::writeHistory(const QString &section, const QStringList &history)
{
    // Only the numbered keys belong to the history; others in the section (such as the find-in-files
    // dialog's "Path" and "Filter") stay.
    for (const QString &key : m_settings->ReadSection(section)) {
        if (isNumberedKey(key))
            m_settings->DeleteKey(section, key);
    }
    for (int i = 0; i < history.size() && i < cMaxSavedHistory; ++i)
        m_settings->WriteString(section, QString::number(i), history[i]);
}

namespace {

void addToHistory(const QString &text, QString &last, QStringList &history)
{
    if (text == last)
        return;
    last = text;
    const qsizetype at = history.indexOf(text); // exact, case-sensitive
    if (at >= 0)
        history.move(at, 0);
    else
        history.prepend(text);
}

} // namespace

void TConfiguration::AddFindHistory(const QString &text) { addToHistory(text, LastSearchText, m_findHistory); }

void TConfiguration::AddReplaceHistory(const QString &text) { addToHistory(text, LastReplaceText, m_replaceHistory); }

// ---- recent files

void TConfiguration::SetRecentFilesItem(QObject *item)
{
    if (!item || (m_recentAttached && item == m_recentItem))
        return;
    m_recentItem = item;
    m_recentAttached = true;
    fillRecentFiles();
    emit RecentFilesChanged(m_recentFiles);
}

void TConfiguration::fillRecentFiles()
{
    // From the oldest to the newest, each put at the top: key "1" ends up first.
    for (int n = cMaxRecentFiles; n >= 1; --n) {
        const QString name = m_settings->ReadString(cRecentFilesSection, QString::number(n), QString());
        if (name.isEmpty())
            continue;
        m_recentFiles.removeAll(name);
        m_recentFiles.prepend(name);
    }
    while (m_recentFiles.size() > cMaxRecentFiles)
        m_recentFiles.removeLast();
}

void TConfiguration::writeRecentFiles()
{
    for (int n = 1; n <= cMaxRecentFiles; ++n) {
        if (n <= m_recentFiles.size())
            m_settings->WriteString(cRecentFilesSection, QString::number(n), m_recentFiles[n - 1]);
        else
            m_settings->DeleteKey(cRecentFilesSection, QString::number(n));
    }
}

void TConfiguration::UpdateRecentFile(const QString &fileName, bool remove)
{
    if (!m_recentAttached || fileName.isEmpty())
        return;
    // File names compare exactly: on this system two names that differ in case are two files.
    m_recentFiles.removeAll(fileName);
    if (!remove) {
        m_recentFiles.prepend(fileName);
        while (m_recentFiles.size() > cMaxRecentFiles)
            m_recentFiles.removeLast();
    }
    emit RecentFilesChanged(m_recentFiles);
}

// ---- temporary files

void TConfiguration::AddTemporaryFile(const QString &fileName)
{
    if (!m_temporaryFiles.contains(fileName, Qt::CaseInsensitive))
        m_temporaryFiles.append(fileName);
}

// ---- file types

QStringList TConfiguration::GetFileTypes()
{
    m_fileTypes.clear();
    const QString section = ConstName(cAssociatedFileTypes);
    for (int i = 0; m_settings->ValueExists(section, QString::number(i)); ++i)
        m_fileTypes.append(m_settings->ReadString(section, QString::number(i), QString()));
    return m_fileTypes;
}

TResult<void> TConfiguration::RegisterFileTypes(const QStringList &extensions, const QString &programPath)
{
    m_fileTypes = extensions;
    const QString section = ConstName(cAssociatedFileTypes);
    m_settings->BeginUpdate();
    m_settings->EraseSection(section);
    for (int i = 0; i < m_fileTypes.size(); ++i)
        m_settings->WriteString(section, QString::number(i), m_fileTypes[i]);
    m_settings->EndUpdate();
    const QString program = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    TResult<void> registered = Platform::registerFileTypes(m_fileTypes, program);
    m_fileTypes.clear();
    return registered;
}

QStringList TConfiguration::FillSqlDialects()
{
    return {QStringLiteral("Standard"), QStringLiteral("Interbase6"), QStringLiteral("MSSQL7"),
            QStringLiteral("MySQL"),    QStringLiteral("Oracle"),     QStringLiteral("Sybase"),
            QStringLiteral("Ingres"),   QStringLiteral("MSSQL2K"),    QStringLiteral("Postgres")};
}

// ---- direct access

bool TConfiguration::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return m_settings->ReadBool(section, key, defaultValue);
}

int TConfiguration::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    return m_settings->ReadInteger(section, key, defaultValue);
}

QString TConfiguration::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_settings->ReadString(section, key, defaultValue);
}

void TConfiguration::WriteBool(const QString &section, const QString &key, bool value) { m_settings->WriteBool(section, key, value); }

void TConfiguration::WriteInteger(const QString &section, const QString &key, int value)
{
    m_settings->WriteInteger(section, key, value);
}

void TConfiguration::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_settings->WriteString(section, key, value);
}

// ---- keymap and print settings

void TConfiguration::LoadKeymap(QList<TKeymapEntry> &actions) const
{
    for (TKeymapEntry &action : actions)
        action.Shortcut = m_keymap->ReadInteger(cKeymapSection, action.Action, action.Shortcut);
}

void TConfiguration::SaveKeymap(const QList<TKeymapEntry> &actions)
{
    TIniFileEx::TUpdateGuard oneWrite(*m_keymap);
    m_keymap->EraseSection(cKeymapSection);
    for (const TKeymapEntry &action : actions)
        m_keymap->WriteInteger(cKeymapSection, action.Action, action.Shortcut);
}

void TConfiguration::LoadPrintSettings(TPrintSettings &print) const { print.Load(*m_settings); }

void TConfiguration::SavePrintSettings(const TPrintSettings &print)
{
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    print.Save(*m_settings);
}

// ---- the program's object

TConfiguration &GetConfiguration()
{
    TConfiguration *configuration = TCurrentInstance<TConfiguration>::Current();
    if (!configuration)
        qFatal("GetConfiguration: no settings object; the application's services make it");
    return *configuration;
}

bool ConfigurationExists() { return TCurrentInstance<TConfiguration>::Current() != nullptr; }
