/*
 * Checks TProjectManager, which keeps project settings in a projects.dat file with one section per
 * project, headed by the project's GUID in brackets. Each test selects a project with
 * SelectProject and then reads or writes its fields. Reading the file through a second
 * TProjectManager shows what actually reached disk. Fields or whole sections that are missing read
 * back as defaults. init deletes the file before each test, so every test starts from an empty
 * store.
 */
#include "TestEnv.h"

#include "projects/tvProjectManager.h"
#include "ini/TIniFileEx.h"
#include "util/tvPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Allows TProjectServerKind to be a data column and the value checked by QTEST.
Q_DECLARE_METATYPE(TProjectServerKind)

namespace {

// Returns the whole file as UTF-8 text, or an empty string when it cannot be opened.
QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestProjectManager : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // One store file inside the temporary folder is shared by all tests and removed by init.
    QString FileName() const { return m_dir.filePath(QStringLiteral("projects.dat")); }

    // Replaces the store file with hand-written text, so tests can feed values and sections that
    // the Write methods are not used for.
    void WriteRaw(const QString &text)
    {
        QVERIFY(TestEnv::writeFile(FileName(), text.toUtf8()));
    }

private slots:
    void initTestCase()
    {
        // Runs once before any test. It keeps the real user configuration out of the tests and
        // requires the folder setup to succeed.
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }

    void init()
    {
        QFile::remove(FileName());
    }

    void projectWithOnlyANameReadsDefaults()
    {
        TProjectManager store(FileName());
        const QUuid guid = QUuid::createUuid();
        // Only the name is written. Every other field must then come back as its default in a
        // fresh instance that reads the file.
        store.SelectProject(guid);
        QVERIFY(store.WriteProjectName(QStringLiteral("Shop")));
        TProjectManager again(FileName());
        again.SelectProject(guid);
        QCOMPARE(again.ReadProjectName(), QStringLiteral("Shop"));
        QCOMPARE(again.ReadLocalURL(), QStringLiteral("http://127.0.0.1"));
        QCOMPARE(again.ReadRemotePath(), QStringLiteral("/public_html/"));
        QCOMPARE(again.ReadRemoteURL(), QStringLiteral("http://www."));
        QCOMPARE(again.ReadHttpServer(), pskInternal);
        QCOMPARE(again.ReadFTPAccount(), QUuid());
        QCOMPARE(again.ReadLocalPath(), ProjectFolder());
        // A project that has no section at all reads the same defaults.
        again.SelectProject(QUuid::createUuid());
        QCOMPARE(again.ReadProjectName(), QStringLiteral("New Project"));
        QCOMPARE(again.ReadRemotePath(), QStringLiteral("/public_html/"));
    }

    void roundTripOfEveryValue()
    {
        TProjectManager store(FileName());
        const QUuid guid = QUuid::createUuid();
        const QUuid account = QUuid::createUuid();
        QTemporaryDir root;
        store.SelectProject(guid);
        QVERIFY(store.WriteProjectName(QStringLiteral("Blog")));
        QVERIFY(store.WriteLocalPath(root.path()));
        QVERIFY(store.WriteLocalURL(QStringLiteral("http://127.0.0.1/blog")));
        QVERIFY(store.WriteHttpServer(pskNone));
        QVERIFY(store.WriteRemoteURL(QStringLiteral("http://www.example.com")));
        QVERIFY(store.WriteRemotePath(QStringLiteral("/htdocs/")));
        QVERIFY(store.WriteFTPAccount(account));
        // The raw text is read right after FlushProjects returns.
        QVERIFY(store.FlushProjects());

        const QString text = ReadText(FileName());
        // pskNone is stored as 2, and the account is stored as its GUID string.
        QVERIFY(text.contains(QStringLiteral("HttpServer=2")));
        QVERIFY(text.contains(QStringLiteral("FTPAccount=") + GUIDToString(account)));
        QVERIFY(text.contains(QLatin1Char('[') + GUIDToString(guid) + QLatin1Char(']')));

        // A new instance on the same file must read every value back unchanged.
        TProjectManager again(FileName());
        again.SelectProject(guid);
        QCOMPARE(again.ReadProjectName(), QStringLiteral("Blog"));
        QCOMPARE(again.ReadLocalPath(), root.path());
        QCOMPARE(again.ReadLocalURL(), QStringLiteral("http://127.0.0.1/blog"));
        QCOMPARE(again.ReadHttpServer(), pskNone);
        QCOMPARE(again.ReadRemoteURL(), QStringLiteral("http://www.example.com"));
        QCOMPARE(again.ReadRemotePath(), QStringLiteral("/htdocs/"));
        QCOMPARE(again.ReadFTPAccount(), account);
    }

    void localPathThatIsNoFolderReadsAsProjectFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("existing folder") << "existing" << true;
        QTest::newRow("deleted folder") << "deleted" << false;
        QTest::newRow("a file, not a folder") << "file" << false;
        QTest::newRow("empty") << "" << false;
    }

    // A stored path counts only while it names an existing folder. The write succeeds in every
    // row; the fallback to ProjectFolder() happens when reading.
    void localPathThatIsNoFolderReadsAsProjectFolder()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        QTemporaryDir base;
        QString path;
        if (!stored.isEmpty()) {
            path = base.filePath(stored);
            if (stored == QLatin1String("file")) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else {
                QVERIFY(QDir().mkpath(path));
                // The folder is created and then removed, so the path existed once but no longer
                // does.
                if (stored == QLatin1String("deleted"))
                    QVERIFY(QDir(path).removeRecursively());
            }
        }
        TProjectManager store(FileName());
        store.SelectProject(QUuid::createUuid());
        QVERIFY(store.WriteLocalPath(path));
        QCOMPARE(store.ReadLocalPath(), kept ? path : ProjectFolder());
    }

    void serverKindOutOfRangeReadsInternal_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<TProjectServerKind>("kind");
        // Only 0, 1 and 2 name a kind; any other number or text reads as pskInternal.
        QTest::newRow("0") << "0" << pskInternal;
        QTest::newRow("1") << "1" << pskExternal;
        QTest::newRow("2") << "2" << pskNone;
        QTest::newRow("3") << "3" << pskInternal;
        QTest::newRow("-1") << "-1" << pskInternal;
        QTest::newRow("text") << "abc" << pskInternal;
    }

    void serverKindOutOfRangeReadsInternal()
    {
        QFETCH(QString, value);
        const QUuid guid = QUuid::createUuid();
        WriteRaw(QLatin1Char('[') + GUIDToString(guid) + QStringLiteral("]\nHttpServer=") + value + QLatin1Char('\n'));
        TProjectManager store(FileName());
        store.SelectProject(guid);
        QTEST(store.ReadHttpServer(), "kind");
    }

    void listInFileOrderSkippingForeignSections()
    {
        // The sections appear in the order C, foreign, A. The foreign header is not a GUID, so it
        // must be skipped.
        WriteRaw(QStringLiteral("[{00000000-0000-4000-8000-00000000000C}]\nProjectName=Charlie\n"
                                "[Not a project]\nProjectName=skip me\n"
                                "[{00000000-0000-4000-8000-00000000000A}]\nLocalURL=http://127.0.0.1\n"));
        TProjectManager store(FileName());
        // B is written after loading and must be listed last. Listing keeps file order and puts
        // new sections at the end rather than sorting by GUID.
        store.SelectProject(QUuid(QStringLiteral("{00000000-0000-4000-8000-00000000000B}")));
        QVERIFY(store.WriteProjectName(QStringLiteral("Bravo")));
        QStringList names;
        for (const TProjectListEntry &e : store.ListProjects())
            names << e.Name + QLatin1Char(' ') + GUIDToString(e.Guid).right(3);
        // A's section has no ProjectName, so it is listed under the default name.
        QCOMPARE(names, QStringList({"Charlie 0C}", "New Project 0A}", "Bravo 0B}"}));
    }

    void selectingTheSameProjectTwiceChangesNothing()
    {
        TProjectManager store(FileName());
        const QUuid a = QUuid::createUuid();
        store.SelectProject(a);
        QVERIFY(store.WriteProjectName(QStringLiteral("A")));
        // Selecting the current project again keeps the name that was written to it.
        store.SelectProject(a);
        QCOMPARE(store.CurrentProject(), a);
        QCOMPARE(store.ReadProjectName(), QStringLiteral("A"));
        // Writing after selecting a new GUID creates its section; A is untouched.
        const QUuid b = QUuid::createUuid();
        store.SelectProject(b);
        QVERIFY(store.WriteRemotePath(QStringLiteral("/b/")));
        QCOMPARE(store.ListProjects().size(), 2);
        store.SelectProject(a);
        // A's remote path is still the default, because B's write went only to B's section.
        QCOMPARE(store.ReadRemotePath(), QStringLiteral("/public_html/"));
    }

    void deleteRemovesTheWholeSection()
    {
        TProjectManager store(FileName());
        const QUuid keep = QUuid::createUuid();
        const QUuid gone = QUuid::createUuid();
        store.SelectProject(gone);
        QVERIFY(store.WriteProjectName(QStringLiteral("gone")));
        QVERIFY(store.WriteRemotePath(QStringLiteral("/gone/")));
        store.SelectProject(keep);
        QVERIFY(store.WriteProjectName(QStringLiteral("keep")));
        // Deletes a project other than the selected one.
        QVERIFY(store.DeleteProject(gone));
        // The file is read straight after DeleteProject, with no flush in between, and must
        // already lack the GUID header and every key of that section.
        const QString text = ReadText(FileName());
        QVERIFY(!text.contains(GUIDToString(gone)));
        QVERIFY(!text.contains(QStringLiteral("/gone/")));
        QCOMPARE(store.ListProjects().size(), 1);
        QCOMPARE(store.ListProjects().first().Name, QStringLiteral("keep"));
    }

    void missingFileIsAnEmptyStore()
    {
        TProjectManager store(FileName());
        QVERIFY(store.ListProjects().isEmpty());
        // Constructing the store and listing its projects must not create the file.
        QVERIFY(!QFile::exists(FileName()));
    }
};

QTEST_GUILESS_MAIN(TestProjectManager)
#include "tst_tvProjectManager.moc"
