#pragma once

#include "settings/IHttpServerControl.h"
#include "settings/TConstNames.h"
#include "ini/TIniFileEx.h"
#include "settings/TPrintSettings.h"
#include "settings/TSettingKeys.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>

// The editor's search options (kept in memory only), in bit order.
enum TEditorSearchOption {
    ssoMatchCase,
    ssoWholeWord,
    ssoBackwards,
    ssoEntireScope,
    ssoSelectedOnly,
    ssoReplace,
    ssoReplaceAll,
    ssoPrompt
};
using TEditorSearchOptions = TEnumSet<TEditorSearchOption>;

// One main-window action and its shortcut in the stored encoding (see TShortcutCodes.h).
struct TKeymapEntry
{
    QString Action; // the action's object name, e.g. "acSave"
    int Shortcut = 0;

    bool operator==(const TKeymapEntry &) const = default;
};

inline constexpr int cMaxRecentFiles = 16;
inline constexpr int cMaxSavedHistory = 16;

// The application-wide settings: read from "settings.dat" in UserFolder when the object is created,
// written back when the main window closes and when it is destroyed. Shortcuts live in "keymapping.dat".
//
// Three keys of "settings.dat" are read at creation and never written, so that the built-in values
// stay in force unless someone sets them by hand, all in section "System": "ApplicationKey" (64 hex
// digits, the key of the string cipher, see tvSecurity.h), "AnsiCodePage" (the iconv name of a code
// page that replaces the locale's as the system code page, for the behaviour of old versions; empty
// by default) and "LegacyCodePage" (the 8-bit code page of files that are not valid in the system
// code page, default "windows-1252"). See TCodePage.
class TConfiguration : public QObject
{
    Q_OBJECT

public:
    TConfiguration();
    ~TConfiguration() override;

    // The open settings file; the dialogs that own sections of their own use it directly.
    TIniFileEx &SettingsFile() { return *m_settings; }
    TIniFileEx &KeymapFile() { return *m_keymap; }

    void LoadSettings();
    void SaveSettings();
    // The search histories and SaveSettings in one write (also done when the object goes).
    void Save();
    // "Save this group now": writes the held values of the given declarations (TSettingKeys.h) in
    // one replacement of the file, in the order given; the save at exit writes them again. Only
    // declarations whose values this object holds count. False with *error when the file could not
    // be written (inside an outer group of writes the outer one writes and reports).
    TResult<void> SaveNow(const QList<const TSettingKey *> &group);

    // ---- values of the key table, held in memory between LoadSettings and SaveSettings; their
    // defaults are those of the declarations, read when the object is created
    QString DateTimeFormat;
    int Encoding = 0;
    QString LastPath;
    int LineEndings = 0;
    QUuid Project; // the active project keeps it current
    QString SkinTheme;
    TBackupOptions BackupOptions;
    TCodeInsightOptions CodeInsightOptions;
    int ReloadType = 0;
    int SqlDialect = 0;
    int TagCase = 0;
    QString Cgi;
    int SyntaxChecking = 0;
    QStringList IndexFiles;
    QStringList CgiPassedEnvironment; // names of the program's environment that scripts get
    QString ServerUrl;
    QString DocumentPath;
    QString AccessLog;
    QString ErrorLog;
    int ProxyType = 0;
    QString ProxyHost;
    int ProxyPort = 0;
    bool ProxyPassInKeyring = false; // the proxy password is in the desktop keyring, not here

    bool HasBackupOption(TBackupOption o) const { return BackupOptions.contains(o); }
    void SetBackupOption(TBackupOption o, bool on) { BackupOptions.set(o, on); }
    bool HasCodeInsightOption(TCodeInsightOption o) const { return CodeInsightOptions.contains(o); }
    void SetCodeInsightOption(TCodeInsightOption o, bool on) { CodeInsightOptions.set(o, on); }

    // Held enciphered; the getters decipher on every call, the setters trim blanks and encipher.
    QString ProxyUser() const;
    void SetProxyUser(const QString &user);
    QString ProxyPass() const;
    void SetProxyPass(const QString &password);
    QString StoredProxyUser() const { return m_proxyUser; }
    QString StoredProxyPass() const { return m_proxyPass; }

    // Port and CGI time-out live in the HTTP server once one is registered. Setting the port to the
    // value it has does nothing; otherwise the server changes it and restarts as it was.
    void SetHttpServerControl(IHttpServerControl *server);
    int Port() const;
    void SetPort(int port);
    int CgiTimeOut() const; // milliseconds
    void SetCgiTimeOut(int milliseconds);

    // The Perl file masks, which the Perl highlighter also uses: a change is announced with
    // perlFileMasksChanged, and the editor services report theirs here (see TServices).
    QString PerlFileMasks() const;
    void SetPerlFileMasks(const QString &masks);

    // Browser slots 0..4 (see TBrowserDiscovery.h). Setting a path to a missing file keeps the slot.
    QString WebBrowser(int slot) const;
    void SetWebBrowser(int slot, const QString &path);

    // ---- search state of the editor (memory only)
    TEditorSearchOptions SearchOptions;
    bool UseRegularExpressions = false;
    QString LastSearchText;
    QString LastReplaceText;
    const QStringList &FindHistory() const { return m_findHistory; }
    const QStringList &ReplaceHistory() const { return m_replaceHistory; }
    void AddFindHistory(const QString &text);
    void AddReplaceHistory(const QString &text);

    // ---- recent files. The main window attaches its recent-files menu (any object) once; before
    // that nothing is recorded, nothing is saved and the stored list stays as it is. Giving the same
    // object again, or none, does nothing.
    void SetRecentFilesItem(QObject *item);
    bool HasRecentFilesItem() const { return m_recentAttached; }
    const QStringList &RecentFiles() const { return m_recentFiles; }
    void UpdateRecentFile(const QString &fileName, bool remove);

    // ---- temporary files, deleted when the object is destroyed
    void AddTemporaryFile(const QString &fileName);
    const QStringList &TemporaryFiles() const { return m_temporaryFiles; }

    // ---- file types registered with the desktop
    QStringList GetFileTypes();
    // Stores the list and makes the program (default: the running one) the desktop's default
    // application for their types. Fails when the list or the desktop files could not be written.
    TResult<void> RegisterFileTypes(const QStringList &extensions, const QString &programPath = QString());

    static QStringList FillSqlDialects();

    // ---- values of "settings.dat" that other parts own, by their declaration (TSettingKeys.h).
    // A write reaches the file at once (or with its group); false when the file could not be written.
    template <typename T, typename Codec>
    T Read(const TSetting<T, Codec> &setting) const
    {
        return setting.Read(*m_settings);
    }
    template <typename T, typename Codec>
    TResult<void> Write(const TSetting<T, Codec> &setting, const std::type_identity_t<T> &value)
    {
        return setting.Write(*m_settings, value);
    }
    bool Contains(const TSettingKey &setting) const; // whether the file holds the key
    TResult<void> Remove(const TSettingKey &setting);

    // ---- shortcuts of the main-window actions in "keymapping.dat", section "Keymap"
    void LoadKeymap(QList<TKeymapEntry> &actions) const;
    TResult<void> SaveKeymap(const QList<TKeymapEntry> &actions);

    // ---- print options, section "cPrint"; not part of the save at exit
    void LoadPrintSettings(TPrintSettings &print) const;
    TResult<void> SavePrintSettings(const TPrintSettings &print);

signals:
    void RecentFilesChanged(const QStringList &files);
    // The masks really changed (SetPerlFileMasks with another value).
    void perlFileMasksChanged(const QString &masks);
    // The skin was read from the file; whoever applies skins applies it and sets SkinTheme when the
    // user picks another, so that the value written back is the one in use.
    void skinThemeLoaded(const QString &skin);

private:
    struct Setting;
    static const QList<Setting> &Table();

    void readHistory(const QString &section, QStringList &history) const;
    void writeHistory(const QString &section, const QStringList &history);
    void fillRecentFiles();
    void writeRecentFiles();
    void readSystemKeys();

    std::unique_ptr<TIniFileEx> m_settings;
    std::unique_ptr<TIniFileEx> m_keymap;
    QStringList m_findHistory;
    QStringList m_replaceHistory;
    QStringList m_recentFiles;
    QPointer<QObject> m_recentItem; // not owned
    bool m_recentAttached = false;
    QStringList m_temporaryFiles;
    QStringList m_fileTypes; // scratch list of GetFileTypes / RegisterFileTypes
    std::array<QString, 5> m_browsers;
    QString m_proxyUser; // enciphered
    QString m_proxyPass; // enciphered
    IHttpServerControl *m_server = nullptr; // not owned
    int m_port = 0;         // until a server is registered
    int m_cgiTimeOutMs = 0; // until a server is registered
    QString m_perlFileMasks = QString::fromLatin1(cDefaultPerlMasks);
};

// The program's settings object, made and registered by its owner (TServices, or a test through
// TCurrentInstance<TConfiguration>); the program stops with a message when there is none.
TConfiguration &GetConfiguration();
bool ConfigurationExists();
