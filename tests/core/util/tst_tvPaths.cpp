/*
 * Tests SetUpFolders, which takes an executable path, picks the data, template, project, help and
 * user folders, and reports the result as a TSetUpFoldersResult. DataFolder(), TemplateFolder()
 * and the other getters return what the last call set. Folders found beside the executable are
 * used in place. An executable in bin/ with share/ambrix/ next to bin counts as installed: data
 * and help are read from share, while template and project are copied once into the user's data
 * folder. Each test first calls TestEnv::isolateUserConfig, and some tests point XDG variables at
 * temporary folders.
 */
#include "TestEnv.h"
#include "util/tvPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestPaths : public QObject
{
    Q_OBJECT
private slots:
    void foldersBesideExecutable()
    {
        // The returned path is the config base that the user folder is expected under.
        const QString config = TestEnv::isolateUserConfig();
        QTemporaryDir install;
        // No project folder is created, yet ProjectFolder() is still expected beside the
        // executable.
        QDir(install.path()).mkpath(QStringLiteral("data"));
        QDir(install.path()).mkpath(QStringLiteral("template"));
        // The executable file is never created; only its folder matters.
        const QString exe = install.filePath(QStringLiteral("ambrix"));
        QCOMPARE(SetUpFolders(exe), TSetUpFoldersResult::Ok);
        // Every folder is returned with a trailing slash.
        QCOMPARE(DataFolder(), install.path() + QStringLiteral("/data/"));
        QCOMPARE(ProjectFolder(), install.path() + QStringLiteral("/project/"));
        QCOMPARE(TemplateFolder(), install.path() + QStringLiteral("/template/"));
        QCOMPARE(UserFolder(), config + QStringLiteral("/Tolvane/Ambrix/"));
        const QFileInfo user(UserFolder());
        QVERIFY(user.isDir());
        // The created user folder must have no group-read, other-read or other-write bit.
        QCOMPARE(user.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    }

    // An installed program: bin/ambrix with its folders in share/ambrix/. Its files belong to the
    // package manager, so what it writes goes to the user's data folder, seeded once.
    void installedLayoutWritesToUserData()
    {
        TestEnv::isolateUserConfig();
        QTemporaryDir prefix, userData;
        // Seeding goes into this temporary folder. The variable is unset at the end so that later
        // tests don't inherit it.
        qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());
        const QString shipped = prefix.filePath(QStringLiteral("share/ambrix/"));
        for (const char *folder : {"bin", "share/ambrix/data", "share/ambrix/help", "share/ambrix/project"})
            QVERIFY(QDir(prefix.path()).mkpath(QLatin1String(folder)));
        QVERIFY(TestEnv::writeFile(shipped + QStringLiteral("template/Perl Script.pl"), "#!/usr/bin/perl\n"));
        QVERIFY(TestEnv::writeFile(shipped + QStringLiteral("template/sub/Page.html"), "<html>\n"));
        QVERIFY(TestEnv::writeFile(shipped + QStringLiteral("project/README.txt"), "readme\n"));

        QCOMPARE(SetUpFolders(prefix.filePath(QStringLiteral("bin/ambrix"))), TSetUpFoldersResult::Ok);
        // Installed because the executable sits in bin/ and share/ambrix/ holds the folders.
        QVERIFY(Paths().Installed);
        QCOMPARE(DataFolder(), shipped + QStringLiteral("data/"));
        QCOMPARE(HelpFolder(), shipped + QStringLiteral("help/"));
        // The writable copies live in XDG_DATA_HOME plus "/Ambrix/".
        const QString own = userData.path() + QStringLiteral("/Ambrix/");
        QCOMPARE(TemplateFolder(), own + QStringLiteral("template/"));
        QCOMPARE(ProjectFolder(), own + QStringLiteral("project/"));
        QVERIFY(QFileInfo::exists(own + QStringLiteral("template/Perl Script.pl")));
        // Seeding copies subfolders too, as sub/Page.html shows.
        QVERIFY(QFileInfo::exists(own + QStringLiteral("template/sub/Page.html")));
        QVERIFY(QFileInfo::exists(own + QStringLiteral("project/README.txt")));

        // Seeded once: the user's change and deletion survive the next start.
        QVERIFY(TestEnv::writeFile(own + QStringLiteral("template/Perl Script.pl"), "mine\n"));
        QVERIFY(QFile::remove(own + QStringLiteral("template/sub/Page.html")));
        // A second call on the same layout must neither overwrite the changed file nor restore the
        // deleted one.
        QCOMPARE(SetUpFolders(prefix.filePath(QStringLiteral("bin/ambrix"))), TSetUpFoldersResult::Ok);
        QFile mine(own + QStringLiteral("template/Perl Script.pl"));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine\n"));
        QVERIFY(!QFileInfo::exists(own + QStringLiteral("template/sub/Page.html")));
        qunsetenv("XDG_DATA_HOME");
    }

    // Beside the executable (the build folder) the shipped folders are found before an installed
    // layout and, being writable, are written in place.
    void besideExecutableWinsOverShare()
    {
        TestEnv::isolateUserConfig();
        QTemporaryDir prefix, userData;
        qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());
        // Both layouts are present, so the choice between them is what this test checks.
        for (const char *folder : {"bin/data", "bin/template", "share/ambrix/data", "share/ambrix/template"})
            QVERIFY(QDir(prefix.path()).mkpath(QLatin1String(folder)));
        QCOMPARE(SetUpFolders(prefix.filePath(QStringLiteral("bin/ambrix"))), TSetUpFoldersResult::Ok);
        QVERIFY(!Paths().Installed);
        QCOMPARE(DataFolder(), prefix.filePath(QStringLiteral("bin/data/")));
        QCOMPARE(TemplateFolder(), prefix.filePath(QStringLiteral("bin/template/")));
        // When the program is not installed, nothing is created under the user's data folder.
        QVERIFY(!QFileInfo::exists(userData.path() + QStringLiteral("/Ambrix")));
        qunsetenv("XDG_DATA_HOME");
    }

    void corruptedInstallationWithoutData()
    {
        TestEnv::isolateUserConfig();
        QTemporaryDir install;
        QDir(install.path()).mkpath(QStringLiteral("template"));
        // A template folder without a data folder is reported as a corrupted installation.
        QCOMPARE(SetUpFolders(install.filePath(QStringLiteral("ambrix"))), TSetUpFoldersResult::InstallationCorrupted);
    }

    void userFolderThatCannotBeCreated()
    {
        QTemporaryDir tmp;
        QFile blocker(tmp.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file where a folder must go: creating the chain fails.
        qputenv("XDG_CONFIG_HOME", blocker.fileName().toLocal8Bit());
        // The built executable is used so that the folder lookup itself can succeed.
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::UserFolderFailed);
        // Called again so that later tests don't run with XDG_CONFIG_HOME pointing at the blocking
        // file.
        TestEnv::isolateUserConfig();
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_tvPaths.moc"
