#pragma once

#include <memory>

class TActiveProject;
class ISecretStore;
class TConfiguration;
class TEditorModule;
class TFtpAccountManager;
class TJournalWriter;
class TRecoveryFolder;
class THttpModule;
class TPerlModuleIndex;
class TProjectManager;
class TRemoteFileService;

// The program's services. One object of this class (made by main(), or by a test) creates them in
// dependency order and destroys them in reverse, so that each one can rely on those made before
// it for its whole life:
//   settings -> recovery folder, journal writer -> keyring (when the session has one)
//            -> account store -> project store -> HTTP module
//            -> active project -> Perl module index -> editor services -> remote-file service
// The settings are saved when they are destroyed, last. The main window and the command units get
// references through the window (ICommandHost::Services); no service is made on first use.
//
// While the object lives, the settings, the two stores, the active project and the editor
// services are also what GetConfiguration(), GetFtpAccountManager(), GetProjectManager(),
// GetActiveProject() and GetEditorModule() return for the windows that do not get them passed in;
// there is at most one such object at a time.
class TServices
{
public:
    TServices();
    ~TServices();
    TServices(const TServices &) = delete;
    TServices &operator=(const TServices &) = delete;

    TConfiguration &Configuration() const { return *m_configuration; }
    // The desktop keyring for passwords; null when the session has none (the files keep them).
    ISecretStore *Keyring() const { return m_keyring.get(); }
    TFtpAccountManager &Accounts() const { return *m_accounts; }
    TProjectManager &Projects() const { return *m_projects; }
    THttpModule &HttpModule() const { return *m_httpModule; }
    TActiveProject &ActiveProject() const { return *m_activeProject; }
    TEditorModule &EditorModule() const { return *m_editorModule; }
    // The interpreter's @INC and installed modules, asked of perl once and kept.
    TPerlModuleIndex &PerlModules() const { return *m_perlModules; }
    TRemoteFileService &RemoteFiles() const { return *m_remoteFiles; }
    // "Recovery/" in the user folder, claimed for this instance, and the thread that writes there.
    TRecoveryFolder &Recovery() const { return *m_recovery; }
    TJournalWriter &JournalWriter() const { return *m_journalWriter; }

private:
    struct TRegistrations;
    std::unique_ptr<TRegistrations> m_registrations;
    std::unique_ptr<TConfiguration> m_configuration;
    std::unique_ptr<TRecoveryFolder> m_recovery;
    std::unique_ptr<TJournalWriter> m_journalWriter;
    std::unique_ptr<ISecretStore> m_keyring;
    std::unique_ptr<TFtpAccountManager> m_accounts;
    std::unique_ptr<TProjectManager> m_projects;
    std::unique_ptr<THttpModule> m_httpModule;
    std::unique_ptr<TActiveProject> m_activeProject;
    std::unique_ptr<TPerlModuleIndex> m_perlModules;
    std::unique_ptr<TEditorModule> m_editorModule;
    std::unique_ptr<TRemoteFileService> m_remoteFiles;
};
