#pragma once

#include "base/TResult.h"
#include "projects/tvProjectManager.h"

#include <QString>
#include <QUuid>

class TConfiguration;
class THttpModule;

// The active project: which project the user works in, its local document root, and the internal
// server that follows it. The project explorer window presents this state; the run commands, the
// previews and the server read it from here.
class TActiveProject
{
public:
    // None is owned; server may be null (nothing is started or fed then). The settings are read
    // on every use, and their Project follows the active project.
    TActiveProject(TConfiguration &settings, TProjectManager &store, THttpModule *server);
    TActiveProject(const TActiveProject &) = delete;
    TActiveProject &operator=(const TActiveProject &) = delete;

    QUuid ProjectGuid() const { return m_projectGuid; }
    QString LocalPath() const { return m_localPath; }

    // Makes guid the active project. The internal-server kind takes the project's local path and
    // starts the server; the external kind takes the external server's document folder and stops
    // it; the kind without server stops it and keeps the local path. Fails when the internal
    // server could not be started (the project is the active one all the same).
    TResult<void> ShowProject(const QUuid &guid);
    // The user chose another local folder. Without a project a new internal-server project is
    // made for it; otherwise it is stored where the project's kind keeps its root.
    void SetLocalPath(const QString &path);

    TProjectServerKind ServerKind() const; // of the active project (pskInternal without one)
    // The local path with a trailing "/", or ProjectFolder() when it names no existing folder.
    QString GetDocumentRoot() const;
    // The FTP account of the active project (null GUID when none).
    QUuid GetProjectAccount() const;

    // A folder the internal server serves in place of the document root while one preview of a
    // file outside the root is shown (empty: none). Showing a project ends it. The server takes
    // it on the next UpdateServerSettings; its paths are checked against it like any root.
    void SetPreviewRoot(const QString &folder);
    QString PreviewRoot() const { return m_previewRoot; }
    // The root the internal server serves: the preview root while there is one, else the
    // document root. Ends with "/".
    QString ServedRoot() const;

    // Copies the document root, interpreter, index files and Perl masks into the server's
    // settings; run before the server is asked for something after the settings may have changed.
    void UpdateServerSettings();

private:
    void setProjectGuid(const QUuid &guid);

    TConfiguration &m_settings;
    TProjectManager &m_store;
    THttpModule *m_server;
    QUuid m_projectGuid;
    QString m_localPath;
    QString m_previewRoot;
};

// The program's active project, made and registered by its owner (TServices, or a test through
// TCurrentInstance<TActiveProject>); the program stops with a message when there is none.
TActiveProject &GetActiveProject();
bool ActiveProjectExists();
