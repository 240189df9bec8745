/*
 * Tests the project manager and project options dialogs against the project store and the FTP
 * account store in an isolated user configuration. The prompter's dialog handler picks
 * m_onManager, m_onOptions or m_onAccount by dialog type; each test-set lambda fills in fields,
 * clicks buttons by object name and returns the dialog's result. Message boxes are recorded in
 * m_boxes and answered Ok. init clears all three handlers, so any dialog a test does not expect is
 * rejected. Some tests go through ExecNewProject, ExecProjectOptions and ExecOpenProject; others
 * build a TProjectOptionsForm directly, call DoApply and read back from GetProjectManager,
 * GetActiveProject and the configuration.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Accounts/tvFtpAccountForm.h"
#include "Projects/tvProjectCommands.h"
#include "Projects/tvProjectManagerForm.h"
#include "Projects/tvProjectOptionsForm.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "ftp/TFtpAccountManager.h"
#include "http/tvHttpModule.h"
#include "projects/tvProjectManager.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

// The project manager and project options dialogs on real "projects.dat" and "accounts.dat" files.
class tst_projectDialogs : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Absolute path of an existing "root" subfolder of the temporary folder, used wherever a valid
    // local path is needed.
    QString m_root;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    std::function<int(TProjectManagerForm &)> m_onManager;
    std::function<int(TProjectOptionsForm &)> m_onOptions;
    std::function<int(TFtpAccountForm &)> m_onAccount;
    // Text of each message box shown since init; tests expect it to stay empty.
    QStringList m_boxes;

    // Finds the button by object name. A missing button fails the test and skips the click.
    static void click(QWidget &dialog, const char *button)
    {
        auto *b = dialog.findChild<QAbstractButton *>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        b->click();
    }

    // Stores a complete account under a fresh GUID and returns that GUID so tests can compare it
    // with a project's account.
    static QUuid writeAccount(const QString &name)
    {
        TFtpAccount account;
        account.Guid = QUuid::createUuid();
        account.Name = name;
        account.Host = QStringLiteral("ftp.example.org");
        account.User = QStringLiteral("user");
        account.Pass = QStringLiteral("pw");
        GetFtpAccountManager().WriteAccount(account);
        return account.Guid;
    }

    static void selectAccount(TProjectOptionsForm &form, const QString &name)
    {
        const int index = form.cmFtpAccount->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        form.cmFtpAccount->setCurrentIndex(index);
    }

    // A complete, valid set of values for an internal-server project on the temporary folder.
    void fillValid(TProjectOptionsForm &form, const QString &name)
    {
        form.cmHttpServer->setCurrentIndex(pskInternal);
        form.edProjectName->setText(name);
        form.edLocalURL->clear();
        QTest::keyClicks(form.edLocalURL, QStringLiteral("HTTP://127.0.0.1/Site/"));
        // m_root was created in initTestCase, so the local path check passes.
        form.edLocalPath->setText(m_root);
        form.edRemoteURL->setText(QStringLiteral("http://www.example.org/"));
        form.edRemotePath->setText(QStringLiteral("/htdocs/"));
    }

    // Item texts in list order, used to compare the list before and after each manager action.
    static QStringList listed(const TProjectManagerForm &form)
    {
        QStringList names;
        for (int i = 0; i < form.ProjectList->count(); ++i)
            names << form.ProjectList->item(i)->text();
        return names;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        TestServices::Get();
        QVERIFY(m_dir.isValid());
        // Absolute, so it compares equal with the QDir::absolutePath values read back later.
        m_root = QDir(m_dir.path()).absoluteFilePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(m_root));
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_boxes << text;
            return TMessageAnswer::Ok;
        };
        m_prompter.OnDialog = [this](QDialog &dialog) {
            if (auto *manager = qobject_cast<TProjectManagerForm *>(&dialog))
                return m_onManager ? m_onManager(*manager) : int(QDialog::Rejected);
            if (auto *options = qobject_cast<TProjectOptionsForm *>(&dialog))
                return m_onOptions ? m_onOptions(*options) : int(QDialog::Rejected);
            if (auto *account = qobject_cast<TFtpAccountForm *>(&dialog))
                return m_onAccount ? m_onAccount(*account) : int(QDialog::Rejected);
            return int(QDialog::Rejected);
        };
        // Opening an internal-server project starts the server: keep it off the usual port.
        GetConfiguration().SetPort(int(20000 + QRandomGenerator::global()->bounded(20000)));
    }

    void cleanupTestCase()
    {
        if (true)
            TestServices::Get().HttpModule().RestartServer(false);
    }

    void init()
    {
        TestServices::Get();
        m_boxes.clear();
        m_onManager = {};
        m_onOptions = {};
        m_onAccount = {};
    }

    void newProjectIsStoredReopenedAndActive()
    {
        writeAccount(QStringLiteral("First account"));
        const QUuid account = writeAccount(QStringLiteral("Project account"));
        QUuid created;
        m_onOptions = [&](TProjectOptionsForm &form) {
            // Wrapped in an immediately called void lambda because a failing QCOMPARE returns from
            // the function it is in, and the outer handler must return an int.
            [&] {
                QCOMPARE(form.cmFtpAccount->itemText(0), QStringLiteral("-- None --"));
                QCOMPARE(form.cmFtpAccount->currentIndex(), 0);
                QCOMPARE(form.edLocalURL->echoMode(), QLineEdit::Normal);
                fillValid(form, QStringLiteral("Web site"));
                selectAccount(form, QStringLiteral("Project account"));
            }();
            click(form, "Apply");
            // Read after Apply, when the form holds the new project's id; it is checked for null
            // afterwards.
            created = form.ProjectGuid();
            return form.result();
        };
        ExecNewProject();
        QVERIFY(!created.isNull());

        TProjectManager &store = GetProjectManager();
        store.SelectProject(created);
        QCOMPARE(store.ReadProjectName(), QStringLiteral("Web site"));
        QCOMPARE(store.ReadLocalURL(), QStringLiteral("http://127.0.0.1/site/"));
        QCOMPARE(QDir(store.ReadLocalPath()).absolutePath(), m_root);
        QCOMPARE(store.ReadFTPAccount(), account);
        QCOMPARE(store.ReadHttpServer(), pskInternal);

        // Applying a new project opens it: it becomes the active project and its root is served.
        QCOMPARE(GetActiveProject().ProjectGuid(), created);
        // The active project's document root is the local path with a trailing slash.
        QCOMPARE(GetActiveProject().GetDocumentRoot(), m_root + QLatin1Char('/'));
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
        QVERIFY(TestServices::Get().HttpModule().IsRunning());

        // "Project Options..." shows the active project's values again.
        QStringList shown;
        m_onOptions = [&](TProjectOptionsForm &form) {
            // Seven values in dialog order; index 6 is the FTP account.
            shown << form.edProjectName->text() << form.edLocalURL->text() << QDir(form.edLocalPath->text()).absolutePath()
                  << form.cmHttpServer->currentText() << form.edRemoteURL->text() << form.edRemotePath->text()
                  << form.cmFtpAccount->currentText();
            click(form, "Cancel");
            return form.result();
        };
        ExecProjectOptions();
        QCOMPARE(shown, (QStringList{"Web site", "http://127.0.0.1/site/", m_root, "-- Internal HTTP Server --",
                                     "http://www.example.org/", "/htdocs/", "Project account"}));

        // A project whose account was deleted shows "-- None --".
        QVERIFY(GetFtpAccountManager().DeleteAccount(account));
        shown.clear();
        // The same options handler runs again and refills shown.
        ExecProjectOptions();
        QCOMPARE(shown.value(6), QStringLiteral("-- None --"));
    }

    void invalidInputIsMarked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        // Each row sets one field to a bad value under one server kind and says whether Apply
        // should still accept.
        QTest::newRow("empty name") << int(pskInternal) << QStringLiteral("edProjectName") << QStringLiteral("") << false;
        QTest::newRow("empty local url") << int(pskInternal) << QStringLiteral("edLocalURL") << QStringLiteral("") << false;
        QTest::newRow("missing root") << int(pskInternal) << QStringLiteral("edLocalPath") << QStringLiteral("/no/such/folder") << false;
        QTest::newRow("missing root, 3rd party") << int(pskExternal) << QStringLiteral("edLocalPath") << QStringLiteral("/no/such/folder") << false;
        QTest::newRow("empty remote url") << int(pskNone) << QStringLiteral("edRemoteURL") << QStringLiteral("") << false;
        QTest::newRow("empty remote path") << int(pskInternal) << QStringLiteral("edRemotePath") << QStringLiteral("") << false;
        // Under pskNone the local path field is disabled and left as filled, so an empty local
        // side is accepted.
        QTest::newRow("no local side without server") << int(pskNone) << QStringLiteral("edLocalPath") << QStringLiteral("") << true;
    }

    void invalidInputIsMarked()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        // A fresh GUID, so the later store check can only find a project written by this form.
        const QUuid guid = QUuid::createUuid();
        TProjectOptionsForm form;
        form.LoadProject(guid);
        fillValid(form, QStringLiteral("Checked"));
        // Switching the kind replaces the local fields, so the URL and path are set again
        // afterwards.
        form.cmHttpServer->setCurrentIndex(kind);
        form.edLocalURL->setText(QStringLiteral("http://127.0.0.1/"));
        form.edLocalPath->setText(m_root);
        auto *edit = form.findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // Disabled fields keep their value, which is what makes the last data row pass.
        if (edit->isEnabled())
            edit->setText(value);
        form.DoApply();

        QCOMPARE(form.result() == QDialog::Accepted, accepted);
        QCOMPARE(IsMarkedInvalid(edit), !accepted);
        bool stored = false;
        for (const TProjectListEntry &entry : GetProjectManager().ListProjects())
            stored = stored || entry.Guid == guid;
        QCOMPARE(stored, accepted);
        // When Apply is refused, the window is shown and made active so that focus events arrive.
        // Moving focus from the combo box into the marked edit must clear the mark, and the header
        // then shows the edit's tooltip.
        if (!accepted) {
            form.show();
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            form.cmHttpServer->setFocus();
            edit->setFocus();
            QTRY_VERIFY(!IsMarkedInvalid(edit));
            QCOMPARE(form.headerComment(), edit->toolTip());
        }
    }

    void serverKindKeepsEachKindsValues()
    {
        TConfiguration &config = GetConfiguration();
        // The application-wide URL and path that the 3rd-party kind shows in place of the
        // project's own.
        config.ServerUrl = QStringLiteral("http://localhost:8080/");
        config.DocumentPath = m_root;
        const QUuid guid = QUuid::createUuid();
        TProjectOptionsForm form;
        form.LoadProject(guid);
        fillValid(form, QStringLiteral("Kinds"));
        // A typed URL, used to check that switching away and back to the internal kind restores
        // it.
        form.edLocalURL->setText(QStringLiteral("http://typed/"));

        form.cmHttpServer->setCurrentIndex(pskExternal);
        QCOMPARE(form.edLocalURL->text(), QStringLiteral("http://localhost:8080/"));
        QCOMPARE(form.edLocalPath->text(), m_root);
        form.cmHttpServer->setCurrentIndex(pskNone);
        QVERIFY(form.edLocalURL->text().isEmpty() && !form.edLocalURL->isEnabled());
        QVERIFY(form.edLocalPath->text().isEmpty() && !form.edLocalPath->isEnabled());
        form.cmHttpServer->setCurrentIndex(pskInternal);
        QCOMPARE(form.edLocalURL->text(), QStringLiteral("http://typed/"));
        QVERIFY(form.edLocalURL->isEnabled());

        // Applying with the 3rd-party kind changes the application's settings, not the project.
        form.cmHttpServer->setCurrentIndex(pskExternal);
        form.edLocalURL->setText(QStringLiteral("http://other:81/"));
        form.DoApply();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(config.ServerUrl, QStringLiteral("http://other:81/"));
        TProjectManager &store = GetProjectManager();
        store.SelectProject(guid);
        QCOMPARE(store.ReadHttpServer(), pskExternal);
        // The project section is named by the braced, upper-case GUID; no LocalURL key is written
        // for a 3rd-party project.
        QVERIFY(!store.IniFile().ValueExists(guid.toString(QUuid::WithBraces).toUpper(), QStringLiteral("LocalURL")));
    }

    void accountButtonAddsAndSelects()
    {
        TProjectOptionsForm form;
        form.LoadProject(QUuid::createUuid());
        m_onAccount = [](TFtpAccountForm &editor) {
            editor.AccName->setText(QStringLiteral("Made here"));
            editor.AccHost->setText(QStringLiteral("h"));
            editor.AccUser->setText(QStringLiteral("u"));
            editor.AccPass->setText(QStringLiteral("p"));
            click(editor, "Apply");
            return editor.result();
        };
        // The button opens the account editor through the prompter; the account made there is
        // added to the box and selected.
        click(form, "btFtpAccount");
        QCOMPARE(form.cmFtpAccount->currentText(), QStringLiteral("Made here"));
        QVERIFY(GetFtpAccountManager().AccountExists(form.FtpAccountGuid()));

        // Cancelled: no account is made and the box keeps its selection.
        const int before = form.cmFtpAccount->count();
        // Index 0 is "-- None --", so after a cancelled editor the project still has no account
        // and its GUID stays null.
        form.cmFtpAccount->setCurrentIndex(0);
        m_onAccount = [](TFtpAccountForm &editor) { return int(QDialog::Rejected); };
        click(form, "btFtpAccount");
        QCOMPARE(form.cmFtpAccount->count(), before);
        QCOMPARE(form.cmFtpAccount->currentIndex(), 0);
        QVERIFY(form.FtpAccountGuid().isNull());
    }

    void managerCreatesRemovesAndOpens()
    {
        // Written and flushed straight to the store so that the manager lists it when it opens.
        const QUuid target = QUuid::createUuid();
        TProjectManager &store = GetProjectManager();
        store.SelectProject(target);
        store.WriteProjectName(QStringLiteral("Open me"));
        store.WriteHttpServer(pskNone);
        QVERIFY(store.FlushProjects());
        QStringList afterNew, afterRemove;
        QUuid opened;
        // Runs when the manager's NewProject button opens the options dialog; it creates a project
        // with no server.
        m_onOptions = [&](TProjectOptionsForm &form) {
            fillValid(form, QStringLiteral("Zz last"));
            form.cmHttpServer->setCurrentIndex(pskNone);
            click(form, "Apply");
            return form.result();
        };
        m_onManager = [&](TProjectManagerForm &form) {
            const QStringList before = listed(form);
            click(form, "NewProject");
            afterNew = listed(form);
            [&] {
                // The new project is added at the end and the existing entries keep their order.
                QCOMPARE(afterNew.mid(0, before.size()), before);
                QCOMPARE(afterNew.size(), before.size() + 1);
            }();
            // Nothing selected: Remove does nothing.
            form.ProjectList->setCurrentItem(nullptr);
            click(form, "RemoveProject");
            [&] { QCOMPARE(listed(form), afterNew); }();
            // Selects the last row, the project just created, so Remove deletes it.
            form.ProjectList->setCurrentRow(form.ProjectList->count() - 1);
            click(form, "RemoveProject");
            afterRemove = listed(form);
            form.ProjectList->setCurrentRow(afterRemove.indexOf(QStringLiteral("Open me")));
            // Read before Open, while the selection is still in the list.
            opened = form.SelectedProject();
            click(form, "OpenProject");
            return form.result();
        };
        ExecOpenProject();
        QCOMPARE(afterNew.last(), QStringLiteral("Zz last"));
        QVERIFY(!afterRemove.contains(QStringLiteral("Zz last")));
        QCOMPARE(opened, target);
        // Opening makes the chosen project active with its stored server kind.
        QCOMPARE(GetActiveProject().ProjectGuid(), target);
        QCOMPARE(GetActiveProject().ServerKind(), pskNone);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    }
};

QTEST_MAIN(tst_projectDialogs)
#include "tst_projectDialogs.moc"
