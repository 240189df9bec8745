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
        const QString config = TestEnv::isolateUserConfig();
        QTemporaryDir install;
        QDir(install.path()).mkpath(QStringLiteral("data"));
        QDir(install.path()).mkpath(QStringLiteral("template"));
        const QString exe = install.filePath(QStringLiteral("ambrix"));
        QCOMPARE(SetUpFolders(exe), TSetUpFoldersResult::Ok);
        QCOMPARE(DataFolder(), install.path() + QStringLiteral("/data/"));
        QCOMPARE(ProjectFolder(), install.path() + QStringLiteral("/project/"));
        QCOMPARE(TemplateFolder(), install.path() + QStringLiteral("/template/"));
        QCOMPARE(UserFolder(), config + QStringLiteral("/Tolvane/Ambrix/"));
        const QFileInfo user(UserFolder());
        QVERIFY(user.isDir());
        QCOMPARE(user.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    }

    void corruptedInstallationWithoutData()
    {
        TestEnv::isolateUserConfig();
        QTemporaryDir install;
        QDir(install.path()).mkpath(QStringLiteral("template"));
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
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::UserFolderFailed);
        TestEnv::isolateUserConfig();
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_tvPaths.moc"
