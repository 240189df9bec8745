#include "run/tvActiveProject.h"

#include "HttpTestClient.h"
#include "TestEnv.h"
#include "http/tvHttpModule.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// The active project against a real store file and a real HTTP module on 127.0.0.1.
class tst_tvActiveProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void internalProjectStartsServerOnItsRoot();
    void externalProjectStopsServerAndUsesDocumentPath();
    void projectWithoutServerKeepsLocalPath();
    void localPathWithoutProjectMakesOne();
    void documentRootFallsBackToProjectFolder();
    void settingsFollowTheActiveProject();
    void previewRootIsServedUntilAProjectIsShown();
    void cleanupTestCase() { m_settings.reset(); }

private:
    QUuid makeProject(TProjectServerKind kind, const QString &localPath, const QUuid &account = QUuid());
    void write(const QString &path, const QByteArray &bytes);

    QTemporaryDir m_dir;
    std::unique_ptr<TConfiguration> m_settings;
    std::unique_ptr<TProjectManager> m_store;
    std::unique_ptr<THttpModule> m_server;
};

void tst_tvActiveProject::initTestCase()
{
    // Isolation must come before the TConfiguration below is made, so the settings it loads and
    // writes back stay out of the real user's configuration.
    TestEnv::isolateUserConfig();
    QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    QVERIFY(m_dir.isValid());
    m_store = std::make_unique<TProjectManager>(m_dir.filePath(QStringLiteral("projects.dat")));
    m_server = std::make_unique<THttpModule>();
    // bounded(20000) gives 0 to 19999, so the port lies between 20000 and 39999.
    m_server->SetDefaultPort(int(20000 + QRandomGenerator::global()->bounded(20000)));
    m_settings = std::make_unique<TConfiguration>();
    // Tests that run CGI scripts need this interpreter path; settingsFollowTheActiveProject
    // carries it over when it rebuilds the settings.
    m_settings->Cgi = TestEnv::findProgram(QStringLiteral("perl"));
}

// QVERIFY returns from the function it sits in and so needs a void function; this wrapper lets
// test bodies check a write in one line.
void tst_tvActiveProject::write(const QString &path, const QByteArray &bytes)
{
    QVERIFY(TestEnv::writeFile(path, bytes));
}

// Selecting a fresh guid and then writing each field creates the record. The store stays selected
// on it afterwards, which matters for any caller that reads the store next.
QUuid tst_tvActiveProject::makeProject(TProjectServerKind kind, const QString &localPath, const QUuid &account)
{
    const QUuid guid = QUuid::createUuid();
    m_store->SelectProject(guid);
    m_store->WriteProjectName(QStringLiteral("p"));
    m_store->WriteHttpServer(kind);
    m_store->WriteLocalPath(localPath);
    m_store->WriteFTPAccount(account);
    return guid;
}

void tst_tvActiveProject::internalProjectStartsServerOnItsRoot()
{
    const QString root = m_dir.filePath(QStringLiteral("site"));
    // The script prints the query string and AMBRIX_PROBE, so the body shows both that the request
    // reached perl and that the environment was passed through.
    write(root + QStringLiteral("/cgi/hello.pl"),
          "print \"Content-Type: text/plain\\n\\nhello from $ENV{QUERY_STRING} $ENV{AMBRIX_PROBE}\";\n");
    const QUuid account = QUuid::createUuid();
    const QUuid guid = makeProject(pskInternal, root, account);
    // The scripts get the names of the program's environment that the settings list.
    qputenv("AMBRIX_PROBE", "passed");
    m_settings->CgiPassedEnvironment = {QStringLiteral("AMBRIX_PROBE")};

    TActiveProject project(*m_settings, *m_store, m_server.get());
    const TResult<void> shown = project.ShowProject(guid);
    QVERIFY2(shown.ok(), qPrintable(shown.error()));
    QCOMPARE(project.ProjectGuid(), guid);
    // The document root is the absolute path of the project's local path and ends with a slash.
    QCOMPARE(project.GetDocumentRoot(), QDir(root).absolutePath() + QLatin1Char('/'));
    QCOMPARE(project.GetProjectAccount(), account);
    QVERIFY(m_server->IsRunning());
    QCOMPARE(m_server->Settings().DocumentRoot(), project.GetDocumentRoot());
    // The interpreter comes from m_settings->Cgi, which initTestCase filled with the perl it
    // found.
    QCOMPARE(QFileInfo(m_server->Settings().InterpreterPath()).fileName(), QStringLiteral("perl"));

    // Another caller moved the store to another project: the account still comes from ours.
    m_store->SelectProject(QUuid::createUuid());
    QCOMPARE(project.GetProjectAccount(), account);

    const auto reply = HttpTestClient::Request(quint16(m_server->DefaultPort()), "GET", "/cgi/hello.pl?a=1");
    QVERIFY(reply.ok);
    QCOMPARE(reply.status, 200);
    // In "hello from a=1 passed", a=1 comes from the query string and "passed" from AMBRIX_PROBE,
    // which reaches the script only because the settings name it.
    QCOMPARE(reply.body, QByteArray("hello from a=1 passed"));
}

void tst_tvActiveProject::externalProjectStopsServerAndUsesDocumentPath()
{
    const QString internalRoot = m_dir.filePath(QStringLiteral("internal"));
    const QString externalRoot = m_dir.filePath(QStringLiteral("external"));
    QVERIFY(QDir().mkpath(internalRoot));
    QVERIFY(QDir().mkpath(externalRoot));
    // For an external project, the local path comes from this setting, not from the project
    // record.
    m_settings->DocumentPath = externalRoot;
    TActiveProject project(*m_settings, *m_store, m_server.get());
    QVERIFY(project.ShowProject(makeProject(pskInternal, internalRoot)));
    QVERIFY(m_server->IsRunning());

    // The record holds internalRoot, so LocalPath returning externalRoot below shows that the
    // setting decides for external projects.
    const QUuid external = makeProject(pskExternal, internalRoot);
    QVERIFY(project.ShowProject(external));
    QVERIFY(!m_server->IsRunning());
    QCOMPARE(project.LocalPath(), externalRoot);
    QCOMPARE(project.ServerKind(), pskExternal);

    // Choosing another folder changes the setting, not the project.
    const QString other = m_dir.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    project.SetLocalPath(other);
    QCOMPARE(m_settings->DocumentPath, other);
    m_store->SelectProject(external);
    // The record still holds internalRoot; comparing absolute paths ignores any difference in how
    // the store writes the path.
    QCOMPARE(QDir(m_store->ReadLocalPath()).absolutePath(), QDir(internalRoot).absolutePath());
}

void tst_tvActiveProject::projectWithoutServerKeepsLocalPath()
{
    const QString first = m_dir.filePath(QStringLiteral("first"));
    QVERIFY(QDir().mkpath(first));
    TActiveProject project(*m_settings, *m_store, m_server.get());
    QVERIFY(project.ShowProject(makeProject(pskInternal, first)));
    QVERIFY(m_server->IsRunning());
    // The elsewhere folder is never created. Showing a project without a server stops the server
    // and leaves the previous local path in place.
    QVERIFY(project.ShowProject(makeProject(pskNone, m_dir.filePath(QStringLiteral("elsewhere")))));
    QVERIFY(!m_server->IsRunning());
    QCOMPARE(QDir(project.LocalPath()).absolutePath(), QDir(first).absolutePath());
}

void tst_tvActiveProject::localPathWithoutProjectMakesOne()
{
    const QString folder = m_dir.filePath(QStringLiteral("fresh"));
    QVERIFY(QDir().mkpath(folder));
    // A null server is accepted, and nothing in this test needs HTTP.
    TActiveProject project(*m_settings, *m_store, nullptr);
    QVERIFY(project.ProjectGuid().isNull());
    // With no project shown, setting a local path creates a project for it with the internal
    // server kind; the store is read back and listed below.
    project.SetLocalPath(folder);
    QVERIFY(!project.ProjectGuid().isNull());
    m_store->SelectProject(project.ProjectGuid());
    QCOMPARE(m_store->ReadHttpServer(), pskInternal);
    QCOMPARE(QDir(m_store->ReadLocalPath()).absolutePath(), QDir(folder).absolutePath());
    bool listed = false;
    // Checks that the new guid is among the listed projects, not only reachable by selecting it.
    for (const TProjectListEntry &entry : m_store->ListProjects())
        listed = listed || entry.Guid == project.ProjectGuid();
    QVERIFY(listed);
}

void tst_tvActiveProject::documentRootFallsBackToProjectFolder()
{
    TActiveProject project(*m_settings, *m_store, nullptr);
    // With no project shown, and again once the chosen folder has been deleted, the document root
    // is ProjectFolder(), with a trailing slash.
    QCOMPARE(project.GetDocumentRoot(), ProjectFolder());
    const QString gone = m_dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    project.SetLocalPath(gone);
    // Deleting the folder after SetLocalPath shows that the fallback is decided when the root is
    // read, not when the path is set.
    QVERIFY(QDir(gone).removeRecursively());
    QCOMPARE(project.GetDocumentRoot(), ProjectFolder());
    QVERIFY(project.GetDocumentRoot().endsWith(QLatin1Char('/')));
}

void tst_tvActiveProject::settingsFollowTheActiveProject()
{
    TActiveProject project(*m_settings, *m_store, nullptr);
    const QString folder = m_dir.filePath(QStringLiteral("followed"));
    QVERIFY(QDir().mkpath(folder));
    project.SetLocalPath(folder); // makes a project for the folder
    const QUuid expected = project.ProjectGuid();
    QVERIFY(!expected.isNull());
    QCOMPARE(m_settings->Project, expected);
    // The project saved at exit is the active one.
    const QString perl = m_settings->Cgi;
    // Destroying the settings writes them back and a new TConfiguration reads them in, so Project
    // must survive the round trip.
    m_settings.reset(); // written back
    m_settings = std::make_unique<TConfiguration>();
    QCOMPARE(m_settings->Project, expected);
    // Cgi is restored because the preview test later runs a perl script.
    m_settings->Cgi = perl;
}

void tst_tvActiveProject::previewRootIsServedUntilAProjectIsShown()
{
    const QString root = m_dir.filePath(QStringLiteral("preview-site"));
    const QString outside = m_dir.filePath(QStringLiteral("preview-outside"));
    write(root + QStringLiteral("/in.txt"), "in the project");
    write(outside + QStringLiteral("/page.pl"), "print \"Content-Type: text/plain\\n\\n$ENV{DOCUMENT_ROOT}\";\n");
    const QUuid guid = makeProject(pskInternal, root);
    TActiveProject project(*m_settings, *m_store, m_server.get());
    QVERIFY(project.ShowProject(guid));
    const quint16 port = quint16(m_server->DefaultPort());
    const auto status = [port](const QByteArray &target) {
        return HttpTestClient::Request(port, "GET", target).status;
    };
    QCOMPARE(status("/in.txt"), 200);
    // page.pl lies outside the project's root and is refused.
    QCOMPARE(status("/page.pl"), 403);

    project.SetPreviewRoot(outside);
    // The test makes both calls, setting the preview root and then calling UpdateServerSettings,
    // before it sends requests to the server.
    project.UpdateServerSettings();
    const QString served = QDir(outside).absolutePath() + QLatin1Char('/');
    QCOMPARE(project.ServedRoot(), served);
    // Run copies of unsaved documents still go to the project's root.
    QCOMPARE(project.GetDocumentRoot(), QDir(root).absolutePath() + QLatin1Char('/'));
    const auto reply = HttpTestClient::Request(port, "GET", "/page.pl");
    QCOMPARE(reply.status, 200);
    // The DOCUMENT_ROOT seen by the script equals the served preview root, trailing slash
    // included.
    QCOMPARE(reply.body, served.toUtf8());
    // The folder is a root like any other: nothing above it is reached.
    QCOMPARE(status("/../preview-site/in.txt"), 403);
    // The percent-encoded form of .. is refused just like the plain one.
    QCOMPARE(status("/%2e%2e/preview-site/in.txt"), 403);
    // in.txt exists only in the project's root, which is no longer served.
    QCOMPARE(status("/in.txt"), 403);

    // Showing a project (again) ends the preview root.
    QVERIFY(project.ShowProject(guid));
    // ShowProject clears the preview root and returns the server to the project's root, which the
    // two requests below confirm.
    QVERIFY(project.PreviewRoot().isEmpty());
    QCOMPARE(status("/in.txt"), 200);
    QCOMPARE(status("/page.pl"), 403);
}

QTEST_GUILESS_MAIN(tst_tvActiveProject)
#include "tst_tvActiveProject.moc"
