#pragma once

#include "base/TResult.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

class TIniFileEx;

enum TProjectServerKind {
    pskInternal = 0, // "-- Internal HTTP Server --"
    pskExternal = 1, // "-- 3rd Party HTTP Server --"
    pskNone = 2,     // "-- None --"
};

struct TProjectListEntry
{
    QUuid Guid;
    QString Name; // "New Project" when the project has none
};

// The project store: one section per project in "projects.dat", named by the project's GUID in
// registry form. Reads and writes go to the current project, so a caller selects the project
// it means first. A project exists once its first value is written.
class TProjectManager
{
public:
    explicit TProjectManager(const QString &fileName);
    ~TProjectManager();
    TProjectManager(const TProjectManager &) = delete;
    TProjectManager &operator=(const TProjectManager &) = delete;

    TIniFileEx &IniFile() const { return *m_ini; }

    void SelectProject(const QUuid &guid);
    QUuid CurrentProject() const { return m_current; }

    QUuid ReadFTPAccount() const;             // null GUID when missing
    TProjectServerKind ReadHttpServer() const; // pskInternal when missing or out of range
    QString ReadLocalPath() const;            // ProjectFolder() when missing or not an existing folder
    QString ReadLocalURL() const;             // "http://127.0.0.1"
    QString ReadProjectName() const;          // "New Project"
    QString ReadRemotePath() const;           // "/public_html/"
    QString ReadRemoteURL() const;            // "http://www."

    TResult<void> WriteFTPAccount(const QUuid &guid);
    TResult<void> WriteHttpServer(TProjectServerKind kind);
    TResult<void> WriteLocalPath(const QString &path);
    TResult<void> WriteLocalURL(const QString &url);
    TResult<void> WriteProjectName(const QString &name);
    TResult<void> WriteRemotePath(const QString &path);
    TResult<void> WriteRemoteURL(const QString &url);

    // Every project in file order (not sorted). Sections whose name is not a GUID are skipped.
    QList<TProjectListEntry> ListProjects() const;
    TResult<void> DeleteProject(const QUuid &guid); // erases the whole section
    // The failure of the last write, for a dialog that writes a project's values one by one and
    // checks once (see TIniFileEx::UpdateFile).
    TResult<void> FlushProjects();

private:
    std::unique_ptr<TIniFileEx> m_ini;
    QUuid m_current;
    QString m_section;
};

// The program's project store (UserFolder() + "projects.dat"), made and registered by its owner
// (TServices, or a test through TCurrentInstance); the program stops with a message without one.
TProjectManager &GetProjectManager();
