/*
 * Drives the project explorer form against real temporary folders, the real project store, a local
 * FTP test server and the internal HTTP module. Each test writes a project through storeProject,
 * shows it with ShowProject, then checks the root, the listed files, the server state or the
 * remote view. The shared prompter answers every window the explorer opens: message texts go into
 * m_boxes, dialogs go to m_onDialog, and the document-root folder prompt returns m_chosenFolder.
 * init clears these before each test, so a test sets its answers before the action that raises the
 * window.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Documents/tvEditorForm.h"
#include "Projects/tvExplorerCommands.h"
#include "Projects/tvProjectExplorerForm.h"
#include "Projects/tvProjectManagerForm.h"
#include "Projects/tvProjectOptionsForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvStatusPanels.h"
#include "Widgets/tvFileFilterBox.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvShellFolderView.h"
#include "Widgets/tvToolWindows.h"
#include "FtpTestServer.h"
#include "Remote/tvFtpBrowserFrame.h"
#include "Remote/tvFtpExplorerForm.h"
#include "TestEnv.h"
#include "ftp/TFtpClient.h"
#include "ftp/TFtpAccountManager.h"
#include "http/tvHttpModule.h"
#include "projects/tvProjectManager.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// The project explorer on real folders, the real project store and the real internal server.
class tst_projectExplorer : public QObject
{
    Q_OBJECT

private:
    // Parent folder of every site that makeSite writes; QTemporaryDir removes it when the test
    // object goes.
    QTemporaryDir m_dir;
    // Started once in initTestCase; its root gets public_html, docs and top.txt for the
    // remote-view tests.
    FtpTestServer m_server;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // Text of every message box the prompter answered; tests that expect no messages end by
    // checking it is empty and print its contents if not.
    QStringList m_boxes;
    // Paths handed to the open callback that makeExplorer installs.
    QStringList m_opened;
    // Answer to the document-root folder prompt; left empty, the prompt returns an empty path,
    // which the explorer treats as a cancelled choice.
    QString m_chosenFolder;
    // Per-test dialog handler; while unset, every dialog is rejected.
    std::function<int(QDialog &)> m_onDialog;

    // Builds an absolute path under the temporary folder without creating anything.
    QString folder(const QString &name) const { return QDir(m_dir.path()).absoluteFilePath(name); }

    // A small site: files of several kinds, one without extension, and a sub-folder.
    QString makeSite(const QString &name)
    {
        // The same content goes into each file, so only names and extensions differ for the filter
        // and listing checks.
        const QString root = folder(name);
        for (const char *file : {"run.pl", "Lib.pm", "x.p", "index.html", "README", "cgi-bin/form.pl"}) {
            // qFatal ends the whole run, because QVERIFY can only return from a void function and
            // this helper returns the root.
            if (!TestEnv::writeFile(root + QLatin1Char('/') + QLatin1String(file), "print 1;\n"))
                qFatal("cannot write %s/%s", qPrintable(root), file);
        }
        return root;
    }

    // A fresh GUID per call keeps the projects of different tests and rows apart in the shared
    // store. SelectProject makes the following writes go to that project. An empty localPath
    // writes no local path, so the project's root then comes from its server kind.
    static QUuid storeProject(TProjectServerKind kind, const QString &localPath)
    {
        const QUuid guid = QUuid::createUuid();
        TProjectManager &store = GetProjectManager();
        store.SelectProject(guid);
        store.WriteProjectName(QStringLiteral("Site"));
        store.WriteHttpServer(kind);
        if (!localPath.isEmpty())
            store.WriteLocalPath(localPath);
        return guid;
    }

    // Selecting the project moves the store's current selection, so code that writes to the store
    // afterwards must select its own project again.
    static QString storedLocalPath(const QUuid &guid)
    {
        TProjectManager &store = GetProjectManager();
        store.SelectProject(guid);
        return store.ReadLocalPath();
    }

    // The open callback records paths in m_opened. The form is shown at a fixed size so its views
    // have real geometry for visualRect and mouse clicks.
    std::unique_ptr<TProjectExplorerForm> makeExplorer()
    {
        auto explorer = std::make_unique<TProjectExplorerForm>([this](const QString &path) { m_opened << path; },
                                                               TestServices::Get().RemoteFiles());
        explorer->resize(500, 600);
        explorer->show();
        return explorer;
    }

private slots:
    void initTestCase()
    {
        // User configuration is isolated before SetUpFolders, so folders and settings come from
        // the test location and not the real profile.
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        TestServices::Get();
        QVERIFY(m_dir.isValid());
        // Every message box is answered Ok, and its text is kept for the emptiness checks.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_boxes << text;
            return TMessageAnswer::Ok;
        };
        m_prompter.OnDialog = [this](QDialog &dialog) { return m_onDialog ? m_onDialog(dialog) : int(QDialog::Rejected); };
        // Only the document-root prompt gets m_chosenFolder; any other folder prompt gets an empty
        // string.
        m_prompter.OnFolder = [this](const QString &caption, const QString &) {
            if (caption != QLatin1String("Select the document root for internal HTTP server"))
                return QString();
            return m_chosenFolder;
        };
        QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
        // The default remote path lists public_html, and the project path row lists docs. top.txt
        // sits at the server root, so it only shows if a listing starts at the root.
        for (const char *name : {"public_html", "docs"})
            QVERIFY(QDir(m_server.Root()).mkpath(QLatin1String(name)));
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("public_html/index.html")), "print 1;\n"));
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("docs/guide.html")), "print 1;\n"));
        QVERIFY(TestEnv::writeFile(m_server.FilePath(QStringLiteral("top.txt")), "print 1;\n"));
        // Internal-server projects start the server: keep it off the usual port.
        GetConfiguration().SetPort(int(20000 + QRandomGenerator::global()->bounded(20000)));
    }

    void cleanupTestCase()
    {
        if (true)
            TestServices::Get().HttpModule().RestartServer(false);
    }

    // Resets the recorded answers so a handler or chosen folder from one test never answers
    // another test's windows.
    void init()
    {
        TestServices::Get();
        m_boxes.clear();
        m_opened.clear();
        m_chosenFolder.clear();
        m_onDialog = {};
    }

    // Each server kind decides what the explorer shows as the root, whether the internal server
    // runs, and where a root chosen afterwards is kept.
    void showProjectByKind_data()
    {
        // Each row gives the server kind, whether the HTTP module runs afterwards, which root is
        // shown and where a later chosen root is stored.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("serverRuns");
        QTest::addColumn<QString>("shownRoot"); // "project", "external" or "previous"
        QTest::addColumn<QString>("choiceGoesTo"); // "project", "external" or "nowhere"
        QTest::newRow("internal server") << int(pskInternal) << true << "project" << "project";
        QTest::newRow("external server") << int(pskExternal) << false << "external" << "external";
        // With no server, the explorer keeps the root of the project shown before, and the chosen
        // root is stored in neither the project nor the configuration.
        QTest::newRow("no server") << int(pskNone) << false << "previous" << "nowhere";
    }

    void showProjectByKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, serverRuns);
        QFETCH(QString, shownRoot);
        QFETCH(QString, choiceGoesTo);
        // The kind number in each folder name keeps the rows from sharing folders.
        const QString projectRoot = makeSite(QStringLiteral("project-%1").arg(kind));
        const QString externalRoot = makeSite(QStringLiteral("external-%1").arg(kind));
        const QString previousRoot = makeSite(QStringLiteral("previous-%1").arg(kind));
        const QString chosen = makeSite(QStringLiteral("chosen-%1").arg(kind));
        // DocumentPath is the root that an external-server project shows.
        GetConfiguration().DocumentPath = externalRoot;

        auto explorer = makeExplorer();
        // Start from a running server on another project's root.
        const QUuid previous = storeProject(pskInternal, previousRoot);
        // The previous project is an internal-server one, so the server is running before the
        // switch; that makes the serverRuns column test whether the switch stops it.
        QVERIFY(explorer->ShowProject(previous));
        QVERIFY(TestServices::Get().HttpModule().IsRunning());
        QCOMPARE(explorer->LocalPath->text(), previousRoot);

        const QUuid guid = storeProject(TProjectServerKind(kind), projectRoot);
        QVERIFY(explorer->ShowProject(guid));
        QCOMPARE(explorer->ProjectGuid(), guid);
        QCOMPARE(TestServices::Get().HttpModule().IsRunning(), serverRuns);
        // Maps the shownRoot column to a path. For example, the "no server" row gives "previous",
        // so previousRoot is expected.
        const QString expectedRoot = shownRoot == QLatin1String("project")    ? projectRoot
                                     : shownRoot == QLatin1String("external") ? externalRoot
                                                                              : previousRoot;
        QCOMPARE(explorer->LocalPath->text(), expectedRoot);
        // The document root carries a trailing slash, while the path box does not.
        QCOMPARE(explorer->GetDocumentRoot(), expectedRoot + QLatin1Char('/'));
        QCOMPARE(explorer->LocalView->RootFolder(), expectedRoot);
        // The folder view lists asynchronously, so this polls for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(explorer->LocalView->IsListed(expectedRoot + QStringLiteral("/run.pl")), 10000);
        if (serverRuns)
            QCOMPARE(TestServices::Get().HttpModule().Settings().DocumentRoot(), expectedRoot + QLatin1Char('/'));

        // Choosing another root: the project keeps it, or the external server's setting does.
        m_chosenFolder = chosen;
        // The click raises the folder prompt, which initTestCase answers with m_chosenFolder.
        explorer->btLocalPath->click();
        QCOMPARE(explorer->ProjectGuid(), guid);
        QCOMPARE(explorer->LocalPath->text(), chosen);
        QCOMPARE(explorer->LocalView->RootFolder(), chosen);
        // In the "external server" row, the project's stored path stays projectRoot and
        // DocumentPath becomes chosen. In the "internal server" row it is the other way round.
        QCOMPARE(storedLocalPath(guid), choiceGoesTo == QLatin1String("project") ? chosen : projectRoot);
        QCOMPARE(GetConfiguration().DocumentPath, choiceGoesTo == QLatin1String("external") ? chosen : externalRoot);
        // The project shown before the switch must keep its own stored path.
        QCOMPARE(storedLocalPath(previous), previousRoot);
        if (serverRuns)
            QCOMPARE(TestServices::Get().HttpModule().Settings().DocumentRoot(), chosen + QLatin1Char('/'));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    }

    // A null GUID shows no project. The first root chosen afterwards creates an internal-server
    // project whose stored local path is that root.
    void firstChosenRootMakesAProject()
    {
        auto explorer = makeExplorer();
        QVERIFY(explorer->ShowProject(QUuid()));
        QVERIFY(explorer->ProjectGuid().isNull());
        const QString chosen = makeSite(QStringLiteral("first"));

        // A cancelled dialog changes nothing.
        m_chosenFolder.clear();
        // m_chosenFolder is empty here, so the prompt returns nothing and no project is created.
        explorer->ChooseLocalPath();
        QVERIFY(explorer->ProjectGuid().isNull());

        m_chosenFolder = chosen;
        explorer->ChooseLocalPath();
        const QUuid guid = explorer->ProjectGuid();
        QVERIFY(!guid.isNull());
        TProjectManager &store = GetProjectManager();
        store.SelectProject(guid);
        QCOMPARE(store.ReadLocalPath(), chosen);
        QCOMPARE(store.ReadHttpServer(), pskInternal);
        QCOMPARE(explorer->GetDocumentRoot(), chosen + QLatin1Char('/'));
    }

    // An external-server project whose DocumentPath no longer exists still shows that path in the
    // box, but the document root and the view fall back to ProjectFolder(). That value ends in a
    // slash, hence the slash added to RootFolder.
    void missingRootFallsBackToProjectFolder()
    {
        const QString gone = makeSite(QStringLiteral("gone"));
        // No local path is stored, so the external kind takes its root from DocumentPath.
        const QUuid guid = storeProject(pskExternal, QString());
        GetConfiguration().DocumentPath = gone;
        QVERIFY(QDir(gone).removeRecursively());
        auto explorer = makeExplorer();
        QVERIFY(explorer->ShowProject(guid));
        QCOMPARE(explorer->LocalPath->text(), gone);
        QCOMPARE(explorer->GetDocumentRoot(), ProjectFolder());
        QCOMPARE(explorer->LocalView->RootFolder() + QLatin1Char('/'), ProjectFolder());
    }

    void filterShowsFilesByExtension_data()
    {
        QTest::addColumn<QString>("masks");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("perl masks") << "*.pl;*.pm" << QStringList{"run.pl", "Lib.pm", "x.p", "cgi-bin", "cgi-bin/form.pl"}
                                    << QStringList{"index.html", "README"};
        // cgi-bin is listed although its only file, form.pl, is filtered out.
        QTest::newRow("html only") << "*.html;*.htm" << QStringList{"index.html", "cgi-bin"}
                                   << QStringList{"run.pl", "README", "cgi-bin/form.pl"};
        // README has no dot, yet it is expected under the *.* mask.
        QTest::newRow("everything") << "*.*" << QStringList{"run.pl", "index.html", "README", "x.p"} << QStringList{};
    }

    void filterShowsFilesByExtension()
    {
        QFETCH(QString, masks);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // The folder name comes from the row tag with spaces replaced, so "perl masks" gives
        // filter-perl-masks.
        const QString root = makeSite(QStringLiteral("filter-%1").arg(QString::fromLatin1(QTest::currentDataTag())).replace(QLatin1Char(' '), QLatin1Char('-')));
        auto explorer = makeExplorer();
        QVERIFY(explorer->ShowProject(storeProject(pskInternal, root)));
        // The filter text alternates a description and its masks, separated by bars.
        // SelectMaskText fails if no entry has exactly the given masks.
        explorer->FilterEdit->SetFilter(QStringLiteral("Perl Formats|*.pl;*.pm|HTML Formats|*.html;*.htm|All Formats|*.*"));
        QVERIFY(explorer->FilterEdit->SelectMaskText(masks));
        QCOMPARE(explorer->LocalView->MaskText(), masks);

        // Expanding makes the view list the contents of cgi-bin, which the cgi-bin/form.pl entries
        // need.
        explorer->LocalView->expandAll();
        // Shown names are polled because listing is asynchronous. Hidden names are checked once,
        // after every shown name has appeared.
        const auto check = [&] {
            for (const QString &name : shown)
                QTRY_VERIFY2_WITH_TIMEOUT(explorer->LocalView->IsListed(root + QLatin1Char('/') + name), qPrintable(name), 10000);
            for (const QString &name : hidden)
                QVERIFY2(!explorer->LocalView->IsListed(root + QLatin1Char('/') + name), qPrintable(name));
        };
        check();
        // A rebuild reads the folders afresh and keeps root and filter.
        explorer->acRefresh->trigger();
        QCOMPARE(explorer->LocalView->RootFolder(), root);
        // The refresh rebuilds the tree, so it is expanded again before the second check.
        explorer->LocalView->expandAll();
        check();
    }

    // A wheel notch over the filter box must not change its selection.
    void wheelLeavesFilterBoxAlone()
    {
        auto explorer = makeExplorer();
        explorer->FilterEdit->SetFilter(QStringLiteral("A|*.a|B|*.b|C|*.c"));
        explorer->FilterEdit->setCurrentIndex(1);
        const QPoint centre = explorer->FilterEdit->rect().center();
        // An angle delta of -120 is one notch downwards with no button or modifier held.
        QWheelEvent wheel(centre, explorer->FilterEdit->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(explorer->FilterEdit, &wheel);
        QCOMPARE(explorer->FilterEdit->currentIndex(), 1);
    }

    // Connecting logs in with the project's account and lists the project's remote folder; the
    // list opens files as remote documents of that account; connecting again disconnects.
    void remoteViewStartsInProjectFolder_data()
    {
        QTest::addColumn<QString>("remotePath"); // empty: none stored
        QTest::addColumn<QString>("listedDir");
        QTest::addColumn<QString>("listedFile");
        // With no stored remote path, the listing starts in /public_html. A stored "/docs/" is
        // listed as "/docs", without the trailing slash.
        QTest::newRow("default remote path") << "" << "/public_html" << "index.html";
        QTest::newRow("project's remote path") << "/docs/" << "/docs" << "guide.html";
    }

    void remoteViewStartsInProjectFolder()
    {
        QFETCH(QString, remotePath);
        QFETCH(QString, listedDir);
        QFETCH(QString, listedFile);
        // The account points at the local FTP test server with its own user and password.
        TFtpAccount account;
        account.Guid = QUuid::createUuid();
        account.Name = QStringLiteral("Test server");
        account.Host = QStringLiteral("127.0.0.1");
        account.Port = m_server.Port();
        account.User = FtpTestServer::User();
        account.Pass = FtpTestServer::Password();
        QVERIFY(GetFtpAccountManager().WriteAccount(account));
        // pskNone keeps the HTTP server out of this test.
        const QUuid guid = storeProject(pskNone, QString());
        TProjectManager &store = GetProjectManager();
        store.SelectProject(guid);
        store.WriteFTPAccount(account.Guid);
        if (!remotePath.isEmpty())
            store.WriteRemotePath(remotePath);

        auto explorer = makeExplorer();
        QList<QStringList> opened;
        // The opener records the remote path, the account GUID and the trimmed contents of the
        // local copy it was handed, or an empty string if that copy cannot be read.
        explorer->SetRemoteDocumentOpener([&](const QString &localFile, const QString &remote, const QUuid &by) {
            QFile file(localFile);
            opened << QStringList{remote, by.toString(), file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString()};
        });
        QVERIFY(explorer->ShowProject(guid));
        // Making folders stays disabled until a connection exists.
        QVERIFY(!explorer->RemoteExplorer->acMKD->isEnabled());
        explorer->acFtpConnect->trigger();
        QCOMPARE(explorer->cmViewPort->currentText(), QStringLiteral("Remote View"));
        QCOMPARE(explorer->PageControl1->currentWidget(), explorer->RemotePage);
        // Connection, listing and the busy state all finish asynchronously, so every condition is
        // polled together for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(explorer->IsConnected() && explorer->CurrentDir() == listedDir
                                     && explorer->FtpBrowser->FindItem(listedFile) && !explorer->RemoteExplorer->IsBusy(),
                                 20000);
        // A listing that started at the server root would show top.txt.
        QVERIFY(!explorer->FtpBrowser->FindItem(QStringLiteral("top.txt")));
        QVERIFY(explorer->RemoteExplorer->acMKD->isEnabled());
        // imageIndex is 1 while connected and 0 after disconnecting.
        QCOMPARE(explorer->acFtpConnect->property("imageIndex").toInt(), 1);

        QTreeWidgetItem *item = explorer->FtpBrowser->FindItem(listedFile);
        explorer->FtpBrowser->RemoteView->setCurrentItem(item);
        // The signal is emitted directly, without a mouse event, to open the selected remote file.
        emit explorer->FtpBrowser->RemoteView->itemDoubleClicked(item, 0);
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 20000);
        // For the second row, the expected entry is "/docs" + "/" + "guide.html", the account
        // GUID, and "print 1;" with its newline trimmed.
        QCOMPARE(opened.at(0), (QStringList{listedDir + QLatin1Char('/') + listedFile, account.Guid.toString(), "print 1;"}));

        // Triggering connect a second time disconnects, clears the remote list and returns to the
        // local page.
        explorer->acFtpConnect->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!explorer->IsConnected(), 20000);
        QVERIFY(explorer->FtpBrowser->Items().isEmpty());
        QCOMPARE(explorer->cmViewPort->currentText(), QStringLiteral("Local View"));
        QCOMPARE(explorer->PageControl1->currentWidget(), explorer->LocalPage);
        QVERIFY(!explorer->RemoteExplorer->acMKD->isEnabled());
        QCOMPARE(explorer->acFtpConnect->property("imageIndex").toInt(), 0);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    }

    // Without an FTP account, connecting and refreshing the remote view open the Project Options
    // dialog for the project, and nothing goes to any server.
    void remoteWithoutAccountOpensProjectOptions_data()
    {
        // The "account deleted" row links the project to an account that is then deleted, so the
        // project refers to an account that no longer exists.
        QTest::addColumn<bool>("deletedAccount");
        QTest::newRow("no account") << false;
        QTest::newRow("account deleted") << true;
    }

    void remoteWithoutAccountOpensProjectOptions()
    {
        QFETCH(bool, deletedAccount);
        const QUuid guid = storeProject(pskNone, QString());
        if (deletedAccount) {
            TFtpAccount account;
            account.Guid = QUuid::createUuid();
            account.Name = QStringLiteral("Gone");
            account.Host = QStringLiteral("127.0.0.1");
            account.Port = m_server.Port();
            account.User = FtpTestServer::User();
            account.Pass = FtpTestServer::Password();
            QVERIFY(GetFtpAccountManager().WriteAccount(account));
            TProjectManager &store = GetProjectManager();
            store.SelectProject(guid);
            store.WriteFTPAccount(account.Guid);
            QVERIFY(GetFtpAccountManager().DeleteAccount(account.Guid));
        }
        auto explorer = makeExplorer();
        QVERIFY(explorer->ShowProject(guid));
        QList<QUuid> asked;
        // Records the project of each Project Options dialog and rejects it, so the options stay
        // unchanged.
        m_onDialog = [&](QDialog &dialog) {
            if (auto *options = qobject_cast<TProjectOptionsForm *>(&dialog))
                asked << options->ProjectGuid();
            return int(QDialog::Rejected);
        };
        // An unchanged login count afterwards shows that nothing reached the server.
        const int loginsBefore = m_server.Logins().size();
        explorer->acFtpConnect->trigger();
        // Exactly one dialog opens, for this project, and the view stays on the local page.
        QCOMPARE(asked, QList<QUuid>{guid});
        QCOMPARE(explorer->PageControl1->currentWidget(), explorer->LocalPage);
        // Refreshing after selecting index 1 of the viewport box must ask for the options again,
        // for the same project.
        explorer->cmViewPort->setCurrentIndex(1);
        explorer->acRefresh->trigger();
        QCOMPARE(asked, (QList<QUuid>{guid, guid}));
        QVERIFY(!explorer->IsConnected());
        QCOMPARE(m_server.Logins().size(), loginsBefore);
    }

    // The main window's explorer: double-clicking a file opens it, a folder opens nothing, and
    // projects opened from the Project menu show in the explorer.
    void mainWindowExplorer()
    {
        const QString root = makeSite(QStringLiteral("window"));
        const QUuid guid = storeProject(pskInternal, root);
        TCustomMainForm form(TestServices::Get());
        form.show();
        // The main window's explorer part is the same instance that ProjectExplorer() returns, and
        // it sits inside a parent widget.
        TProjectExplorerForm *explorer = form.Part<TProjectExplorerForm>();
        QVERIFY(explorer);
        QCOMPARE(ProjectExplorer(), explorer);
        QVERIFY(explorer->parentWidget());

        // Selects the row whose UserRole data is the project GUID, and accepts only if the manager
        // then reports that project as selected.
        m_onDialog = [&](QDialog &dialog) {
            auto *manager = qobject_cast<TProjectManagerForm *>(&dialog);
            if (!manager)
                return int(QDialog::Rejected);
            for (int i = 0; i < manager->ProjectList->count(); ++i)
                if (manager->ProjectList->item(i)->data(Qt::UserRole).toUuid() == guid)
                    manager->ProjectList->setCurrentRow(i);
            return manager->SelectedProject() == guid ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        form.Action(QStringLiteral("acOpenProject"))->trigger();
        QCOMPARE(explorer->ProjectGuid(), guid);
        QCOMPARE(explorer->LocalPath->text(), root);

        // The tool window is shown and activated so the view is visible for the mouse clicks
        // below.
        form.ToolWindows()->Find(QStringLiteral("ProjectExplorer"))->showAndActivate();
        TShellFolderView *view = explorer->LocalView;
        QTRY_VERIFY_WITH_TIMEOUT(view->IsListed(root + QStringLiteral("/run.pl")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(view->IsListed(root + QStringLiteral("/cgi-bin")), 10000);
        // Scrolls the item into view, then clicks and double-clicks at the centre of its
        // rectangle.
        const auto doubleClick = [view](const QString &path) {
            const QModelIndex index = view->IndexOf(path);
            view->scrollTo(index);
            const QPoint at = view->visualRect(index).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        };
        // Double-clicking a folder opens no document.
        doubleClick(root + QStringLiteral("/cgi-bin"));
        QCOMPARE(form.Documents().size(), 0);
        doubleClick(root + QStringLiteral("/run.pl"));
        QCOMPARE(form.Documents().size(), 1);
        // absoluteFilePath normalises the document's file name before comparing.
        QCOMPARE(QFileInfo(form.Documents().at(0)->FileName()).absoluteFilePath(), root + QStringLiteral("/run.pl"));
        // The explorer's own Project Options button edits the explorer's project.
        QUuid edited;
        m_onDialog = [&](QDialog &dialog) {
            if (auto *options = qobject_cast<TProjectOptionsForm *>(&dialog))
                edited = options->ProjectGuid();
            return int(QDialog::Rejected);
        };
        // The explorer's own button must open the options for the explorer's project.
        explorer->acProjectOptions->trigger();
        QCOMPARE(edited, guid);

        // The Project menu holds New Project... and Open Project... too; a project made there is
        // named in the status bar and shown in the explorer, even when the explorer was closed.
        QMenu *projectMenu = nullptr;
        // The menu is found by its visible text, including the mnemonic ampersand.
        for (QAction *item : form.menuBar()->actions())
            if (item->text() == QLatin1String("&Project"))
                projectMenu = item->menu();
        QVERIFY(projectMenu);
        QVERIFY(projectMenu->actions().contains(form.Action(QStringLiteral("acNewProject"))));
        QVERIFY(projectMenu->actions().contains(form.Action(QStringLiteral("acOpenProject"))));
        // The explorer window is hidden first, to check that creating a project shows it again.
        form.ToolWindows()->Find(QStringLiteral("ProjectExplorer"))->hide();
        const QString newRoot = makeSite(QStringLiteral("made-in-menu"));
        QUuid created;
        // Fills in the name and local path, clicks Apply if the dialog has it, records the new
        // project's GUID, and returns the result the dialog holds after that click.
        m_onDialog = [&](QDialog &dialog) {
            auto *options = qobject_cast<TProjectOptionsForm *>(&dialog);
            if (!options)
                return int(QDialog::Rejected);
            options->edProjectName->setText(QStringLiteral("Menu project"));
            options->edLocalPath->setText(newRoot);
            if (auto *apply = options->findChild<QAbstractButton *>(QStringLiteral("Apply")))
                apply->click();
            created = options->ProjectGuid();
            return options->result();
        };
        form.Action(QStringLiteral("acNewProject"))->trigger();
        QVERIFY(!created.isNull());
        QCOMPARE(explorer->ProjectGuid(), created);
        QCOMPARE(explorer->LocalPath->text(), newRoot);
        QVERIFY(form.ToolWindows()->Find(QStringLiteral("ProjectExplorer"))->isVisible());
        QVERIFY2(form.StatusPanels()->Message()->text().contains(QLatin1String("Menu project")),
                 qPrintable(form.StatusPanels()->Message()->text()));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_projectExplorer)
#include "tst_projectExplorer.moc"
