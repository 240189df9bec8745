/*
 * Keeps the active project's GUID, its local path and a preview root, and feeds the internal HTTP
 * server from them. Every store read or write here is preceded by SelectProject for the project
 * concerned, and ShowProject and SetLocalPath end by copying the root and run settings into the
 * server through UpdateServerSettings. Every change of the GUID also goes into the settings'
 * Project.
 */
#include "run/tvActiveProject.h"

#include "http/TidCGIRunner2.h"
#include "http/tvHttpModule.h"
#include "run/tvSyntaxCheck.h"
#include "settings/tvConfiguration.h"
#include "util/TCurrentInstance.h"
#include "util/tvPaths.h"

#include <QDir>
#include <QFileInfo>


TActiveProject::TActiveProject(TConfiguration &settings, TProjectManager &store, THttpModule *server)
    : m_settings(settings)
    , m_store(store)
    , m_server(server)
{
}

void TActiveProject::setProjectGuid(const QUuid &guid)
{
    m_projectGuid = guid;
    m_settings.Project = guid; // the project saved at exit is the one active then
}

TResult<void> TActiveProject::ShowProject(const QUuid &guid)
{
    setProjectGuid(guid);
    // The preview root is cleared first so that the server is given the new project's document
    // root, not the previous preview's folder.
    m_previewRoot.clear();
    m_store.SelectProject(guid);
    TResult<void> shown;
    // ShowProject can report a failure only from the internal kind's restart; the other kinds pass
    // false and return an empty result.
    switch (m_store.ReadHttpServer()) {
    case pskInternal:
        m_localPath = m_store.ReadLocalPath();
        UpdateServerSettings();
        if (m_server)
            shown = m_server->RestartServer(true);
        break;
    case pskExternal:
        m_localPath = m_settings.DocumentPath;
        UpdateServerSettings();
        if (m_server)
            m_server->RestartServer(false);
        break;
    // The local path keeps its previous value.
    case pskNone:
        UpdateServerSettings();
        if (m_server)
            m_server->RestartServer(false);
        break;
    }
    return shown;
}

void TActiveProject::SetLocalPath(const QString &path)
{
    m_localPath = path;
    // Without a project, a new GUID is made and stored as an internal-server project rooted at
    // path.
    if (m_projectGuid.isNull()) {
        setProjectGuid(QUuid::createUuid());
        m_store.SelectProject(m_projectGuid);
        m_store.WriteLocalPath(path);
        m_store.WriteHttpServer(pskInternal);
    } else {
        m_store.SelectProject(m_projectGuid);
        switch (m_store.ReadHttpServer()) {
        case pskInternal:
            m_store.WriteLocalPath(path);
            break;
        case pskExternal:
            // The external kind keeps its root in the shared settings, not in the project.
            m_settings.DocumentPath = path;
            break;
        case pskNone:
            break;
        }
    }
    UpdateServerSettings();
}

TProjectServerKind TActiveProject::ServerKind() const
{
    // No project counts as the internal kind, the kind SetLocalPath creates when there is none.
    if (m_projectGuid.isNull())
        return pskInternal;
    m_store.SelectProject(m_projectGuid);
    return m_store.ReadHttpServer();
}

QString TActiveProject::GetDocumentRoot() const
{
    // A path that is empty or no longer names a folder falls back to ProjectFolder().
    if (m_localPath.isEmpty() || !QFileInfo(m_localPath).isDir())
        return ProjectFolder();
    // Made absolute and cleaned with one trailing "/", e.g. "/srv/a/../site" becomes "/srv/site/".
    QString root = QDir::cleanPath(QFileInfo(m_localPath).absoluteFilePath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

void TActiveProject::SetPreviewRoot(const QString &folder)
{
    if (folder.isEmpty()) {
        m_previewRoot.clear();
        return;
    }
    m_previewRoot = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!m_previewRoot.endsWith(QLatin1Char('/')))
        m_previewRoot += QLatin1Char('/');
}

QString TActiveProject::ServedRoot() const { return m_previewRoot.isEmpty() ? GetDocumentRoot() : m_previewRoot; }

QUuid TActiveProject::GetProjectAccount() const
{
    m_store.SelectProject(m_projectGuid);
    return m_store.ReadFTPAccount();
}

void TActiveProject::UpdateServerSettings()
{
    if (!m_server)
        return;
    const TConfiguration &configuration = m_settings;
    THttpSettings &settings = m_server->Settings();
    settings.SetDocumentRoot(ServedRoot());
    settings.SetInterpreterPath(TSyntaxCheck::ResolveInterpreter(configuration.Cgi));
    // When no index files are configured, the default comma-separated list is used.
    settings.SetIndexFiles(configuration.IndexFiles.isEmpty()
                               ? QString::fromLatin1(cDefaultIndexFiles).split(QLatin1Char(','))
                               : configuration.IndexFiles);
    settings.SetPerlMasks(configuration.PerlFileMasks());
    m_server->CGIRunner().SetPassedEnvironment(configuration.CgiPassedEnvironment);
}

TActiveProject &GetActiveProject()
{
    TActiveProject *project = TCurrentInstance<TActiveProject>::Current();
    // qFatal ends the program, so a caller never receives a reference to nothing.
    if (!project)
        qFatal("GetActiveProject: no active project; the application's services make it");
    return *project;
}

bool ActiveProjectExists() { return TCurrentInstance<TActiveProject>::Current() != nullptr; }
