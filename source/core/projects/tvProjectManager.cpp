/*
 * Reads and writes one project's settings in an INI file whose sections are named by project
 * GUIDs. SelectProject sets the section that every Read and Write method uses, so it must come
 * first; reads give a fixed default when a key is missing, and writes return the INI file's
 * result. ListProjects and DeleteProject work across sections whatever the selection, and
 * FlushProjects hands on UpdateFile's result.
 */
#include "projects/tvProjectManager.h"

#include "ini/TIniFileEx.h"
#include "util/tvPaths.h"
#include "util/TCurrentInstance.h"

#include <QFileInfo>

namespace {

const QString cFTPAccount = QStringLiteral("FTPAccount");
const QString cHttpServerKey = QStringLiteral("HttpServer");
const QString cLocalPath = QStringLiteral("LocalPath");
const QString cLocalURL = QStringLiteral("LocalURL");
const QString cProjectName = QStringLiteral("ProjectName");
const QString cRemotePath = QStringLiteral("RemotePath");
const QString cRemoteURL = QStringLiteral("RemoteURL");

} // namespace

TProjectManager::TProjectManager(const QString &fileName)
    : m_ini(std::make_unique<TIniFileEx>(fileName)), m_section(GUIDToString(QUuid()))
{
}

TProjectManager::~TProjectManager() = default;

void TProjectManager::SelectProject(const QUuid &guid)
{
    // Selecting the current project again changes nothing; since m_current starts null, selecting
    // the null GUID first is a no-op too.
    if (guid == m_current)
        return;
    m_current = guid;
    m_section = GUIDToString(guid);
}

QUuid TProjectManager::ReadFTPAccount() const
{
    return m_ini->ReadGUID(m_section, cFTPAccount, QUuid());
}

TProjectServerKind TProjectManager::ReadHttpServer() const
{
    const int kind = m_ini->ReadInteger(m_section, cHttpServerKey, pskInternal);
    // A stored value outside 0..2, such as 7 or -1, reads as pskInternal.
    return kind >= pskInternal && kind <= pskNone ? TProjectServerKind(kind) : pskInternal;
}

QString TProjectManager::ReadLocalPath() const
{
    const QString path = m_ini->ReadString(m_section, cLocalPath, ProjectFolder());
    // A stored path that is not an existing folder falls back to ProjectFolder(), as a missing key
    // does.
    return QFileInfo(path).isDir() ? path : ProjectFolder();
}

QString TProjectManager::ReadLocalURL() const
{
    return m_ini->ReadString(m_section, cLocalURL, QStringLiteral("http://127.0.0.1"));
}

QString TProjectManager::ReadProjectName() const
{
    return m_ini->ReadString(m_section, cProjectName, QStringLiteral("New Project"));
}

QString TProjectManager::ReadRemotePath() const
{
    return m_ini->ReadString(m_section, cRemotePath, QStringLiteral("/public_html/"));
}

QString TProjectManager::ReadRemoteURL() const
{
    return m_ini->ReadString(m_section, cRemoteURL, QStringLiteral("http://www."));
}

TResult<void> TProjectManager::WriteFTPAccount(const QUuid &guid)
{
    return m_ini->WriteGUID(m_section, cFTPAccount, guid);
}

TResult<void> TProjectManager::WriteHttpServer(TProjectServerKind kind)
{
    return m_ini->WriteInteger(m_section, cHttpServerKey, int(kind));
}

TResult<void> TProjectManager::WriteLocalPath(const QString &path)
{
    return m_ini->WriteString(m_section, cLocalPath, path);
}

TResult<void> TProjectManager::WriteLocalURL(const QString &url)
{
    return m_ini->WriteString(m_section, cLocalURL, url);
}

TResult<void> TProjectManager::WriteProjectName(const QString &name)
{
    return m_ini->WriteString(m_section, cProjectName, name);
}

TResult<void> TProjectManager::WriteRemotePath(const QString &path)
{
    return m_ini->WriteString(m_section, cRemotePath, path);
}

TResult<void> TProjectManager::WriteRemoteURL(const QString &url)
{
    return m_ini->WriteString(m_section, cRemoteURL, url);
}

QList<TProjectListEntry> TProjectManager::ListProjects() const
{
    QList<TProjectListEntry> result;
    for (const QString &section : m_ini->ReadSections()) {
        const std::optional<QUuid> guid = StringToGUID(section);
        if (!guid)
            continue;
        // The name falls back as in ReadProjectName, so a project without one lists as "New
        // Project".
        result.append({*guid, m_ini->ReadString(section, cProjectName, QStringLiteral("New Project"))});
    }
    return result;
}

TResult<void> TProjectManager::DeleteProject(const QUuid &guid)
{
    // Works on any project, not only the selected one, and leaves the selection as it is.
    return m_ini->EraseSection(GUIDToString(guid));
}

TResult<void> TProjectManager::FlushProjects()
{
    return m_ini->UpdateFile();
}

TProjectManager &GetProjectManager()
{
    TProjectManager *store = TCurrentInstance<TProjectManager>::Current();
    // There is no fallback store: without a registered instance the program stops here.
    if (!store)
        qFatal("GetProjectManager: no project store; the application's services make it");
    return *store;
}
