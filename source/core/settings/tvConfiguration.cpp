/*
 * Keeps the application's settings in memory, backed by two INI files in the user folder: the
 * settings file, read at construction and written back by Save, and the keymap file, used only by
 * LoadKeymap and SaveKeymap. Most held values go through one static table of load/save closures,
 * so LoadSettings, SaveSettings and SaveNow walk the same entries in the same order. The
 * constructor reads the system keys and search histories before LoadSettings, and the destructor
 * deletes the recorded temporary files and then calls Save. Port and CGI time-out are handed to a
 * registered HTTP server. The recent-file list is read and written only after a window attaches
 * its menu object. Writes that must land together sit inside an update guard of the INI file, and
 * the methods that report errors return the guard's Commit result.
 */
#include "tvConfiguration.h"

#include "PlatformBrowsers.h"
#include "PlatformFileTypes.h"
#include "security/tvSecurity.h"
#include "settings/TBrowserDiscovery.h"
#include "text/TCodePage.h"
#include "util/TCurrentInstance.h"
#include "util/tvPaths.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <limits>

namespace {

// Made on use: the object may be saved from the exit handlers, after static objects are gone.
QString sectionName(const char *name) { return QString::fromLatin1(name); }

// True only for a non-empty key made entirely of ASCII digits: "12" passes, while "" and "Path"
// fail, and the below-128 check also refuses non-ASCII digits.
bool isNumberedKey(const QString &key)
{
    return !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

// Multiplies in 64 bits, so a large stored value saturates instead of overflowing. For example,
// 3000000 seconds gives 3000000000 ms, which clamps to 2147483647, and -5 gives -5000.
int secondsToMs(int seconds)
{
    const qint64 ms = qint64(seconds) * 1000;
    return int(std::clamp<qint64>(ms, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// One entry per value this object holds: its declaration (none for the recent files, which are a
// family of numbered keys) and how the value is taken from the file and given to it. The table's
// order is the order of reading and of the save at exit.
struct TConfiguration::Setting
{
    const TSettingKey *Declaration;
    std::function<void(TConfiguration &, const TIniFileEx &)> load;
    std::function<void(TConfiguration &, TIniFileEx &)> save;
};

// Built on the first call. Each factory lambda below captures a reference to a declaration object
// from Settings and returns a Setting whose load puts Read's result into this object and whose
// save writes the held value back.
const QList<TConfiguration::Setting> &TConfiguration::Table()
{
    using C = TConfiguration;
    // A value held in a member as it is stored.
    auto member = []<typename T>(const TSetting<T> &setting, T C::*field) {
        // The pointer-to-member lets one lambda serve every field whose type matches the
        // declaration's T; a mismatch does not compile.
        return Setting{&setting, [&setting, field](C &c, const TIniFileEx &ini) { c.*field = setting.Read(ini); },
                       [&setting, field](C &c, TIniFileEx &ini) { setting.Write(ini, c.*field); }};
    };
    // Loading always replaces the flag with Read's result, whereas insight below falls back to the
    // flag already held.
    auto backup = [](TBackupOption o) {
        const TSetting<bool> &setting = Settings::BackupOptions[size_t(o)];
        return Setting{&setting,
                       [&setting, o](C &c, const TIniFileEx &ini) { c.BackupOptions.set(o, setting.Read(ini)); },
                       [&setting, o](C &c, TIniFileEx &ini) { setting.Write(ini, c.BackupOptions.contains(o)); }};
    };
    // A missing switch keeps what the object holds (all on when it is created).
    auto insight = [](TCodeInsightOption o) {
        const TSetting<bool> &setting = Settings::CodeInsightOptions[size_t(o)];
        return Setting{&setting,
                       [&setting, o](C &c, const TIniFileEx &ini) {
                           // The fallback is the flag held at that moment, which the constructor
                           // seeded from the declaration's default before LoadSettings ran.
                           c.CodeInsightOptions.set(o, setting.ReadOr(ini, c.CodeInsightOptions.contains(o)));
                       },
                       [&setting, o](C &c, TIniFileEx &ini) { setting.Write(ini, c.CodeInsightOptions.contains(o)); }};
    };
    // The slot indexes both Settings::WebBrowsers and m_browsers. DiscoverBrowser receives the
    // stored path, the path already held and the platform's installed-browser command, and its
    // result replaces the slot.
    auto browser = [](int slot) {
        const TSetting<QString> &setting = Settings::WebBrowsers[size_t(slot)];
        return Setting{&setting,
                       [&setting, slot](C &c, const TIniFileEx &ini) {
                           QString &path = c.m_browsers[size_t(slot)];
                           path = DiscoverBrowser(setting.Read(ini), path, Platform::installedBrowserCommand(slot));
                       },
                       [&setting, slot](C &c, TIniFileEx &ini) { setting.Write(ini, c.m_browsers[size_t(slot)]); }};
    };

    // Never destroyed: a configuration still alive when the program exits is saved by the exit
    // handlers, which may run after the destructors of function-local objects like this one.
    static const QList<Setting> *const table = new QList<Setting>{
        member(Settings::DateTimeFormat, &C::DateTimeFormat),
        member(Settings::Encoding, &C::Encoding),
        member(Settings::LastPath, &C::LastPath),
        member(Settings::LineEndings, &C::LineEndings),
        // The recent files are saved right after the application values, and only once a window
        // has attached its list: otherwise the object never read them and would wipe them.
        Setting{nullptr, [](C &, const TIniFileEx &) {},
                [](C &c, TIniFileEx &) {
                    // The check uses the flag, not m_recentItem, so the list is still written
                    // after the attached object has been deleted and the QPointer has gone null.
                    if (c.m_recentAttached)
                        c.writeRecentFiles();
                }},
        backup(boBackupLocalFiles), backup(boUseBackupDirectory), backup(boAutoSave),
        backup(boDoNotAutoSaveFtpFiles), backup(boDoNotAutoSaveUntitled),
        insight(cioCodeInsightEnabled), insight(cioParameterHints), insight(cioDescriptions),
        insight(cioHtmlCompletion), insight(cioCssCompletion),
        member(Settings::ReloadType, &C::ReloadType),
        member(Settings::SqlDialect, &C::SqlDialect),
        member(Settings::TagCase, &C::TagCase),
        member(Settings::IndexFiles, &C::IndexFiles),
        Setting{&Settings::Port, [](C &c, const TIniFileEx &ini) { c.SetPort(Settings::Port.Read(ini)); },
                [](C &c, TIniFileEx &ini) { Settings::Port.Write(ini, c.Port()); }},
        member(Settings::ServerUrl, &C::ServerUrl),
        member(Settings::DocumentPath, &C::DocumentPath),
        member(Settings::AccessLog, &C::AccessLog),
        member(Settings::ErrorLog, &C::ErrorLog),
        member(Settings::Cgi, &C::Cgi),
        // Held in milliseconds, stored in seconds.
        Setting{&Settings::CgiTimeOut,
                [](C &c, const TIniFileEx &ini) { c.SetCgiTimeOut(secondsToMs(Settings::CgiTimeOut.Read(ini))); },
                [](C &c, TIniFileEx &ini) { Settings::CgiTimeOut.Write(ini, c.CgiTimeOut() / 1000); }},
        member(Settings::CgiPassedEnvironment, &C::CgiPassedEnvironment),
        member(Settings::SyntaxChecking, &C::SyntaxChecking),
        member(Settings::Project, &C::Project),
        member(Settings::ProxyType, &C::ProxyType),
        member(Settings::ProxyHost, &C::ProxyHost),
        member(Settings::ProxyPort, &C::ProxyPort),
        // Taken and written as stored, that is enciphered.
        member(Settings::ProxyUser, &C::m_proxyUser),
        member(Settings::ProxyPass, &C::m_proxyPass),
        member(Settings::ProxyPassInKeyring, &C::ProxyPassInKeyring),
        Setting{&Settings::SkinTheme,
                [](C &c, const TIniFileEx &ini) {
                    c.SkinTheme = Settings::SkinTheme.Read(ini);
                    // This also fires from the LoadSettings call in the constructor, before anyone
                    // can connect to the new object, so a receiver connected later hears only
                    // later LoadSettings calls.
                    emit c.skinThemeLoaded(c.SkinTheme);
                },
                [](C &c, TIniFileEx &ini) { Settings::SkinTheme.Write(ini, c.SkinTheme); }},
        browser(0), browser(1), browser(2), browser(3), browser(4),
    };
    // The five browser entries above are written out by hand; this stops compilation if the slot
    // count changes without the table.
    static_assert(cWebBrowserCount == 5);
    return *table;
}

TConfiguration::TConfiguration()
{
    // The code insight switches must be seeded before LoadSettings, because their load keeps the
    // held value when the key is missing.
    for (int o = 0; o < cCodeInsightOptionCount; ++o)
        CodeInsightOptions.set(TCodeInsightOption(o), Settings::CodeInsightOptions[size_t(o)].Default());
    SearchOptions = TEditorSearchOptions{ssoEntireScope};
    // Both files are opened before any read. readSystemKeys and the histories then run before
    // LoadSettings, so the key and code pages are set first.
    m_settings = std::make_unique<TIniFileEx>(UserFolder() + QStringLiteral("settings.dat"));
    m_keymap = std::make_unique<TIniFileEx>(UserFolder() + QStringLiteral("keymapping.dat"));
    readSystemKeys();
    readHistory(sectionName(Settings::cFindSection), m_findHistory);
    readHistory(sectionName(Settings::cReplaceSection), m_replaceHistory);
    LoadSettings();
}

TConfiguration::~TConfiguration()
{
    // The temporary files are removed before the final Save.
    for (const QString &file : std::as_const(m_temporaryFiles))
        QFile::remove(file); // a file that cannot be deleted stays, without a message
    Save();
}

void TConfiguration::Save()
{
    // The outer guard turns the histories and SaveSettings into one file replacement, and
    // SaveSettings' own guard nests inside it.
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    writeHistory(sectionName(Settings::cFindSection), m_findHistory);
    writeHistory(sectionName(Settings::cReplaceSection), m_replaceHistory);
    SaveSettings();
}

void TConfiguration::readSystemKeys()
{
    // The key is used only when the text is exactly 64 characters and decodes to 32 bytes. fromHex
    // skips non-hex characters, so such a string decodes shorter and the key is set empty.
    const QString key = Read(Settings::ApplicationKey);
    const QByteArray bytes = QByteArray::fromHex(key.toLatin1());
    SetApplicationKey(key.size() == 64 && bytes.size() == 32 ? bytes : QByteArray());
    // A name iconv does not know leaves the locale's code page, and windows-1252 for legacy files.
    if (!TCodePage::SetSystemOverride(Read(Settings::AnsiCodePage)))
        (void)TCodePage::SetSystemOverride(QString());
    // A rejected legacy name falls back to the declaration's default, whereas a rejected system
    // override falls back to an empty name.
    if (!TCodePage::SetLegacy(Read(Settings::LegacyCodePage)))
        (void)TCodePage::SetLegacy(Settings::LegacyCodePage.Default());
}

void TConfiguration::LoadSettings()
{
    for (const Setting &s : Table())
        s.load(*this, *m_settings);
}

void TConfiguration::SaveSettings()
{
    // One guard makes all table entries a single file write instead of one write per value.
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    for (const Setting &s : Table())
        s.save(*this, *m_settings);
}

TResult<void> TConfiguration::SaveNow(const QList<const TSettingKey *> &group)
{
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    // Each declaration is matched by address, so it must be the very Settings object the table
    // captured. An unmatched one asserts in debug builds and is skipped otherwise.
    for (const TSettingKey *declaration : group) {
        const QList<Setting> &table = Table();
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [declaration](const Setting &s) { return s.Declaration == declaration; });
        Q_ASSERT_X(entry != table.end(), "TConfiguration::SaveNow", "a value the object does not hold");
        if (entry != table.end())
            entry->save(*this, *m_settings);
    }
    // The save closures drop each Write's own result, so only Commit's result reaches the caller.
    return oneWrite.Commit();
}

QString TConfiguration::ProxyUser() const { return DecryptText(m_proxyUser); }
// Trimming comes before enciphering, so leading or trailing blanks never reach the stored form.
void TConfiguration::SetProxyUser(const QString &user) { m_proxyUser = EncryptText(user.trimmed()); }
QString TConfiguration::ProxyPass() const { return DecryptText(m_proxyPass); }
void TConfiguration::SetProxyPass(const QString &password) { m_proxyPass = EncryptText(password.trimmed()); }

// When switching servers, the leaving server's port and time-out are copied into the fallback
// fields and then pushed to the new one. Passing nullptr leaves the last server's values in those
// fields.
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
        // SetPort tells the server only when its port differs, so an unchanged port causes no
        // restart.
        SetPort(m_port);
        m_server->SetCgiTimeOutMs(m_cgiTimeOutMs);
    }
}

int TConfiguration::Port() const { return m_server ? m_server->DefaultPort() : m_port; }

void TConfiguration::SetPort(int port)
{
    m_port = port;
    // For example, with a server on 8080, SetPort(8080) only updates m_port, while SetPort(8081)
    // also calls SetDefaultPort.
    if (m_server && m_server->DefaultPort() != port)
        m_server->SetDefaultPort(port);
}

int TConfiguration::CgiTimeOut() const { return m_server ? m_server->CgiTimeOutMs() : m_cgiTimeOutMs; }

void TConfiguration::SetCgiTimeOut(int milliseconds)
{
    m_cgiTimeOutMs = milliseconds;
    // Unlike the port, the time-out is passed on even when unchanged.
    if (m_server)
        m_server->SetCgiTimeOutMs(milliseconds);
}

QString TConfiguration::PerlFileMasks() const { return m_perlFileMasks; }

void TConfiguration::SetPerlFileMasks(const QString &masks)
{
    // An equal value returns here, so perlFileMasksChanged fires only on a real change.
    if (masks == m_perlFileMasks)
        return;
    m_perlFileMasks = masks;
    emit perlFileMasksChanged(masks);
}

QString TConfiguration::WebBrowser(int slot) const
{
    // An out-of-range slot reads as empty, and SetWebBrowser ignores one.
    return slot >= 0 && slot < cWebBrowserCount ? m_browsers[size_t(slot)] : QString();
}

void TConfiguration::SetWebBrowser(int slot, const QString &path)
{
    if (slot >= 0 && slot < cWebBrowserCount)
        m_browsers[size_t(slot)] = AcceptBrowserPath(path, m_browsers[size_t(slot)]);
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
    // Only the first 16 entries (keys 0..15) are written; the in-memory list is not trimmed and
    // may hold more.
    for (int i = 0; i < history.size() && i < cMaxSavedHistory; ++i)
        m_settings->WriteString(section, QString::number(i), history[i]);
}

namespace {

// Repeating the last added text does nothing; otherwise a text already present moves to the front
// and a new one is prepended. For example, with history [b, a] and last b, adding a gives [a, b],
// and adding a again is ignored.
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
    // A null item, or the same one again, is ignored. A different item after attachment re-reads
    // the stored list and merges it into the entries already held.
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
    const QString section = sectionName(Settings::cRecentFilesSection);
    // For example, stored keys 1=x and 2=y with nothing held: n=2 prepends y and n=1 prepends x,
    // giving [x, y]. Empty or missing keys are skipped, and a name already held moves instead of
    // repeating.
    for (int n = cMaxRecentFiles; n >= 1; --n) {
        const QString name = m_settings->ReadString(section, QString::number(n), QString());
        if (name.isEmpty())
            continue;
        m_recentFiles.removeAll(name);
        m_recentFiles.prepend(name);
    }
    // Merging with entries already held can exceed the limit, so the oldest entries at the end are
    // dropped.
    while (m_recentFiles.size() > cMaxRecentFiles)
        m_recentFiles.removeLast();
}

void TConfiguration::writeRecentFiles()
{
    const QString section = sectionName(Settings::cRecentFilesSection);
    // All keys 1..16 are visited, and those past the list's end are deleted so a shorter list
    // leaves no stale entries. These keys start at 1, while the histories start at 0.
    for (int n = 1; n <= cMaxRecentFiles; ++n) {
        if (n <= m_recentFiles.size())
            m_settings->WriteString(section, QString::number(n), m_recentFiles[n - 1]);
        else
            m_settings->DeleteKey(section, QString::number(n));
    }
}

void TConfiguration::UpdateRecentFile(const QString &fileName, bool remove)
{
    // Before a window attaches its item, nothing changes and no signal is sent.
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
    // Temporary files compare case-insensitively, unlike recent files, so names that differ only
    // in case are recorded once.
    if (!m_temporaryFiles.contains(fileName, Qt::CaseInsensitive))
        m_temporaryFiles.append(fileName);
}

// ---- file types

QStringList TConfiguration::GetFileTypes()
{
    m_fileTypes.clear();
    const QString section = ConstName(cAssociatedFileTypes);
    // Keys are read from 0 up to the first gap, as in readHistory.
    for (int i = 0; m_settings->ValueExists(section, QString::number(i)); ++i)
        m_fileTypes.append(m_settings->ReadString(section, QString::number(i), QString()));
    return m_fileTypes;
}

TResult<void> TConfiguration::RegisterFileTypes(const QStringList &extensions, const QString &programPath)
{
    m_fileTypes = extensions;
    const QString section = ConstName(cAssociatedFileTypes);
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    // Erasing first means a shorter list leaves no old keys behind.
    m_settings->EraseSection(section);
    for (int i = 0; i < m_fileTypes.size(); ++i)
        m_settings->WriteString(section, QString::number(i), m_fileTypes[i]);
    const TResult<void> stored = oneWrite.Commit();
    const QString program = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    // Desktop registration runs even when storing failed.
    const TResult<void> registered = Platform::registerFileTypes(m_fileTypes, program);
    m_fileTypes.clear();
    if (stored)
        return registered;
    // Only a store failure reaches here. If registration succeeded or failed without text, only
    // the store error is returned; otherwise both messages are joined by a newline.
    return TFailure(registered || registered.error().isEmpty() ? stored.error()
                                                              : stored.error() + QLatin1Char('\n') + registered.error());
}

QStringList TConfiguration::FillSqlDialects()
{
    return {QStringLiteral("Standard"), QStringLiteral("Interbase6"), QStringLiteral("MSSQL7"),
            QStringLiteral("MySQL"),    QStringLiteral("Oracle"),     QStringLiteral("Sybase"),
            QStringLiteral("Ingres"),   QStringLiteral("MSSQL2K"),    QStringLiteral("Postgres")};
}

// ---- direct access

bool TConfiguration::Contains(const TSettingKey &setting) const
{
    // This asks only whether the file holds the key, whatever its value.
    return m_settings->ValueExists(setting.Section, setting.Key);
}

TResult<void> TConfiguration::Remove(const TSettingKey &setting) { return m_settings->DeleteKey(setting.Section, setting.Key); }

// ---- keymap and print settings

void TConfiguration::LoadKeymap(QList<TKeymapEntry> &actions) const
{
    const QString section = sectionName(Settings::cKeymapSection);
    for (TKeymapEntry &action : actions)
        action.Shortcut = m_keymap->ReadInteger(section, action.Action, action.Shortcut);
}

TResult<void> TConfiguration::SaveKeymap(const QList<TKeymapEntry> &actions)
{
    TIniFileEx::TUpdateGuard oneWrite(*m_keymap);
    const QString section = sectionName(Settings::cKeymapSection);
    // Erasing first means an action absent from the list loses its stored shortcut.
    m_keymap->EraseSection(section);
    for (const TKeymapEntry &action : actions)
        m_keymap->WriteInteger(section, action.Action, action.Shortcut);
    return oneWrite.Commit();
}

void TConfiguration::LoadPrintSettings(TPrintSettings &print) const { print.Load(*m_settings); }

TResult<void> TConfiguration::SavePrintSettings(const TPrintSettings &print)
{
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    // The guard makes everything that print.Save writes land in one file replacement.
    print.Save(*m_settings);
    return oneWrite.Commit();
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
