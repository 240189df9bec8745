#include "gui/TestServices.h"
#include "DocumentTestHost.h"

#include "TestEnv.h"
#include "text/TAnsiCodec.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_tvEditorFormFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TEditorForm> Open(const QString &path, int line = 0)
    {
        const TResult<TEditorForm *> form = TEditorForm::CreateFromFile(&m_host, path, line);
        if (!form) {
            qWarning("%s", qPrintable(form.error()));
            return nullptr;
        }
        return std::unique_ptr<TEditorForm>(form.value());
    }
    QString MakeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        if (!TestEnv::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    TDocumentTestHost m_host;
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        TestServices::Get();
        QVERIFY(TAnsiCodec::SetCodePage(QStringLiteral("windows-1252")));
    }
    void init()
    {
        m_host = TDocumentTestHost();
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void unreadableFileLeavesNoWindow_data();
    void unreadableFileLeavesNoWindow();
    void failedLoadKeepsDocument();
    void loadAndSaveKeepsBytes();
    void encodingSwitches();
    void backupNames_data();
    void backupNames();
    void backupOnSave_data();
    void backupOnSave();
    void backupFolderCannotBeCreated();
    void writeErrorKeepsModified();
    void saveKeepsModeAndFollowsLink();
    void saveAsAndCopy();
    void prepareRunFile_data();
    void prepareRunFile();
    void closeQuery_data();
    void closeQuery();
    void remoteSave_data();
    void remoteSave();
    void isSameDocument_data();
    void isSameDocument();
    void changedOnDisk();
    void reloadWithPrompt_data();
    void reloadWithPrompt();
};

void tst_tvEditorFormFiles::unreadableFileLeavesNoWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("no-permission") << "no-permission";
}

void tst_tvEditorFormFiles::unreadableFileLeavesNoWindow()
{
    QFETCH(QString, kind);
    QString path = m_dir->filePath(QStringLiteral("x.pl"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("no-permission")) {
        if (::geteuid() == 0)
            QSKIP("the super-user reads any file");
        MakeFile(QStringLiteral("x.pl"), "secret");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    QMdiArea area;
    const TResult<TEditorForm *> form = TEditorForm::CreateFromFile(&m_host, path, 0, &area);
    QVERIFY(!form);
    QVERIFY(form.error().contains(path));
    QVERIFY(area.findChildren<TEditorForm *>().isEmpty());
    QVERIFY(area.subWindowList().isEmpty());
    QCOMPARE(m_host.changes, TDocumentChanges());
}

void tst_tvEditorFormFiles::failedLoadKeepsDocument()
{
    auto form = Open(MakeFile(QStringLiteral("a.pl"), "keep me\n"));
    QVERIFY(form);
    const TResult<void> loaded = form->LoadDocument(m_dir->filePath(QStringLiteral("gone.pl")), 0);
    QVERIFY(!loaded);
    QVERIFY(loaded.error().contains(QStringLiteral("gone.pl")));
    QCOMPARE(form->Editor->text(), QStringLiteral("keep me\n"));
    QVERIFY(!form->IsModified());
}

void tst_tvEditorFormFiles::loadAndSaveKeepsBytes()
{
    // Mixed breaks load as CR LF and are written back as CR LF throughout; one final break stays.
    const QString path = MakeFile(QStringLiteral("m.pl"), "\xEF\xBB\xBF" "caf\xC3\xA9\r\nb\nc\r\n");
    auto form = Open(path);
    QVERIFY(form);
    QCOMPARE(form->Encoding(), int(teUtf8));
    QVERIFY(form->WithBom());
    QCOMPARE(form->LineFormat(), int(lfWindows));
    QCOMPARE(form->StatusTexts().Format, QStringLiteral("Win (CR+LF)"));
    QVERIFY(!form->IsModified());
    QVERIFY(!form->CanUndo());
    form->Editor->append(QStringLiteral("d"));
    QVERIFY(form->IsModified());
    QVERIFY(form->Caption().endsWith(QLatin1Char('*')));
    QVERIFY(form->Save(false));
    QVERIFY(!form->IsModified());
    QCOMPARE(form->Caption(), path);
    QCOMPARE(ReadFileBytes(path), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\r\nb\r\nc\r\nd"));
    QVERIFY(!form->CanUndo()); // undo after save is off

    // Only CR: shown as Mac and kept.
    const QString mac = MakeFile(QStringLiteral("mac.txt"), "a\rb\r");
    auto macForm = Open(mac);
    QCOMPARE(macForm->StatusTexts().Format, QStringLiteral("Mac (CR)"));
    macForm->SetLineFormat(lfUnix);
    QVERIFY(macForm->IsModified());
    QVERIFY(macForm->Save(false));
    QCOMPARE(ReadFileBytes(mac), QByteArray("a\nb\n"));
}

void tst_tvEditorFormFiles::encodingSwitches()
{
    const QString path = MakeFile(QStringLiteral("u.txt"), QByteArray("\xFF\xFE" "a\0\xE9\0\r\0\n\0", 10));
    auto form = Open(path);
    QCOMPARE(form->Encoding(), int(teUtf16LE));
    QVERIFY(form->WithBom());
    QCOMPARE(form->StatusTexts().Encoding, QStringLiteral("UTF16 - LE"));
    form->Editor->setModified(false);
    form->SetEncoding(teAnsi);
    QVERIFY(form->IsModified());
    QVERIFY(form->Save(false));
    QCOMPARE(ReadFileBytes(path), QByteArray("a\xE9\r\n"));
    form->SetEncoding(teUtf8);
    QVERIFY(form->WithBom());
    QVERIFY(form->Save(false));
    QCOMPARE(ReadFileBytes(path), QByteArray("\xEF\xBB\xBF" "a\xC3\xA9\r\n"));
    // Toggling the mark alone does not modify the document.
    form->SetWithBom(false);
    QVERIFY(!form->IsModified());

    // The load defaults from the settings do not modify the document.
    m_host.settings.DefaultEncoding = 4;
    m_host.settings.DefaultLineEndings = 2;
    auto forced = Open(path);
    QCOMPARE(forced->Encoding(), int(teAnsi));
    QCOMPARE(forced->LineFormat(), int(lfUnix));
    QVERIFY(!forced->IsModified());
}

void tst_tvEditorFormFiles::backupNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("backup");
    QTest::newRow("two-dots") << "/w/page.tar.pl" << "/b/page.~tar.pl";
    QTest::newRow("no-dot") << "/w/README" << "/b/.~README";
    QTest::newRow("plain") << "/w/script.pl" << "/b/script.~pl";
    QTest::newRow("leading-dot") << "/w/.htaccess" << "/b/.~htaccess";
}

void tst_tvEditorFormFiles::backupNames()
{
    QFETCH(QString, name);
    QFETCH(QString, backup);
    QCOMPARE(TEditorForm::BackupFileName(QStringLiteral("/b/"), name), backup);
}

void tst_tvEditorFormFiles::backupOnSave_data()
{
    QTest::addColumn<bool>("useBackupDirectory");
    QTest::addColumn<bool>("backupOption");
    QTest::addColumn<bool>("force");
    QTest::newRow("option-beside-file") << false << true << false;
    QTest::newRow("forced-beside-file") << false << false << true;
    QTest::newRow("option-backup-folder") << true << true << false;
    QTest::newRow("no-backup") << false << false << false;
}

void tst_tvEditorFormFiles::backupOnSave()
{
    QFETCH(bool, useBackupDirectory);
    QFETCH(bool, backupOption);
    QFETCH(bool, force);
    const QString backupFolder = m_dir->filePath(QStringLiteral("backups/deep/er"));
    m_host.settings.BackupLocalFiles = backupOption;
    m_host.settings.UseBackupDirectory = useBackupDirectory;
    m_host.settings.LocalBackupPath = backupFolder;
    const QString path = MakeFile(QStringLiteral("work/page.tar.pl"), "v1\n");
    const QString backup = (useBackupDirectory ? backupFolder : m_dir->filePath(QStringLiteral("work")))
                           + QStringLiteral("/page.~tar.pl");
    auto form = Open(path);
    form->Editor->setText(QStringLiteral("v2\n"));
    QVERIFY(form->Save(force));
    form->Editor->setText(QStringLiteral("v3\n"));
    QVERIFY(form->Save(force));
    QCOMPARE(ReadFileBytes(path), QByteArray("v3\n"));
    if (!backupOption && !force) {
        QVERIFY(!QFileInfo::exists(backup));
        return;
    }
    // One backup, holding the version before the second save.
    QCOMPARE(ReadFileBytes(backup), QByteArray("v2\n"));
    QCOMPARE(QDir(QFileInfo(backup).absolutePath()).entryList(QStringList{QStringLiteral("*~*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("page.~tar.pl")});
}

void tst_tvEditorFormFiles::backupFolderCannotBeCreated()
{
    TMessageRecorder boxes;
    m_host.settings.BackupLocalFiles = true;
    m_host.settings.UseBackupDirectory = true;
    m_host.settings.LocalBackupPath = QString(); // present but empty
    const QString path = MakeFile(QStringLiteral("a.pl"), "old\n");
    auto form = Open(path);
    form->Editor->setText(QStringLiteral("new\n"));
    QVERIFY(!form->Save(false));
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Unable to create directory")});
    QCOMPARE(ReadFileBytes(path), QByteArray("old\n"));
    QVERIFY(form->IsModified());
}

void tst_tvEditorFormFiles::writeErrorKeepsModified()
{
    TMessageRecorder boxes;
    const QString path = MakeFile(QStringLiteral("big.pl"), "small\n");
    auto form = Open(path);
    form->Editor->setText(QString(20000, QLatin1Char('x')));
    // A file-size limit makes the write fail half-way for any user, root included.
    struct rlimit old {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = form->Save(false);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!saved);
    QVERIFY(form->IsModified());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.first().contains(QStringLiteral("big.pl")));
    QCOMPARE(ReadFileBytes(path), QByteArray("small\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("big.pl")});
}

void tst_tvEditorFormFiles::saveKeepsModeAndFollowsLink()
{
    const QString real = MakeFile(QStringLiteral("cgi-bin/real/form.cgi"), "#!/usr/bin/perl\nprint 1;\n");
    QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString link = m_dir->filePath(QStringLiteral("cgi-bin/form.cgi"));
    QCOMPARE(::symlink("real/form.cgi", QFile::encodeName(link).constData()), 0);
    auto form = Open(link);
    form->Editor->append(QStringLiteral("print 2;\n"));
    QVERIFY(form->Save(false));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ReadFileBytes(real), QByteArray("#!/usr/bin/perl\nprint 1;\nprint 2;\n"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0755);
}

void tst_tvEditorFormFiles::saveAsAndCopy()
{
    const QString path = MakeFile(QStringLiteral("s.pl"), "one\n");
    auto form = Open(path);
    form->Editor->append(QStringLiteral("two\n"));

    // Save a copy: the document keeps its name and stays modified.
    const QString copy = m_dir->filePath(QStringLiteral("copy.pl"));
    m_host.saveAnswer = copy;
    QVERIFY(form->SaveCopy());
    const QString offered = m_host.saveDialogs.last();
    QVERIFY2(QRegularExpression(QStringLiteral("^.*\\|s-\\d{8}-\\d{6}\\.pl$")).match(offered).hasMatch(), qPrintable(offered));
    QVERIFY(offered.startsWith(m_dir->path() + QLatin1Char('|')));
    QCOMPARE(ReadFileBytes(copy), QByteArray("one\ntwo\n"));
    QCOMPARE(form->FileName(), path);
    QVERIFY(form->IsModified());

    // Cancelled Save As changes nothing.
    m_host.saveAnswer.clear();
    QVERIFY(!form->SaveAs());
    QCOMPARE(form->FileName(), path);
    QVERIFY(form->IsModified());

    const QString other = m_dir->filePath(QStringLiteral("other.txt"));
    m_host.saveAnswer = other;
    m_host.changes = {};
    QVERIFY(form->SaveAs());
    QCOMPARE(form->FileName(), other);
    QCOMPARE(form->Caption(), other);
    QVERIFY(!form->IsModified());
    QCOMPARE(form->SyntaxName(), QStringLiteral("--")); // .txt has no highlighter
    QVERIFY(m_host.changes.testFlag(TDocumentChange::dcCaption));
    QCOMPARE(ReadFileBytes(other), QByteArray("one\ntwo\n"));
    QCOMPARE(ReadFileBytes(path), QByteArray("one\n"));
}

void tst_tvEditorFormFiles::prepareRunFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // relative to the temporary folder; empty = the file itself
    QTest::newRow("saved") << "saved" << "script.pl" << "";
    QTest::newRow("modified") << "modified" << "script.pl" << "script~tmp~.pl";
    QTest::newRow("modified-two-dots") << "modified" << "a.b.pl" << "a.b~tmp~.pl";
    QTest::newRow("modified-no-dot") << "modified" << "runme" << "runme~tmp~";
    QTest::newRow("untitled") << "untitled" << "Untitled0.pl" << "root/Untitled0~tmp~.pl";
}

void tst_tvEditorFormFiles::prepareRunFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("root")));
    const QString path = MakeFile(name, "print 1;\n");
    auto form = Open(path);
    if (kind == QLatin1String("untitled")) {
        form->SetFileName(name.section(QLatin1Char('/'), -1)); // a name, no file behind it
        QFile::remove(path);
    }
    if (kind != QLatin1String("saved"))
        form->Editor->append(QStringLiteral("print 2;\n"));
    const QString run = form->PrepareRunFile(m_dir->filePath(QStringLiteral("root")) + QLatin1Char('/'));
    if (expected.isEmpty()) {
        QCOMPARE(run, path);
        QVERIFY(m_host.temporaryFiles.isEmpty());
        return;
    }
    QCOMPARE(run, m_dir->filePath(expected));
    QCOMPARE(ReadFileBytes(run), QByteArray("print 1;\nprint 2;\n"));
    QCOMPARE(m_host.temporaryFiles, QStringList{run});
    QVERIFY(form->IsModified());
    QCOMPARE(form->FileName(), kind == QLatin1String("untitled") ? name : path);
}

void tst_tvEditorFormFiles::closeQuery_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("failWrite");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("unmodified-no-question") << false << -1 << false << true << QByteArray("v1\n");
    QTest::newRow("cancel") << true << int(TMessageAnswer::Cancel) << false << false << QByteArray("v1\n");
    QTest::newRow("no") << true << int(TMessageAnswer::No) << false << true << QByteArray("v1\n");
    QTest::newRow("yes") << true << int(TMessageAnswer::Yes) << false << true << QByteArray("v2\n");
    QTest::newRow("yes-but-write-fails") << true << int(TMessageAnswer::Yes) << true << false << QByteArray("v1\n");
}

void tst_tvEditorFormFiles::closeQuery()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, failWrite);
    QFETCH(bool, closed);
    QFETCH(QByteArray, onDisk);
    TMessageRecorder boxes;
    if (answer >= 0)
        boxes.answers.append(TMessageAnswer(answer));
    const QString path = MakeFile(QStringLiteral("c.pl"), "v1\n");

    QMdiArea area;
    const TResult<TEditorForm *> created = TEditorForm::CreateFromFile(&m_host, path, 0);
    QVERIFY2(created.ok(), qPrintable(created.error()));
    TEditorForm *form = created.value();
    QMdiSubWindow *sub = area.addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMdiSubWindow> guard(sub);
    area.show();
    if (modified)
        form->Editor->setText(QStringLiteral("v2\n"));

    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (failWrite) {
        struct rlimit none = old;
        none.rlim_cur = 0; // nothing may be written at all
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    sub->close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (answer >= 0) {
        QCOMPARE(boxes.texts.first(), QStringLiteral("Save changes to %1 ?").arg(path));
    } else {
        QVERIFY(boxes.texts.isEmpty());
    }
    QCOMPARE(guard.isNull(), closed);
    QCOMPARE(m_host.closing.size(), closed ? 1 : 0);
    QCOMPARE(ReadFileBytes(path), onDisk);
    if (!closed)
        QVERIFY(form->IsModified());
}

void tst_tvEditorFormFiles::remoteSave_data()
{
    QTest::addColumn<bool>("haveStore");
    QTest::addColumn<bool>("succeed");
    QTest::newRow("upload-ok") << true << true;
    QTest::newRow("upload-fails") << true << false;
    QTest::newRow("no-ftp-service") << false << false;
}

void tst_tvEditorFormFiles::remoteSave()
{
    QFETCH(bool, haveStore);
    QFETCH(bool, succeed);
    TMessageRecorder boxes;
    TTestRemoteStore store;
    store.succeed = succeed;
    if (haveStore)
        m_host.store = &store;
    const QString local = MakeFile(QStringLiteral("dl/index.pl"), "a\r\nb\r\n");
    auto form = Open(local);
    const QUuid account = QUuid::createUuid();
    form->SetAccount(account);
    form->SetRemoteName(QStringLiteral("/www/cgi-bin/index.pl"));
    QCOMPARE(form->FileName(), QStringLiteral("index.pl"));
    QCOMPARE(form->Caption(), haveStore ? QStringLiteral("{ftp.example.test}/www/cgi-bin/index.pl")
                                        : QStringLiteral("{ftp}/www/cgi-bin/index.pl"));
    form->Editor->append(QStringLiteral("caf\u00E9\n"));
    QVERIFY(form->Save(false));
    if (succeed) {
        QTRY_VERIFY(!form->IsModified());
        QCOMPARE(store.uploaded, QByteArray("a\nb\ncaf\xE9\n"));
        QCOMPARE(store.uploadedName, QStringLiteral("/www/cgi-bin/index.pl"));
        QVERIFY(boxes.texts.isEmpty());
    } else {
        QTRY_COMPARE(boxes.texts.size(), 1); // the failure is shown once
        QVERIFY(form->IsModified());
        QVERIFY(form->Caption().endsWith(QLatin1Char('*')));
    }
}

void tst_tvEditorFormFiles::isSameDocument_data()
{
    QTest::addColumn<QString>("askName");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QString>("textAfter");
    // Linux tells names apart by case: SAME.PL is another file.
    QTest::newRow("other-case") << "SAME.PL" << false << -1 << false << "disk\n";
    QTest::newRow("other-name") << "other.pl" << false << -1 << false << "disk\n";
    QTest::newRow("dot-dot-path") << "sub/../same.pl" << false << -1 << true << "disk\n";
    QTest::newRow("symbolic-link") << "link.pl" << false << -1 << true << "disk\n";
    QTest::newRow("modified-no") << "same.pl" << true << int(TMessageAnswer::No) << true << "edited\n";
    QTest::newRow("modified-yes") << "same.pl" << true << int(TMessageAnswer::Yes) << true << "disk\n";
}

void tst_tvEditorFormFiles::isSameDocument()
{
    QFETCH(QString, askName);
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, same);
    QFETCH(QString, textAfter);
    TMessageRecorder boxes;
    if (answer >= 0)
        boxes.answers.append(TMessageAnswer(answer));
    const QString path = MakeFile(QStringLiteral("same.pl"), "disk\n");
    MakeFile(QStringLiteral("SAME.PL"), "upper\n");
    QVERIFY(QFile::link(path, m_dir->filePath(QStringLiteral("link.pl"))));
    auto form = Open(path);
    if (modified)
        form->Editor->setText(QStringLiteral("edited\n"));
    QCOMPARE(form->IsSameDocument(m_dir->filePath(askName), QString(), QUuid()), same);
    QCOMPARE(form->Editor->text(), textAfter);
    QCOMPARE(m_host.activated.size(), same ? 1 : 0);
    QCOMPARE(boxes.texts.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0)
        QCOMPARE(boxes.texts.first(), QStringLiteral("Reload the file and lose changes ?"));
    // A remote document is never the same as a local file of the same name.
    QVERIFY(!form->IsSameDocument(path, QString(), QUuid::createUuid()));
}

void tst_tvEditorFormFiles::changedOnDisk()
{
    const QString path = MakeFile(QStringLiteral("t.pl"), "one\n");
    auto form = Open(path);
    QVERIFY(form->FileTime().isValid());
    QVERIFY(!form->FileChangedOnDisk());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(form->FileTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    QVERIFY(form->FileChangedOnDisk());
    QVERIFY(TestEnv::writeFile(path, "two\n"));
    QVERIFY(form->Reload());
    QCOMPARE(form->Editor->text(), QStringLiteral("two\n"));
    QVERIFY(!form->FileChangedOnDisk());
}

void tst_tvEditorFormFiles::reloadWithPrompt_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("local-yes") << false << int(TMessageAnswer::Yes) << "disk\n";
    QTest::newRow("local-no") << false << int(TMessageAnswer::No) << "edited\n";
    // Downloaded bytes are decoded by their mark only: UTF-16 LE here.
    QTest::newRow("remote-yes") << true << int(TMessageAnswer::Yes) << "server \u00E9\n";
    QTest::newRow("remote-no") << true << int(TMessageAnswer::No) << "edited\n";
}

void tst_tvEditorFormFiles::reloadWithPrompt()
{
    QFETCH(bool, remote);
    QFETCH(int, answer);
    QFETCH(QString, textAfter);
    TMessageRecorder boxes;
    boxes.answers.append(TMessageAnswer(answer));
    TTestRemoteStore store;
    store.download = QByteArray("\xFF\xFEs\0e\0r\0v\0e\0r\0 \0\xE9\0\r\0\n\0", 20);
    m_host.store = &store;
    const QString path = MakeFile(QStringLiteral("r.pl"), "disk\n");
    auto form = Open(path);
    if (remote) {
        form->SetAccount(QUuid::createUuid());
        form->SetRemoteName(QStringLiteral("/www/r.pl"));
    }
    form->Editor->setText(QStringLiteral("edited\n"));
    const int encoding = form->Encoding();
    form->ReloadWithPrompt();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("Reload the file and lose changes ?")});
    QTRY_COMPARE(form->Editor->text(), textAfter);
    QCOMPARE(form->IsModified(), answer == int(TMessageAnswer::No));
    QCOMPARE(form->Encoding(), encoding); // a remote reload keeps the document's encoding
}

QTEST_MAIN(tst_tvEditorFormFiles)
#include "tst_tvEditorFormFiles.moc"
