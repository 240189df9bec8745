#include "TServices.h"

#include "Editing/tvEditorModule.h"
#include "ftp/TFtpAccountManager.h"
#include "ftp/TRemoteFileService.h"
#include "http/tvHttpModule.h"
#include "perl/tvPerlModules.h"
#include "projects/tvProjectManager.h"
#include "recovery/TJournalWriter.h"
#include "recovery/TRecoveryFolder.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "TKeyringSecretStore.h"
#include "util/TCurrentInstance.h"
#include "util/tvPaths.h"

#include <optional>

// What the windows that are not handed the services reach through the Get...() functions.
struct TServices::TRegistrations
{
    std::optional<TCurrentInstance<TConfiguration>> Configuration;
    std::optional<TCurrentInstance<TFtpAccountManager>> Accounts;
    std::optional<TCurrentInstance<TProjectManager>> Projects;
    std::optional<TCurrentInstance<TActiveProject>> ActiveProject;
    std::optional<TCurrentInstance<TEditorModule>> EditorModule;
};

TServices::TServices()
    : m_registrations(std::make_unique<TRegistrations>())
{
    Q_ASSERT_X(!ConfigurationExists(), "TServices", "one services object at a time");
    m_configuration = std::make_unique<TConfiguration>();
    m_registrations->Configuration.emplace(*m_configuration);
    // Without a lock of its own (a folder that cannot be written) the instance writes no journal.
    m_recovery = std::make_unique<TRecoveryFolder>(UserFolder() + QStringLiteral("Recovery/"));
    (void)m_recovery->Claim();
    m_journalWriter = std::make_unique<TJournalWriter>();
    // One look at the session bus, before any window: is there a Secret Service keyring?
    if (TKeyringSecretStore::SessionHasKeyring())
        m_keyring = std::make_unique<TKeyringSecretStore>();
    m_accounts = std::make_unique<TFtpAccountManager>(UserFolder() + QStringLiteral("accounts.dat"), m_keyring.get());
    m_registrations->Accounts.emplace(*m_accounts);
    m_projects = std::make_unique<TProjectManager>(UserFolder() + QStringLiteral("projects.dat"));
    m_registrations->Projects.emplace(*m_projects);

    // The server's port and CGI time-out live in the server while it is attached.
    m_httpModule = std::make_unique<THttpModule>();
    m_configuration->SetHttpServerControl(m_httpModule.get());

    m_activeProject = std::make_unique<TActiveProject>(*m_configuration, *m_projects, m_httpModule.get());
    m_registrations->ActiveProject.emplace(*m_activeProject);

    m_perlModules = std::make_unique<TPerlModuleIndex>();

    // The Perl masks are the Perl highlighter's and a setting: each side follows the other.
    m_editorModule = std::make_unique<TEditorModule>(*m_configuration);
    m_editorModule->SetPerlModuleIndex(m_perlModules.get());
    m_registrations->EditorModule.emplace(*m_editorModule);
    TEditorModule *editor = m_editorModule.get();
    TConfiguration *settings = m_configuration.get();
    settings->SetPerlFileMasks(editor->PerlMasks());
    QObject::connect(editor, &TEditorModule::FileFiltersChanged, settings,
                     [editor, settings] { settings->SetPerlFileMasks(editor->PerlMasks()); });
    QObject::connect(settings, &TConfiguration::perlFileMasksChanged, editor, &TEditorModule::SetPerlMasks);

    m_remoteFiles = std::make_unique<TRemoteFileService>(*m_accounts);
    m_remoteFiles->SetProxyProvider([settings] { return ProxySettingsFrom(*settings); });
}

TServices::~TServices()
{
    // In reverse order of creation; the settings go last and are written back then.
    m_remoteFiles.reset();
    m_registrations->EditorModule.reset();
    m_editorModule.reset();
    m_perlModules.reset();
    m_registrations->ActiveProject.reset();
    m_activeProject.reset();
    m_configuration->SetHttpServerControl(nullptr); // keeps the server's values for the save
    m_httpModule.reset();
    m_registrations->Projects.reset();
    m_projects.reset();
    m_registrations->Accounts.reset();
    m_accounts.reset();
    m_keyring.reset();
    m_journalWriter.reset(); // waits for the journal writes still running
    m_recovery.reset();
    m_registrations->Configuration.reset();
    m_configuration.reset();
}
