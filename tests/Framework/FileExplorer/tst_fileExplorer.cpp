/*
 * Tests the file explorer form on real folders created under a temporary directory that stands in
 * as HOME, so its Documents folder is the fallback start folder. initTestCase points HOME there,
 * isolates the user config and sets up folders; init fetches the test services and clears the
 * record of opened files. makeFolder builds a fixed mix of files, and makeExplorer shows a form
 * whose open callback appends to m_opened, which the tests compare against. Listing is
 * asynchronous, so most checks wait with QTRY for up to ten seconds. Ending and fetching the
 * services again mimics a restart, with settings written out and read back.
 */
#include "gui/TestServices.h"
#include "FileExplorer/tvFileExplorerForm.h"
#include "Widgets/tvFileFilterBox.h"
#include "Widgets/tvShellFolderView.h"
#include "../tests/support/TestEnv.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

// The file explorer on real folders: the linked tree and list, the filter, opening files and the
// folder it starts in.
class tst_fileExplorer : public QObject
{
    Q_OBJECT

private:
    // Serves as HOME for the whole run; the Documents folder and every test folder are made inside
    // it.
    QTemporaryDir m_home;
    // Every path the explorer's open callback received, in order; clearing it in init keeps one
    // test's opens out of the next.
    QStringList m_opened;

    // Only builds the path; nothing is created or checked here.
    QString path(const QString &name) const { return QDir(m_home.path()).absoluteFilePath(name); }

    QString makeFolder(const QString &name)
    {
        const QString root = path(name);
        // The mix covers the filter cases: two Perl extensions, a near miss, an unrelated
        // extension, a name without an extension, a dot file and a file in the subfolder "sub".
        for (const char *file : {"run.pl", "Lib.pm", "x.p", "index.html", "README", ".htaccess", "sub/deep.pl"}) {
            // qFatal stops the whole run, because every later check assumes these files exist.
            if (!TestEnv::writeFile(root + QLatin1Char('/') + QLatin1String(file), "text\n"))
                qFatal("cannot write %s/%s", qPrintable(root), file);
        }
        return root;
    }

    std::unique_ptr<TFileExplorerForm> makeExplorer()
    {
        // The form is handed a callback in place of a real opener, so opening a file only records
        // its path.
        auto explorer = std::make_unique<TFileExplorerForm>([this](const QString &file) { m_opened << file; });
        explorer->resize(400, 700);
        // The form is shown so the views get geometry, which visualRect and the simulated mouse
        // clicks need.
        explorer->show();
        return explorer;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The documents folder is the fallback start folder: give it a known place.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        TestEnv::isolateUserConfig();
        QVERIFY(QDir().mkpath(path(QStringLiteral("Documents"))));
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        // Services are fetched once here so they exist before the first test; init fetches them
        // again for each test.
        TestServices::Get();
    }
    void init()
    {
        TestServices::Get();
        m_opened.clear();
    }

    // The list starts where it was left, also across a restart through "settings.dat"; a folder
    // that is gone falls back to the documents folder.
    void startsInLastFolder()
    {
        const QString left = makeFolder(QStringLiteral("left"));
        {
            auto explorer = makeExplorer();
            // With no saved folder, the start is the Documents folder.
            QCOMPARE(explorer->CurrentFolder(), path(QStringLiteral("Documents")));
            explorer->ShowFolder(left);
            QCOMPARE(explorer->CurrentFolder(), left);
        }
        // The inner scope has already destroyed the first explorer, so the folder it last showed
        // is what gets written out.
        TestServices::End(); // written to the file, read anew below
        TestServices::Get();
        {
            auto explorer = makeExplorer();
            QCOMPARE(explorer->CurrentFolder(), left);
            // Waiting for a file to be listed ensures the view has loaded before the tree is
            // checked.
            QTRY_VERIFY_WITH_TIMEOUT(explorer->LocalListView->IsListed(left + QStringLiteral("/run.pl")), 10000);
            // The tree stands on the same folder.
            QCOMPARE(explorer->LocalTreeView->CurrentPath(), left);
        }
        // The saved path still names this folder, so the next start must notice that it is gone
        // and fall back.
        QVERIFY(QDir(left).removeRecursively());
        TestServices::End();
        TestServices::Get();
        auto explorer = makeExplorer();
        QCOMPARE(explorer->CurrentFolder(), path(QStringLiteral("Documents")));
    }

    void treeChoosesListFolder()
    {
        const QString root = makeFolder(QStringLiteral("tree"));
        auto explorer = makeExplorer();
        explorer->ShowFolder(root);
        TShellFolderView *tree = explorer->LocalTreeView;
        TShellFolderView *list = explorer->LocalListView;
        QTRY_VERIFY_WITH_TIMEOUT(tree->IsListed(root + QStringLiteral("/sub")), 10000);
        // The tree holds folders only; the list holds the files of its folder, no folders.
        QVERIFY(!tree->IsListed(root + QStringLiteral("/run.pl")));
        QTRY_VERIFY_WITH_TIMEOUT(list->IsListed(root + QStringLiteral("/run.pl")), 10000);
        QVERIFY(!list->IsListed(root + QStringLiteral("/sub")));

        // Selecting in the tree updates the explorer's folder and LastPath at once; both are
        // compared without waiting, while the list's contents are awaited.
        tree->setCurrentIndex(tree->IndexOf(root + QStringLiteral("/sub")));
        QCOMPARE(explorer->CurrentFolder(), root + QStringLiteral("/sub"));
        QCOMPARE(GetConfiguration().LastPath, root + QStringLiteral("/sub"));
        QTRY_VERIFY_WITH_TIMEOUT(list->IsListed(root + QStringLiteral("/sub/deep.pl")), 10000);
        QVERIFY(!list->IsListed(root + QStringLiteral("/run.pl")));
        // A file made by another program appears by itself.
        QVERIFY(TestEnv::writeFile(root + QStringLiteral("/sub/later.pl"), "text\n"));
        QTRY_VERIFY_WITH_TIMEOUT(list->IsListed(root + QStringLiteral("/sub/later.pl")), 10000);
    }

    // Each row gives the mask text to select, the names that must be listed, and the names that
    // must not be.
    void filterListsFilesByExtension_data()
    {
        QTest::addColumn<QString>("masks");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // Under "perl masks" the data expects x.p to be shown alongside run.pl and Lib.pm.
        QTest::newRow("perl masks") << "*.pl;*.pm" << QStringList{"run.pl", "Lib.pm", "x.p"}
                                    << QStringList{"index.html", "README", ".htaccess"};
        // "*.*" still lists README and .htaccess, but never the folder "sub", because the list
        // holds files only.
        QTest::newRow("everything") << "*.*" << QStringList{"run.pl", "index.html", "README", ".htaccess"}
                                    << QStringList{"sub"};
    }

    void filterListsFilesByExtension()
    {
        QFETCH(QString, masks);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // Each row gets its own folder named from its data tag, so "perl masks" becomes
        // "filter-perl-masks".
        const QString root = makeFolder(QStringLiteral("filter-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        auto explorer = makeExplorer();
        // The filter string alternates caption and mask; SelectMaskText picks an entry by its mask
        // text and fails the test if none matches.
        explorer->FilterEdit->SetFilter(QStringLiteral("Perl Formats|*.pl;*.pm|All Formats|*.*"));
        QVERIFY(explorer->FilterEdit->SelectMaskText(masks));
        explorer->ShowFolder(root);
        for (const QString &name : shown)
            QTRY_VERIFY2_WITH_TIMEOUT(explorer->LocalListView->IsListed(root + QLatin1Char('/') + name), qPrintable(name), 10000);
        // These run only after every shown name has appeared, so the list has loaded and an absent
        // name is truly filtered out.
        for (const QString &name : hidden)
            QVERIFY2(!explorer->LocalListView->IsListed(root + QLatin1Char('/') + name), qPrintable(name));
    }

    // A folder that does not exist lists nothing, rather than the top of the file system.
    void missingFolderListsNothing()
    {
        // A standalone tree view, outside any form.
        TShellFolderView view(svmTree);
        // An empty root still lists entries, which the wait confirms before the missing folder is
        // tried.
        view.SetRootFolder(QString());
        QTRY_VERIFY_WITH_TIMEOUT(view.model()->rowCount(view.rootIndex()) > 0, 10000);
        view.SetRootFolder(path(QStringLiteral("nowhere")));
        // The missing path is kept as the root even though there is nothing to show under it.
        QCOMPARE(view.RootFolder(), path(QStringLiteral("nowhere")));
        QCOMPARE(view.model()->rowCount(view.rootIndex()), 0);
        const QString later = makeFolder(QStringLiteral("later"));
        // Setting the same view to a folder that now exists lists it normally.
        view.SetRootFolder(later);
        QTRY_VERIFY_WITH_TIMEOUT(view.IsListed(later + QStringLiteral("/run.pl")), 10000);
    }

    void doubleClickOpensFiles()
    {
        const QString root = makeFolder(QStringLiteral("open"));
        auto explorer = makeExplorer();
        // The "*.*" mask makes sure run.pl is listed regardless of the filter the saved settings
        // restore.
        explorer->FilterEdit->SetFilter(QStringLiteral("All Formats|*.*"));
        explorer->ShowFolder(root);
        TShellFolderView *list = explorer->LocalListView;
        const QString file = root + QStringLiteral("/run.pl");
        QTRY_VERIFY_WITH_TIMEOUT(list->IsListed(file), 10000);
        const QModelIndex index = list->IndexOf(file);
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // Exactly one entry: the click followed by the double click opens the file once.
        QCOMPARE(m_opened, QStringList{file});
    }

    // The context menu: on at start with the action checked, off after the command; it opens,
    // copies the path and shows the folder, and offers nothing that changes files.
    void contextMenu()
    {
        const QString root = makeFolder(QStringLiteral("menu"));
        auto explorer = makeExplorer();
        QVERIFY(explorer->acContextMenu->isChecked());
        QVERIFY(explorer->LocalTreeView->ContextMenuEnabled());
        QVERIFY(explorer->LocalListView->ContextMenuEnabled());
        // The action toggles the menus on both views together; the second trigger restores them
        // for the checks below.
        explorer->acContextMenu->trigger();
        QVERIFY(!explorer->acContextMenu->isChecked());
        QVERIFY(!explorer->LocalTreeView->ContextMenuEnabled());
        QVERIFY(!explorer->LocalListView->ContextMenuEnabled());
        explorer->acContextMenu->trigger();
        QVERIFY(explorer->LocalListView->ContextMenuEnabled());

        explorer->FilterEdit->SetFilter(QStringLiteral("All Formats|*.*"));
        explorer->ShowFolder(root);
        TShellFolderView *list = explorer->LocalListView;
        const QString file = root + QStringLiteral("/index.html");
        QTRY_VERIFY_WITH_TIMEOUT(list->IsListed(file), 10000);
        QList<QUrl> shownFolders;
        // The URL opener is replaced so "Show in File Manager" records the URL instead of
        // launching anything.
        list->SetUrlOpener([&](const QUrl &url) { shownFolders << url; });
        // The caller owns the returned menu; the unique_ptr deletes it when the test ends.
        std::unique_ptr<QMenu> menu(list->CreateItemMenu(list->IndexOf(file)));
        QStringList captions;
        for (QAction *action : menu->actions())
            captions << action->text();
        // An exact, ordered list, so any extra action, such as one that changes files, fails the
        // test.
        QCOMPARE(captions, (QStringList{"&Open", "Copy &Path", "Show in File Manager"}));
        menu->findChild<QAction *>(QStringLiteral("acItemOpen"))->trigger();
        QCOMPARE(m_opened, QStringList{file});
        menu->findChild<QAction *>(QStringLiteral("acItemCopyPath"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), file);
        menu->findChild<QAction *>(QStringLiteral("acItemShowFolder"))->trigger();
        // The containing folder is shown, not the file itself.
        QCOMPARE(shownFolders, QList<QUrl>{QUrl::fromLocalFile(root)});
    }

    // A wheel turn never switches the filter box, and scrolls a view only while it has the focus.
    void wheelOnlyScrollsFocusedView()
    {
        const QString root = path(QStringLiteral("many"));
        QVERIFY(QDir().mkpath(root));
        // Eighty files overflow the 700-pixel-high list, which gives the scroll bar a non-zero
        // maximum.
        for (int i = 0; i < 80; ++i)
            QVERIFY(TestEnv::writeFile(root + QStringLiteral("/file%1.txt").arg(i), "text\n"));
        auto explorer = makeExplorer();
        // Starting at index 0 of three entries means a wheel turn that switched the filter would
        // show as a changed index.
        explorer->FilterEdit->SetFilter(QStringLiteral("Text|*.txt|B|*.b|All|*.*"));
        explorer->FilterEdit->setCurrentIndex(0);
        explorer->ShowFolder(root);
        TShellFolderView *list = explorer->LocalListView;
        QTRY_VERIFY_WITH_TIMEOUT(list->IsListed(root + QStringLiteral("/file79.txt")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->maximum() > 0, 10000);
        // The window must be active for the setFocus calls below to take effect.
        explorer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(explorer.get()));

        const auto turn = [](QWidget *target) {
            const QPoint centre = target->rect().center();
            // One notch down: an angle delta of -120, sent straight to the target with no buttons
            // or modifiers.
            QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        };
        explorer->FilterEdit->setFocus();
        turn(explorer->FilterEdit);
        QCOMPARE(explorer->FilterEdit->currentIndex(), 0);
        turn(list->viewport());
        // The list does not have the focus yet, so the wheel must leave it at the top.
        QCOMPARE(list->verticalScrollBar()->value(), 0);

        list->setFocus();
        // Waiting, because the focus change may need events to be processed first.
        QTRY_VERIFY(list->hasFocus());
        turn(list->viewport());
        QVERIFY(list->verticalScrollBar()->value() > 0);
    }
};

// QTEST_MAIN provides the application and main; the moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(tst_fileExplorer)
#include "tst_fileExplorer.moc"
