#pragma once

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

    bool WriteFTPAccount(const QUuid &guid);
    bool WriteHttpServer(TProjectServerKind kind);
    bool WriteLocalPath(const QString &path);
    bool WriteLocalURL(const QString &url);
    bool WriteProjectName(const QString &name);
    bool WriteRemotePath(const QString &path);
    bool WriteRemoteURL(const QString &url);

    // Every project in file order (not sorted). Sections whose name is not a GUID are skipped.
    QList<TProjectListEntry> ListProjects() const;
    bool DeleteProject(const QUuid &guid); // erases the whole section and flushes
    bool FlushProjects();

private:
    std::unique_ptr<TIniFileEx> m_ini;
    QUuid m_current;
    QString m_section;
};

// The program's project store (UserFolder() + "projects.dat"), made and registered by its owner
// (TServices, or a test through TCurrentInstance); the program stops with a message without one.
TProjectManager &GetProjectManager();
