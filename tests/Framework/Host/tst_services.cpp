#include "TestEnv.h"
#include "Editing/tvEditorModule.h"
#include "Host/TServices.h"
#include "ftp/TFtpAccountManager.h"
#include "http/tvHttpModule.h"
#include "ini/TIniFileEx.h"
#include "projects/tvProjectManager.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The program's services made by one owner: what they are, how they are tied together, and that
// nothing of them is left once the owner is gone.
class TestServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }

    void ownerMakesAndEndsEveryService()
    {
        QVERIFY(!ConfigurationExists());
        QVERIFY(!EditorModuleExists());
        QVERIFY(!ActiveProjectExists());
        {
            TServices services;
            // The windows that are not handed the services find the same objects.
            QCOMPARE(&GetConfiguration(), &services.Configuration());
            QCOMPARE(&GetFtpAccountManager(), &services.Accounts());
            QCOMPARE(&GetProjectManager(), &services.Projects());
            QCOMPARE(&GetActiveProject(), &services.ActiveProject());
            QCOMPARE(&GetEditorModule(), &services.EditorModule());
            // The stores live in the user folder.
            QCOMPARE(services.Accounts().IniFile().FileName(), UserFolder() + QStringLiteral("accounts.dat"));
            QCOMPARE(services.Projects().IniFile().FileName(), UserFolder() + QStringLiteral("projects.dat"));
        }
        QVERIFY(!ConfigurationExists());
        QVERIFY(!EditorModuleExists());
        QVERIFY(!ActiveProjectExists());
    }

    // The settings reach the server's port and CGI time-out, the Perl highlighter's masks and the
    // active project; what is saved at the end is what was in force then.
    void settingsFollowTheServicesAndAreSavedLast()
    {
        const int port = 20000 + QRandomGenerator::global()->bounded(20000);
        const QString folder = QDir::temp().filePath(QStringLiteral("ambrix-services-%1").arg(port));
        QVERIFY(QDir().mkpath(folder));
        QUuid project;
        {
            TServices services;
            TConfiguration &settings = services.Configuration();
            settings.SetPort(port);
            QCOMPARE(services.HttpModule().DefaultPort(), port);
            settings.SetCgiTimeOut(4000);
            QCOMPARE(services.HttpModule().CgiTimeOutMs(), 4000);

            // Masks set in the settings reach the highlighter, and the highlighter's reach the settings.
            settings.SetPerlFileMasks(QStringLiteral("*.pl;*.t"));
            QCOMPARE(services.EditorModule().PerlMasks(), QStringLiteral("*.pl;*.t"));
            services.EditorModule().SetPerlMasks(QStringLiteral("*.pl;*.pm;*.plx"));
            QCOMPARE(settings.PerlFileMasks(), QStringLiteral("*.pl;*.pm;*.plx"));
            QVERIFY(services.EditorModule().FileFilter().contains(QStringLiteral("*.plx")));

            services.ActiveProject().SetLocalPath(folder); // makes a project for the folder
            project = services.ActiveProject().ProjectGuid();
            QVERIFY(!project.isNull());
        }
        TIniFileEx stored(UserFolder() + QStringLiteral("settings.dat"));
        QCOMPARE(stored.ReadGUID(QStringLiteral("cApplication"), QStringLiteral("cProject"), QUuid()), project);
        QCOMPARE(stored.ReadInteger(QStringLiteral("cHttpServer"), QStringLiteral("cPort"), 0), port);
        QCOMPARE(stored.ReadInteger(QStringLiteral("cHttpServer"), QStringLiteral("cTimeOut"), 0), 4);
        {
            TServices again;
            QCOMPARE(again.Configuration().Project, project);
            QCOMPARE(again.HttpModule().DefaultPort(), port);
        }
        QVERIFY(QDir(folder).removeRecursively());
    }

    // Temporary run files live until the services end, not longer.
    void temporaryFilesGoWithTheServices()
    {
        QTemporaryDir dir;
        const QString run = dir.filePath(QStringLiteral("run.pl"));
        QVERIFY(TestEnv::writeFile(run, "print 1;\n"));
        {
            TServices services;
            services.Configuration().AddTemporaryFile(run);
            services.Configuration().Save();
            QVERIFY(QFile::exists(run));
        }
        QVERIFY(!QFile::exists(run));
    }
};

QTEST_MAIN(TestServices)
#include "tst_services.moc"
