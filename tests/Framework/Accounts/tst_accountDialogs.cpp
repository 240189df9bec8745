/*
 * Tests the FTP account list and editor through the dialogs the program opens itself.
 * ExecFtpAccounts opens the manager, and the prompter's OnDialog hands each dialog to m_onManager
 * or m_onEditor. Those handlers click buttons and return the dialog's result. Each test starts
 * from an empty account store, and results are checked both through the account manager and in the
 * raw bytes of accounts.dat. Message boxes are recorded in m_boxes and answered Yes.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Accounts/tvAccountCommands.h"
#include "Accounts/tvFtpAccountForm.h"
#include "Accounts/tvFtpManagerForm.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "ftp/TFtpAccountManager.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <functional>

// The FTP account list and editor driven through their dialogs, with "accounts.dat" read back.
class tst_accountDialogs : public QObject
{
    Q_OBJECT

private:
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // Run when the prompter is handed a manager dialog; when it is empty, the dialog is rejected
    // without being touched. Reset before every test.
    std::function<int(TFtpManagerForm &)> m_onManager;
    std::function<int(TFtpAccountForm &)> m_onEditor;
    // Texts of every message box, cleared in init.
    QStringList m_boxes;

    // Buttons are found by object name, not by caption; a missing button fails the test.
    static void click(QWidget &dialog, const char *button)
    {
        auto *b = dialog.findChild<QPushButton *>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        b->click();
    }

    static QByteArray accountsFile()
    {
        QFile file(UserFolder() + QStringLiteral("accounts.dat"));
        // Empty when the file cannot be opened, so contains checks then fail instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes straight through the manager, bypassing the dialogs, so tests can start from known
    // accounts that all share one host and password.
    static QUuid writeAccount(const QString &name, const QString &user = QStringLiteral("someone"))
    {
        TFtpAccount account;
        account.Guid = QUuid::createUuid();
        account.Name = name;
        account.Host = QStringLiteral("ftp.example.org");
        account.User = user;
        account.Pass = QStringLiteral("secret");
        GetFtpAccountManager().WriteAccount(account);
        return account.Guid;
    }

    // Item texts in the order the list shows them.
    static QStringList listed(const TFtpManagerForm &form)
    {
        QStringList names;
        for (int i = 0; i < form.AccountList->count(); ++i)
            names << form.AccountList->item(i)->text();
        return names;
    }

    static void select(TFtpManagerForm &form, const QString &name)
    {
        // Exactly one item must carry the name, so a duplicate or missing name fails the test.
        const auto items = form.AccountList->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        form.AccountList->setCurrentItem(items.first());
    }

    // Fills the editor as a user would, typing into the fields.
    static void fill(TFtpAccountForm &form, const QString &name, const QString &host, const QString &user,
                     const QString &pass)
    {
        // The fields are cleared first so the typed text replaces any default; keyClicks goes
        // through the same key events a user produces.
        for (QLineEdit *edit : {form.AccName, form.AccHost, form.AccUser, form.AccPass})
            edit->clear();
        QTest::keyClicks(form.AccName, name);
        QTest::keyClicks(form.AccHost, host);
        QTest::keyClicks(form.AccUser, user);
        QTest::keyClicks(form.AccPass, pass);
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        // Any question is answered Yes, so it would be agreed to; tests that expect no boxes check
        // m_boxes.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_boxes << text;
            return TMessageAnswer::Yes;
        };
        // Dispatches on the dialog's type; a dialog of any other type is rejected.
        m_prompter.OnDialog = [this](QDialog &dialog) {
            if (auto *manager = qobject_cast<TFtpManagerForm *>(&dialog))
                return m_onManager ? m_onManager(*manager) : int(QDialog::Rejected);
            if (auto *editor = qobject_cast<TFtpAccountForm *>(&dialog))
                return m_onEditor ? m_onEditor(*editor) : int(QDialog::Rejected);
            return int(QDialog::Rejected);
        };
    }

    void init()
    {
        TestServices::Get();
        // Every stored account is deleted before each test, so lists start empty and their order
        // is known.
        for (const TFtpAccountListEntry &entry : GetFtpAccountManager().ListAccounts())
            GetFtpAccountManager().DeleteAccount(entry.Guid);
        m_boxes.clear();
        // Handlers left over from an earlier test would otherwise answer this test's dialogs.
        m_onManager = {};
        m_onEditor = {};
    }

    void addedAccountIsStoredEnciphered()
    {
        QStringList shown;
        QUuid added;
        m_onEditor = [&](TFtpAccountForm &form) {
            // A new account shows the defaults; the password is never shown in clear.
            [&] {
                QCOMPARE(form.AccPass->echoMode(), QLineEdit::Password);
                QCOMPARE(form.AccRdir->text(), QStringLiteral("/"));
                QCOMPARE(form.AccPort->value(), 21);
                QVERIFY(form.AccPasv->isChecked());
                QVERIFY(!form.AccPrxy->isChecked());
            }();
            fill(form, QStringLiteral("Home site"), QStringLiteral("FTP.Example.ORG"), QStringLiteral("webmaster"),
                 QStringLiteral("Pa55-word"));
            // A port and proxy setting other than the defaults, so the stored values prove they
            // were taken from the form.
            form.AccPort->setValue(2121);
            form.AccPrxy->setChecked(true);
            click(form, "Apply");
            // The GUID is read after Apply, once the account has been written.
            added = form.AccountGuid();
            return form.result();
        };
        m_onManager = [&](TFtpManagerForm &form) {
            click(form, "AddAccount");
            shown = listed(form);
            click(form, "Apply");
            return form.result();
        };
        // Runs the whole flow: the manager opens, its Add button opens the editor, and the call
        // returns after both have closed.
        ExecFtpAccounts();

        QCOMPARE(shown, QStringList{QStringLiteral("Home site")});
        QVERIFY(!added.isNull());
        const TFtpAccount stored = GetFtpAccountManager().ReadAccount(added);
        // The host was typed as FTP.Example.ORG but is stored in lower case.
        QCOMPARE(stored.Host, QStringLiteral("ftp.example.org")); // typed in mixed case
        QCOMPARE(stored.User, QStringLiteral("webmaster"));
        QCOMPARE(stored.Pass, QStringLiteral("Pa55-word"));
        QCOMPARE(stored.Port, 2121);
        QVERIFY(stored.Prxy);

        const QByteArray raw = accountsFile();
        // The file names the account by its GUID in upper case within braces and holds the host in
        // clear, but holds neither the password nor the user name.
        QVERIFY(raw.contains(added.toString(QUuid::WithBraces).toUpper().toLatin1()));
        QVERIFY(raw.contains("ftp.example.org"));
        QVERIFY2(!raw.contains("Pa55-word"), raw.constData());
        QVERIFY2(!raw.contains("webmaster"), raw.constData());
        QVERIFY(m_boxes.isEmpty());
    }

    void emptyFieldIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        // Each row names a required field by its object name.
        QTest::newRow("description") << QStringLiteral("AccName");
        QTest::newRow("host") << QStringLiteral("AccHost");
        QTest::newRow("remote directory") << QStringLiteral("AccRdir");
        QTest::newRow("login") << QStringLiteral("AccUser");
        QTest::newRow("password") << QStringLiteral("AccPass");
    }

    void emptyFieldIsRefused()
    {
        QFETCH(QString, field);
        TFtpAccountForm form;
        const QUuid guid = QUuid::createUuid();
        form.LoadAccount(guid);
        fill(form, QStringLiteral("Site"), QStringLiteral("host"), QStringLiteral("user"), QStringLiteral("pw"));
        auto *edit = form.findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // Only this field is emptied, after all the others were filled.
        edit->clear();
        form.show();
        form.DoApply();

        QVERIFY(form.result() != QDialog::Accepted);
        QVERIFY(IsMarkedInvalid(edit));
        // A field marked invalid gets a red base colour.
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::red));
        // Another field stays unmarked: AccHost when the empty field is AccName, and AccName
        // otherwise.
        QVERIFY(!IsMarkedInvalid(form.AccName == edit ? form.AccHost : form.AccName));
        // A refused Apply stores nothing.
        QVERIFY(!GetFtpAccountManager().AccountExists(guid));

        // Entering the field gives it its normal colour again; filling it lets Apply through.
        form.activateWindow();
        // The window must be active for focus changes to produce focus events.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus moves elsewhere first, so that focusing the field is a real change of focus.
        form.AccPort->setFocus();
        edit->setFocus();
        QTRY_VERIFY(!IsMarkedInvalid(edit));
        QTest::keyClicks(edit, QStringLiteral("x"));
        form.DoApply();
        // After the fix the Apply is accepted at once and the account is stored.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(GetFtpAccountManager().AccountExists(guid));
    }

    void editAndDeleteFromTheList()
    {
        // Written out of name order: the list sorts by name and shows the nameless account as
        // Untitled.
        const QUuid beta = writeAccount(QStringLiteral("Beta"));
        const QUuid alpha = writeAccount(QStringLiteral("Alpha"));
        const QUuid nameless = writeAccount(QString());
        QStringList before, afterEdit, afterDelete;
        QString editorUser, editorPass;
        m_onEditor = [&](TFtpAccountForm &form) {
            editorUser = form.AccUser->text();
            editorPass = form.AccPass->text();
            form.AccName->setText(QStringLiteral("Zeta"));
            click(form, "Apply");
            return form.result();
        };
        m_onManager = [&](TFtpManagerForm &form) {
            before = listed(form);
            // Edit and Delete do nothing without a selection.
            form.AccountList->setCurrentItem(nullptr);
            form.EditAccount();
            form.DeleteAccount();
            select(form, QStringLiteral("Alpha"));
            // The editor renames Alpha to Zeta, which moves it to the end of the sorted list.
            click(form, "EditAccount");
            afterEdit = listed(form);
            select(form, QStringLiteral("Beta"));
            click(form, "DeleteAccount");
            afterDelete = listed(form);
            // Cancel on the manager undoes neither the edit nor the delete, both of which were
            // stored at once.
            click(form, "Cancel");
            return form.result();
        };
        ExecFtpAccounts();

        // Untitled sorts after Beta, and Zeta after Untitled.
        QCOMPARE(before, (QStringList{"Alpha", "Beta", "Untitled"}));
        QCOMPARE(editorUser, QStringLiteral("someone"));
        QCOMPARE(editorPass, QStringLiteral("secret"));
        QCOMPARE(afterEdit, (QStringList{"Beta", "Untitled", "Zeta"}));
        QCOMPARE(afterDelete, (QStringList{"Untitled", "Zeta"}));
        QCOMPARE(GetFtpAccountManager().ReadAccount(alpha).Name, QStringLiteral("Zeta"));
        // The editor showed the stored password, and applying without changing it keeps it.
        QCOMPARE(GetFtpAccountManager().ReadAccount(alpha).Pass, QStringLiteral("secret"));
        QVERIFY(!GetFtpAccountManager().AccountExists(beta));
        QVERIFY(GetFtpAccountManager().AccountExists(nameless));
        // The deleted account's GUID is gone from the file.
        QVERIFY(!accountsFile().contains(beta.toString(QUuid::WithBraces).toUpper().toLatin1()));
        QVERIFY(m_boxes.isEmpty()); // deleting asks nothing
    }

    void cancelledEditorChangesNothing()
    {
        const QUuid guid = writeAccount(QStringLiteral("Kept"));
        m_onEditor = [](TFtpAccountForm &form) {
            form.AccName->setText(QStringLiteral("Changed"));
            click(form, "Cancel");
            return form.result();
        };
        QStringList shown;
        m_onManager = [&](TFtpManagerForm &form) {
            select(form, QStringLiteral("Kept"));
            // Double-clicking an item opens the editor, the same as Edit.
            emit form.AccountList->itemDoubleClicked(form.AccountList->currentItem());
            shown = listed(form);
            // The manager is rejected; the check is on what the cancelled editor left behind.
            return int(QDialog::Rejected);
        };
        ExecFtpAccounts();
        QCOMPARE(shown, QStringList{QStringLiteral("Kept")});
        QCOMPARE(GetFtpAccountManager().ReadAccount(guid).Name, QStringLiteral("Kept"));
    }

    void proxyPage()
    {
        TConfiguration &config = GetConfiguration();
        // The stored values are set directly before the dialog opens, so the page must load them.
        config.ProxyType = 0;
        config.ProxyHost = QStringLiteral("old.proxy");
        config.SetProxyUser(QStringLiteral("old"));
        config.SetProxyPass(QStringLiteral("oldpw"));
        config.ProxyPort = 21;

        TFtpManagerForm form;
        form.show();
        form.ProxyOptions();
        QVERIFY(form.ProxyPageShown());
        // Six proxy types; item 3's text is compared exactly as shown.
        QCOMPARE(form.ProxyTypeBox->count(), 6);
        QCOMPARE(form.ProxyTypeBox->itemText(3), QStringLiteral("Open (Send command OPEN)'"));
        QCOMPARE(form.ProxyHostEdit->text(), QStringLiteral("old.proxy"));
        QCOMPARE(form.ProxyUserEdit->text(), QStringLiteral("old"));
        QCOMPARE(form.ProxyPassEdit->echoMode(), QLineEdit::Password);

        // Cancel on the proxy page goes back to the list and keeps the stored values.
        form.ProxyHostEdit->setText(QStringLiteral("typed.proxy"));
        // Cancel on the proxy page only leaves the page; the dialog stays open.
        click(form, "Cancel");
        QVERIFY(!form.ProxyPageShown());
        QVERIFY(form.isVisible());
        QCOMPARE(config.ProxyHost, QStringLiteral("old.proxy"));

        // Apply stores the page (names trimmed, enciphered) and goes back to the list page.
        form.ProxyOptions();
        // Proxy type index 4, stored as the number 4.
        form.ProxyTypeBox->setCurrentIndex(4);
        form.ProxyHostEdit->setText(QStringLiteral("proxy.local"));
        form.ProxyUserEdit->setText(QStringLiteral("  agent  "));
        form.ProxyPassEdit->setText(QStringLiteral(" pw "));
        form.ProxyPort->setValue(8021);
        click(form, "Apply");
        QVERIFY(!form.ProxyPageShown());
        QVERIFY(form.isVisible());
        QCOMPARE(config.ProxyType, 4);
        QCOMPARE(config.ProxyHost, QStringLiteral("proxy.local"));
        QCOMPARE(config.ProxyUser(), QStringLiteral("agent"));
        QCOMPARE(config.ProxyPass(), QStringLiteral("pw"));
        // StoredProxyUser is the enciphered form, which must not contain the name in clear.
        QVERIFY(!config.StoredProxyUser().contains(QStringLiteral("agent")));
        QCOMPARE(config.ProxyPort, 8021);

        // On the list page Apply closes the dialog with OK.
        click(form, "Apply");
        // The second Apply, made on the list page, accepts and closes the dialog.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
    }
};

// QTEST_MAIN creates the application object and runs each private slot in order.
QTEST_MAIN(tst_accountDialogs)
#include "tst_accountDialogs.moc"
