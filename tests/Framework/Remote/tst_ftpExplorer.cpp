/*
 * Runs the FTP explorer against a local FtpTestServer through its connect, list, navigate, chmod,
 * delete, make-directory, open and save commands. It covers both a standalone TFtpExplorerForm and
 * the dialog that the main form's remote Open and Save As actions raise. Windows are answered by
 * the shared TTestPrompter: OnDialog handlers drive an explorer inside a dialog, TAnswers records
 * message boxes and answers questions, and OnText supplies typed names. TEnded collects the
 * explorer's CommandEnded signals so a test can wait for a named command such as "connect" or
 * "list". initTestCase registers two accounts once and init rebuilds the same server folder before
 * every test; results are checked on the server's disk, in the transfer log and in the rows.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "FtpTestServer.h"
#include "TestEnv.h"

#include "Documents/tvEditorForm.h"
#include "Remote/tvFtpBrowserFrame.h"
#include "Remote/tvFtpExplorerForm.h"
#include "Remote/TFtpPermissionForm.h"
#include "Remote/tvRemoteCommands.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvProgressForm.h"
#include "Widgets/tvToolWindows.h"
#include "ftp/TFtpClient.h"
#include "ftp/TFtpTransferLog.h"
#include "ftp/TFtpAccountManager.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <sys/stat.h>

#include <memory>

namespace {

// A file that cannot be opened yields the marker "<missing>", so a comparison fails visibly
// instead of matching an empty file.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Reads the permission bits, masked to 0777, straight from the server's disk, so a mode the client
// asked for can be checked; -1 when stat fails.
int ModeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Records the boxes' texts and answers questions by a rule, while it lives.
struct TAnswers
{
    TTestPrompter &prompter;
    QStringList questions;
    QStringList errors;
    // By default every question is answered Yes.
    std::function<bool(const QString &)> yes = [](const QString &) { return true; };
    explicit TAnswers(TTestPrompter &prompter_) : prompter(prompter_)
    {
        // Any message that is not a question is stored as an error and acknowledged with Ok;
        // questions are stored and answered by calling yes on their text, which a test may replace
        // after construction.
        prompter.OnMessage = [this](TMessageKind kind, const QString &text, const QString &, bool) {
            if (kind != TMessageKind::Question) {
                errors << text;
                return TMessageAnswer::Ok;
            }
            questions << text;
            return yes(text) ? TMessageAnswer::Yes : TMessageAnswer::No;
        };
    }
    // The handler captures this, so it is removed when the recorder dies, keeping the prompter
    // from calling into a dead object.
    ~TAnswers() { prompter.OnMessage = {}; }
};

// The commands an explorer finished, in order.
struct TEnded
{
    QList<QPair<QString, bool>> list;
    QMetaObject::Connection connection;
    explicit TEnded(TFtpExplorerForm &explorer)
    {
        // The lambda captures this; the connection is also dropped in the destructor because the
        // recorder goes out of scope while the explorer still lives.
        connection = QObject::connect(&explorer, &TFtpExplorerForm::CommandEnded, &explorer,
                                      [this](const QString &command, bool ok) { list.append({command, ok}); });
    }
    ~TEnded() { QObject::disconnect(connection); }
    // Copies are forbidden because the connected lambda would keep feeding the original's list,
    // not the copy's.
    TEnded(const TEnded &) = delete;
    TEnded &operator=(const TEnded &) = delete;
    // Waits until 'command' ended (again); returns whether it ended with success.
    bool Wait(const QString &command, int ms = 20000)
    {
        // Only endings recorded after this call count: a command that ended before Wait was
        // entered is not seen and the call times out. On a new ending, the latest entry for that
        // command decides the result, so false means either a timeout or a failed command.
        const qsizetype before = count(command);
        if (!QTest::qWaitFor([&] { return count(command) > before; }, ms))
            return false;
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (list.at(i).first == command)
                return list.at(i).second;
        return false;
    }
    // Counts every recorded ending of the command, successful or not; tests poll it directly when
    // an ending may come during the triggering call.
    qsizetype count(const QString &command) const
    {
        return std::count_if(list.begin(), list.end(), [&](const auto &e) { return e.first == command; });
    }
};

// Names of the rows from column 0, in display order.
QStringList RowNames(TFtpExplorerForm &explorer)
{
    QStringList names;
    for (QTreeWidgetItem *item : explorer.FtpBrowser->Items())
        names << item->text(0);
    return names;
}

// Replaces the selection with the named rows. A missing name fails the test through QVERIFY2,
// which returns from this helper only.
void Select(TFtpExplorerForm &explorer, const QStringList &names)
{
    explorer.FtpBrowser->RemoteView->clearSelection();
    for (const QString &name : names) {
        QTreeWidgetItem *item = explorer.FtpBrowser->FindItem(name);
        QVERIFY2(item, qPrintable(name));
        item->setSelected(true);
    }
}

QStringList LogLines(TFtpExplorerForm &explorer) { return explorer.FtpBrowser->Log().Lines(); }

// Presses the explorer's action button (Open/Save) and waits for its dialog to end; Rejected when
// it does not end in time.
int clickActionAndWait(QDialog &dialog, TFtpExplorerForm &explorer)
{
    // The finished handler is connected before the click, so a dialog that closes during the click
    // is still seen.
    bool finished = false;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
    explorer.ActionButton->click();
    // On a 20 s timeout the helper reports Rejected; otherwise it returns the dialog's own result.
    if (!QTest::qWaitFor([&] { return finished; }, 20000))
        return int(QDialog::Rejected);
    return dialog.result();
}

} // namespace

class TestFtpExplorer : public QObject
{
    Q_OBJECT

    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // One server for the whole test object; init rebuilds its root before each test.
    FtpTestServer m_server;
    // Ids of the accounts registered in initTestCase: m_named logs in with the test user's
    // credentials, m_anonymous has them cleared.
    QUuid m_named;
    QUuid m_anonymous;

    // Path of a name on the server's disk, used to set up and inspect files behind the client's
    // back.
    QString Remote(const QString &name) const { return m_server.FilePath(name); }

    // "Open From FTP..." of one file of the named account, as the user does it in the dialog.
    TEditorForm *OpenFromFtp(TCustomMainForm &form, const QString &name, QUuid account = {})
    {
        // A null account means the named one.
        if (account.isNull())
            account = m_named;
        // The handler runs when the action opens its dialog and captures locals by reference, so
        // it is cleared as soon as trigger returns.
        m_prompter.OnDialog = [&](QDialog &dialog) {
            auto *explorer = dialog.findChild<TFtpExplorerForm *>();
            if (!explorer)
                return int(QDialog::Rejected);
            TEnded ended(*explorer);
            explorer->SelectAccount(account);
            explorer->ExecConnectFTP();
            // Gives up with Rejected if connecting fails or the file is not listed.
            if (!ended.Wait(QStringLiteral("connect")) || !explorer->FtpBrowser->FindItem(name))
                return int(QDialog::Rejected);
            explorer->FtpBrowser->FindItem(name)->setSelected(true);
            return clickActionAndWait(dialog, *explorer);
        };
        form.Action(QStringLiteral("acOpenRemote"))->trigger();
        m_prompter.OnDialog = {};
        TEditorForm *document = form.ActiveDocument();
        // The result counts only if the active document is bound to "/" + name, e.g. "/page.pl";
        // otherwise null, so an unrelated active document is not mistaken for it.
        return document && document->RemoteName() == QLatin1Char('/') + name ? document : nullptr;
    }

    // "Save As to FTP..." of the active document into the root of an account, overwriting;
    // 1 when the document is then bound to the account and saved.
    int SaveAsToFtp(TCustomMainForm &form, const QUuid &account)
    {
        m_prompter.OnDialog = [&](QDialog &dialog) {
            auto *explorer = dialog.findChild<TFtpExplorerForm *>();
            // Rejected unless the dialog's explorer is in save mode, so a wrong dialog fails the
            // check instead of writing anything.
            if (!explorer || explorer->Mode() != TFtpExplorerForm::fmSave)
                return int(QDialog::Rejected);
            TEnded ended(*explorer);
            explorer->SelectAccount(account);
            explorer->ExecConnectFTP();
            if (!ended.Wait(QStringLiteral("connect")))
                return int(QDialog::Rejected);
            // No name is typed here: the explorer's name field already holds the document's name,
            // as saveAsToFtpAsksBeforeOverwriting checks.
            return clickActionAndWait(dialog, *explorer);
        };
        form.Action(QStringLiteral("acSaveAsRemote"))->trigger();
        m_prompter.OnDialog = {};
        TEditorForm *document = form.ActiveDocument();
        // 1 only when the active document is unmodified and bound to the account.
        return document && !document->IsModified() && document->AccountGuid() == account ? 1 : 0;
    }

    // Connects a fresh explorer to an account and waits for the first listing.
    std::unique_ptr<TFtpExplorerForm> Connected(const QUuid &account)
    {
        auto explorer = std::make_unique<TFtpExplorerForm>(TestServices::Get().RemoteFiles());
        explorer->show();
        TEnded ended(*explorer);
        explorer->SelectAccount(account);
        explorer->ExecConnectFTP();
        // A failed connect only prints the transfer log as a warning; callers check IsConnected
        // themselves.
        if (!ended.Wait(QStringLiteral("connect")))
            qWarning() << LogLines(*explorer);
        return explorer;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        TestServices::Get();
        // Like many Unix servers, this one lists "." and ".." in every folder.
        m_server.SetExtraArguments({QStringLiteral("--dot-entries")});
        QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
        TFtpAccount named;
        named.Guid = m_named = QUuid::createUuid();
        named.Name = QStringLiteral("Local");
        named.Host = QStringLiteral("127.0.0.1");
        named.User = FtpTestServer::User();
        named.Pass = FtpTestServer::Password();
        named.Port = m_server.Port();
        // Accounts are stored through the account manager, whose list fills the explorer's account
        // box.
        QVERIFY(GetFtpAccountManager().WriteAccount(named));
        TFtpAccount anonymous = named;
        anonymous.Guid = m_anonymous = QUuid::createUuid();
        anonymous.Name = QStringLiteral("Anonymous");
        // With user and password empty, the client logs in anonymously, as
        // anonymousAccountLogsInAsGuest checks.
        anonymous.User.clear();
        anonymous.Pass.clear();
        QVERIFY(GetFtpAccountManager().WriteAccount(anonymous));
    }

    void init()
    {
        TestServices::Get();
        // Every test starts with the same folder on the server.
        QDir root(m_server.Root());
        // Hidden and system entries are included, so nothing from a previous test survives.
        for (const QFileInfo &entry : root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            // Symbolic links are removed as files rather than walked, so only the link goes, never
            // what it points to.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        // The fixture is a.txt of 10 bytes, b.pl of 5000 bytes and folder sub holding inner.txt;
        // many checks count on these names and sizes.
        QVERIFY(TestEnv::writeFile(Remote(QStringLiteral("a.txt")), QByteArray(10, 'a')));
        QVERIFY(TestEnv::writeFile(Remote(QStringLiteral("b.pl")), QByteArray(5000, 'b')));
        QVERIFY(root.mkdir(QStringLiteral("sub")));
        QVERIFY(TestEnv::writeFile(Remote(QStringLiteral("sub/inner.txt")), "inner"));
        // The sort direction is static and shared by every browser frame, so each test starts
        // ascending.
        TFtpBrowserFrame::SetSortAscending(true);
    }

    void cleanup()
    {
        // Prompt handlers capture test locals by reference and must not outlive the test that set
        // them.
        m_prompter.OnDialog = {};
        m_prompter.OnText = {};
    }

    void accountBoxListsAccountsAndNone()
    {
        TFtpExplorerForm explorer(TestServices::Get().RemoteFiles());
        explorer.show();
        QStringList items;
        for (int i = 0; i < explorer.AccountBox->count(); ++i)
            items << explorer.AccountBox->itemText(i);
        // The first entry stands for no account; Anonymous is listed before Local although Local
        // was written first.
        QCOMPARE(items, (QStringList{"-- None --", "Anonymous", "Local"}));
        QVERIFY(explorer.Account().isNull());
        // Without an account the connect toggle does nothing and the remote commands stay off.
        explorer.ExecConnectFTP();
        QVERIFY(!explorer.IsConnected());
        QVERIFY(!explorer.acDelete->isEnabled() && !explorer.acRefresh->isEnabled());
        QVERIFY(explorer.AccountBox->isEnabled());
        QVERIFY(!explorer.BottomPanel->isVisible()); // browse mode
    }

    void connectListsAndDisconnects()
    {
        auto explorer = Connected(m_named);
        QVERIFY(explorer->IsConnected());
        const QStringList log = LogLines(*explorer);
        // PASS is masked with an asterisk in the log, and the password text appears nowhere.
        QVERIFY2(log.contains(QStringLiteral("COMMAND:> PASS *")), qPrintable(log.join('\n')));
        QVERIFY(!log.join('\n').contains(FtpTestServer::Password()));

        // "." and ".." count in the status bar but are not rows.
        QCOMPARE(RowNames(*explorer), (QStringList{"sub", "a.txt", "b.pl"}));
        // The items panel counts the dot entries too: three rows plus "." and ".." give 5.
        QCOMPARE(explorer->ItemsPanel->text(), QStringLiteral("5 Items"));
        // The folder adds whatever size the server's disk reports; with a 4096-byte folder, 5010 +
        // 4096 = 9106, and integer division by 1024 shows 8 Kb.
        const qint64 total = 10 + 5000 + QFileInfo(Remote(QStringLiteral("sub"))).size();
        QCOMPARE(explorer->SizePanel->text(), QStringLiteral("%1 Kb").arg(total / 1024));
        QCOMPARE(explorer->windowTitle(), QStringLiteral("ftp://127.0.0.1/"));
        QCOMPARE(explorer->CurrentDir(), QStringLiteral("/"));
        // While connected, the account box and session manager are locked and the remote commands
        // enabled; image index 1 marks the connect action as connected.
        QVERIFY(!explorer->AccountBox->isEnabled());
        QVERIFY(!explorer->acSessionManager->isEnabled());
        QVERIFY(explorer->acDelete->isEnabled() && explorer->acCHMOD->isEnabled());
        QCOMPARE(explorer->acConnectFTP->property("imageIndex").toInt(), 1);

        explorer->ExecConnectFTP(); // the toggle: disconnect
        QTRY_VERIFY_WITH_TIMEOUT(!explorer->IsConnected(), 10000);
        // Disconnecting empties the rows and the log, unlocks the account box and sets the image
        // index back to 0.
        QCOMPARE(explorer->FtpBrowser->RemoteView->topLevelItemCount(), 0);
        QVERIFY(!explorer->FtpBrowser->TransferLog->toPlainText().contains(QStringLiteral("PASS"))); // log cleared
        QVERIFY(explorer->AccountBox->isEnabled());
        QVERIFY(!explorer->acDelete->isEnabled());
        QCOMPARE(explorer->acConnectFTP->property("imageIndex").toInt(), 0);
    }

    void anonymousAccountLogsInAsGuest()
    {
        auto explorer = Connected(m_anonymous);
        QVERIFY(explorer->IsConnected());
        // The server records a login as user anonymous with the guest password guestuser@.
        QVERIFY(m_server.Logins().contains(QStringLiteral("LOGIN anonymous guestuser@")));
        QVERIFY(LogLines(*explorer).contains(QStringLiteral("COMMAND:> USER anonymous")));
        QVERIFY(LogLines(*explorer).contains(QStringLiteral("COMMAND:> PASS *")));
    }

    void navigationAndSelection()
    {
        auto explorer = Connected(m_named);
        TEnded ended(*explorer);
        Select(*explorer, {QStringLiteral("a.txt")});
        // A single selected file is shown unquoted.
        QCOMPARE(explorer->FileNameEdit->text(), QStringLiteral("a.txt"));
        // Several: every selected file quoted; the folder is left out.
        Select(*explorer, {QStringLiteral("a.txt"), QStringLiteral("b.pl"), QStringLiteral("sub")});
        QCOMPARE(explorer->FileNameEdit->text(), QStringLiteral("\"a.txt\" \"b.pl\""));

        // Double-clicking a folder lists it, ending a "list" command; the title follows the new
        // current directory.
        explorer->RemoteViewDblClick(explorer->FtpBrowser->FindItem(QStringLiteral("sub")));
        QVERIFY(ended.Wait(QStringLiteral("list")));
        QCOMPARE(explorer->CurrentDir(), QStringLiteral("/sub"));
        QCOMPARE(explorer->windowTitle(), QStringLiteral("ftp://127.0.0.1/sub"));
        QCOMPARE(RowNames(*explorer), QStringList{"inner.txt"});

        // Going up lists the parent and leaves the name field empty.
        explorer->ExecChangeParentDir();
        QVERIFY(ended.Wait(QStringLiteral("list")));
        QCOMPARE(explorer->CurrentDir(), QStringLiteral("/"));
        QVERIFY(explorer->FileNameEdit->text().isEmpty());

        // The filter goes with LIST.
        explorer->FilterEdit->setText(QStringLiteral(" b.pl ")); // this server takes names, not patterns
        // Return in the filter field starts a new listing; the logged "LIST b.pl" shows the spaces
        // were trimmed.
        QTest::keyClick(explorer->FilterEdit, Qt::Key_Return);
        QVERIFY(ended.Wait(QStringLiteral("list")));
        QCOMPARE(RowNames(*explorer), QStringList{"b.pl"});
        QVERIFY(LogLines(*explorer).contains(QStringLiteral("COMMAND:> LIST b.pl")));
    }

    void linkToAFileOpensTheSelectedFilesInOpenMode()
    {
        // to-b is a relative symbolic link beside b.pl on the server's disk.
        QVERIFY(QFile::link(QStringLiteral("b.pl"), Remote(QStringLiteral("to-b"))));
        auto explorer = Connected(m_named);
        TEnded ended(*explorer);
        explorer->SetMode(TFtpExplorerForm::fmOpen);
        QStringList opened;
        QList<QByteArray> contents;
        QString copy;
        // The opener stands in for the editor: it records the remote path and account, reads the
        // downloaded copy while it still exists, and keeps its path to check that it is deleted
        // afterwards.
        explorer->SetDocumentOpener([&](const QString &localFile, const QString &remotePath, const QUuid &account) {
            opened << remotePath + '|' + account.toString();
            contents << ReadFile(localFile);
            copy = localFile;
        });
        QSignalSpy modal(explorer.get(), &TFtpExplorerForm::ModalResult);
        Select(*explorer, {QStringLiteral("a.txt"), QStringLiteral("to-b")});
        // The link cannot be entered; the selected files open instead, the link itself never.
        explorer->RemoteViewDblClick(explorer->FtpBrowser->FindItem(QStringLiteral("to-b")));
        QVERIFY(ended.Wait(QStringLiteral("open")));
        QCOMPARE(opened, QStringList{"/a.txt|" + m_named.toString()});
        QCOMPARE(contents, QList<QByteArray>{QByteArray(10, 'a')});
        QVERIFY(!QFile::exists(copy));
        // ModalResult fires once, with Accepted, closing the open-mode session, and the form is
        // enabled again.
        QCOMPARE(modal.count(), 1);
        QCOMPARE(modal.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(explorer->isEnabled());
    }

    void reconnectPrompt_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes reconnects") << true;
        QTest::newRow("no stays closed") << false;
    }
    void reconnectPrompt()
    {
        QFETCH(bool, answer);
        auto explorer = Connected(m_named);
        TEnded ended(*explorer);
        explorer->ExecConnectFTP();
        QTRY_VERIFY_WITH_TIMEOUT(!explorer->IsConnected(), 10000);
        TAnswers answers(m_prompter);
        answers.yes = [answer](const QString &) { return answer; };
        // The toggle above disconnected; a refresh on a closed connection is what raises the
        // reconnect question.
        explorer->ExecRefresh();
        // Exactly one question, with CRLF between its two lines.
        QCOMPARE(answers.questions, QStringList{"Connection closed.\r\nDo you want to reconnect ?"});
        if (answer) {
            QVERIFY(ended.Wait(QStringLiteral("connect")));
            QVERIFY(explorer->IsConnected());
            QCOMPARE(RowNames(*explorer).size(), 3);
        } else {
            QVERIFY(!explorer->IsConnected());
            // Declining leaves the explorer disconnected, with Refresh disabled.
            QVERIFY(!explorer->acRefresh->isEnabled());
        }
    }

    void permissions_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("startPanel");
        QTest::addColumn<QStringList>("toggle");   // boxes clicked in the dialog
        QTest::addColumn<QStringList>("sent");     // site commands in the log
        QTest::addColumn<int>("expectedMode");     // of every selected file afterwards, -1: unchecked

        // In "owner digit 0", 750 with all three owner boxes cleared and public read and execute
        // set becomes 055, sent without the leading zero as 55 and not checked on disk. With
        // several files the boxes start unchecked and the panel reads 0, so OwnerRead plus
        // OwnerWrite give 600 for each file.
        QTest::newRow("unchanged 750") << QStringList{"perm.txt"} << "750" << QStringList{}
                                       << QStringList{"COMMAND:> SITE CHMOD 750 perm.txt"} << 0750;
        QTest::newRow("owner digit 0")
            << QStringList{"perm.txt"} << "750"
            << QStringList{"OwnerRead", "OwnerWrite", "OwnerExecute", "PublicRead", "PublicExecute"}
            << QStringList{"COMMAND:> SITE CHMOD 55 perm.txt"} << -1;
        QTest::newRow("several start empty")
            << QStringList{"a.txt", "perm.txt"} << "0" << QStringList{"OwnerRead", "OwnerWrite"}
            << QStringList{"COMMAND:> SITE CHMOD 600 a.txt", "COMMAND:> SITE CHMOD 600 perm.txt"} << 0600;
    }
    void permissions()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, startPanel);
        QFETCH(QStringList, toggle);
        QFETCH(QStringList, sent);
        QFETCH(int, expectedMode);

        QVERIFY(TestEnv::writeFile(Remote(QStringLiteral("perm.txt")), "p"));
        // Mode 750 shows as rwxr-x--- in column 3, which is the state the dialog starts from for a
        // single file.
        QVERIFY(::chmod(QFile::encodeName(Remote(QStringLiteral("perm.txt"))).constData(), 0750) == 0);
        auto explorer = Connected(m_named);
        TEnded ended(*explorer);
        QCOMPARE(explorer->FtpBrowser->FindItem(QStringLiteral("perm.txt"))->text(3), QStringLiteral("rwxr-x---"));
        Select(*explorer, selected);

        QString shownAtStart;
        bool allUnchecked = true;
        // The handler records the panel text and whether every box started unchecked, then clicks
        // the boxes the row names and accepts.
        m_prompter.OnDialog = [&](QDialog &dialog) {
            auto *form = qobject_cast<TFtpPermissionForm *>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            shownAtStart = form->BottomPanel->text();
            for (QCheckBox *box : form->Boxes)
                allUnchecked = allUnchecked && !box->isChecked();
            for (const QString &name : toggle)
                form->findChild<QCheckBox *>(name)->click();
            return int(QDialog::Accepted);
        };
        const int logSize = LogLines(*explorer).size();
        explorer->ExecCHMOD();
        // The wait's result is not checked; the log and the disk decide.
        ended.Wait(QStringLiteral("chmod"));
        QCOMPARE(shownAtStart, startPanel);
        // Boxes start unchecked only when more than one entry is selected; a single file starts
        // from its own mode.
        QCOMPARE(allUnchecked, selected.size() > 1);
        QStringList chmods;
        // Only SITE CHMOD lines logged after the dialog are compared, in order.
        for (const QString &line : LogLines(*explorer).mid(logSize))
            if (line.startsWith(QStringLiteral("COMMAND:> SITE CHMOD")))
                chmods << line;
        QCOMPARE(chmods, sent);
        if (expectedMode >= 0)
            for (const QString &name : selected)
                QCOMPARE(ModeOf(Remote(name)), expectedMode);
    }

    void failedChmodStopsTheLoop()
    {
        // This server accepts only three- or four-digit modes: the first refusal ends the command.
        auto explorer = Connected(m_named);
        TEnded ended(*explorer);
        Select(*explorer, {QStringLiteral("a.txt"), QStringLiteral("b.pl")});
        m_prompter.OnDialog = [](QDialog &dialog) {
            auto *form = qobject_cast<TFtpPermissionForm *>(&dialog);
            // From all boxes unchecked, GroupRead alone is mode 040, sent as the two digits 40,
            // which this server refuses.
            form->findChild<QCheckBox *>(QStringLiteral("GroupRead"))->click();
            return int(QDialog::Accepted);
        };
        TAnswers answers(m_prompter);
        const int before = ModeOf(Remote(QStringLiteral("b.pl")));
        explorer->ExecCHMOD();
        // The command ends as failed before b.pl is tried, so b.pl's mode on disk is unchanged.
        QVERIFY(!ended.Wait(QStringLiteral("chmod")));
        const QString log = LogLines(*explorer).join('\n');
        QVERIFY(log.contains(QStringLiteral("SITE CHMOD 40 a.txt")));
        QVERIFY(!log.contains(QStringLiteral("SITE CHMOD 40 b.pl")));
        QCOMPARE(ModeOf(Remote(QStringLiteral("b.pl"))), before);
        QVERIFY(answers.errors.isEmpty()); // nothing is shown
        // The refusal does not drop the connection.
        QVERIFY(explorer->IsConnected());
    }

    // The question lists at most six names and adds "..." from six entries up: 5 lists 5 without
    // it, 6 lists all 6 with it, 8 lists 6 with it.
    void deleteQuestion_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("namesListed");
        QTest::addColumn<bool>("ellipsis");
        QTest::newRow("five") << 5 << 5 << false;
        QTest::newRow("six") << 6 << 6 << true;
        QTest::newRow("eight") << 8 << 6 << true;
    }
    void deleteQuestion()
    {
        QFETCH(int, count);
        QFETCH(int, namesListed);
        QFETCH(bool, ellipsis);
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << QStringLiteral("n%1").arg(i);
        const QStringList lines = TFtpExplorerForm::DeleteQuestion(names).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("Do you really want to delete the selected %1 files/directories ?").arg(count));
        // Name lines are picked by the n-digit pattern, leaving the heading and the ellipsis out
        // of this comparison.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^n\\d$"))), names.mid(0, namesListed));
        QCOMPARE(lines.last() == QStringLiteral("..."), ellipsis);
    }

    void deleteSixEntriesLeavesTheLink_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteSixEntriesLeavesTheLink()
    {
        QFETCH(bool, answer);
        for (const char *name : {"f1.txt", "f2.txt", "f3.txt"})
            QVERIFY(TestEnv::writeFile(Remote(QLatin1String(name)), "x"));
        // link points at the folder sub, so the six selected entries mix five files with one link.
        QVERIFY(QFile::link(QStringLiteral("sub"), Remote(QStringLiteral("link"))));
        auto explorer = Connected(m_named);
        TEnded ended(*explorer);
        const QStringList six{"a.txt", "b.pl", "f1.txt", "f2.txt", "f3.txt", "link"};
        Select(*explorer, six);
        QCOMPARE(TFtpBrowserFrame::ItemKind(*explorer->FtpBrowser->FindItem(QStringLiteral("link"))), TFtpItemKind::ikLink);
        TAnswers answers(m_prompter);
        answers.yes = [answer](const QString &) { return answer; };
        explorer->ExecDelete();
        // One question covers the whole selection, listing all six names and ending with the
        // ellipsis line.
        QCOMPARE(answers.questions.size(), 1);
        const QString question = answers.questions.first();
        for (const QString &name : six)
            QVERIFY2(question.contains(QStringLiteral("\r\n") + name), qPrintable(question));
        QVERIFY(question.endsWith(QStringLiteral("\r\n...")));
        // Only a Yes starts the delete, so the wait applies only then.
        if (answer)
            QVERIFY(ended.Wait(QStringLiteral("delete")));
        for (const QString &name : six.mid(0, 5))
            QCOMPARE(QFileInfo::exists(Remote(name)), !answer);
        // Whatever the answer, the link itself stays on disk.
        QVERIFY(QFileInfo(Remote(QStringLiteral("link"))).isSymLink());
        QVERIFY(QFile::exists(Remote(QStringLiteral("sub/inner.txt")))); // not followed
        // After a Yes, only the link and the folder remain as rows.
        if (answer)
            QCOMPARE(RowNames(*explorer), (QStringList{"link", "sub"}));
    }

    // Each message is the name followed by a fixed text, which differs for files and directories.
    void invalidNamesAreRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("colon") << false << "a:b.pl" << "a:b.pl is not a valid filename";
        QTest::newRow("slash") << false << "x/y.pl" << "x/y.pl is not a valid filename";
        QTest::newRow("empty") << false << "" << " is not a valid filename";
        QTest::newRow("directory bar") << true << "a|b" << "a|b is not a valid directory name";
        QTest::newRow("directory quote") << true << "a\"b" << "a\"b is not a valid directory name";
    }
    void invalidNamesAreRefusedBeforeAnythingIsSent()
    {
        QFETCH(bool, directory);
        QFETCH(QString, name);
        QFETCH(QString, message);
        auto explorer = Connected(m_named);
        explorer->SetMode(TFtpExplorerForm::fmSave);
        TAnswers answers(m_prompter);
        const QStringList before = LogLines(*explorer);
        // Directory names come from the New directory text prompt, file names from the save-mode
        // name field and action button.
        if (directory) {
            m_prompter.OnText = [name](const QString &, const QString &, QString &value) {
                value = name;
                return true;
            };
            explorer->ExecMKD();
        } else {
            explorer->FileNameEdit->setText(name);
            explorer->ActionButton->click();
        }
        // Exactly one error box and nothing sent: the client is idle and the log is unchanged.
        QCOMPARE(answers.errors, QStringList{message});
        QVERIFY(!explorer->FtpBrowser->FtpClient->IsBusy()); // nothing queued
        QCOMPARE(LogLines(*explorer), before);
    }

    void newDirectoryAsksAgainForAnEmptyName()
    {
        auto explorer = Connected(m_named);
        TEnded ended(*explorer);
        QStringList asked;
        // The empty and the blank answers are refused and asked again, so "made" is the third
        // prompt's answer.
        QStringList answers{"", "  ", "made"};
        m_prompter.OnText = [&](const QString &title, const QString &prompt, QString &value) {
            asked << title + '|' + prompt;
            value = answers.takeFirst();
            return true;
        };
        explorer->ExecMKD();
        QVERIFY(ended.Wait(QStringLiteral("mkd")));
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.first(), QStringLiteral("New directory|Enter a name for the new directory"));
        QVERIFY(QFileInfo(Remote(QStringLiteral("made"))).isDir());
        QVERIFY(RowNames(*explorer).contains(QStringLiteral("made")));
    }

    void openFromFtpAndSaveBack()
    {
        QVERIFY(TestEnv::writeFile(Remote(QStringLiteral("page.pl")), "print 1;\n"));
        TCustomMainForm form(TestServices::Get());
        form.show();
        bool sawOpenMode = false;
        m_prompter.OnDialog = [&](QDialog &dialog) {
            auto *explorer = dialog.findChild<TFtpExplorerForm *>();
            if (!explorer)
                return int(QDialog::Rejected);
            // Open mode shows the bottom panel with a read-only name field and an &Open button.
            sawOpenMode = explorer->Mode() == TFtpExplorerForm::fmOpen && !explorer->BottomPanel->isHidden()
                          && explorer->FileNameEdit->isReadOnly() && explorer->ActionButton->text() == "&Open";
            TEnded ended(*explorer);
            explorer->SelectAccount(m_named);
            explorer->ExecConnectFTP();
            if (!ended.Wait(QStringLiteral("connect")))
                return int(QDialog::Rejected);
            explorer->FtpBrowser->FindItem(QStringLiteral("page.pl"))->setSelected(true);
            return clickActionAndWait(dialog, *explorer);
        };
        form.Action(QStringLiteral("acOpenRemote"))->trigger();
        QVERIFY(sawOpenMode);
        TEditorForm *document = form.ActiveDocument();
        QVERIFY(document);
        QCOMPARE(document->AccountGuid(), m_named);
        QCOMPARE(document->RemoteName(), QStringLiteral("/page.pl"));
        QCOMPARE(document->Editor->text(), QStringLiteral("print 1;\n"));
        // The copy downloaded for opening is removed once the document holds its text.
        QVERIFY(!QFile::exists(document->FileName())); // the downloaded copy is gone

        // Back in its dock, browsing, and still connected.
        TFtpExplorerForm *explorer = FtpExplorerOf(form);
        // After the dialog closes, the same explorer returns to its dock window, in explorer mode
        // with the panel hidden and the session kept.
        QCOMPARE(explorer->parentWidget(), form.ToolWindows()->Find(QStringLiteral("FtpExplorer")));
        QCOMPARE(explorer->Mode(), int(TFtpExplorerForm::fmExplorer));
        QVERIFY(explorer->BottomPanel->isHidden());
        QVERIFY(explorer->IsConnected());

        // Saving the remote document writes the server's file.
        document->Editor->setText(QStringLiteral("print 2;\r\nprint 3;\r\n"));
        QVERIFY(document->IsModified());
        form.Action(QStringLiteral("acSave"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!document->IsModified(), 20000);
        // The server file gets LF breaks although the edited text holds CRLF.
        QCOMPARE(ReadFile(Remote(QStringLiteral("page.pl"))), QByteArray("print 2;\nprint 3;\n"));
    }

    // A remote file is decoded as a local one and saved back in its encoding, mark and code page;
    // an edited text gets LF breaks, an unchanged one goes back byte for byte.
    void remoteEncodingsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<bool>("typeEdit"); // false: switched to UTF16 and back, the text unchanged
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved");
        // Edited rows expect the server bytes with "ok" inserted at the start of the text, after
        // any leading mark, encoded like the rest and with LF breaks. Unchanged rows expect the
        // server bytes exactly, CRLF breaks included.
        QTest::newRow("utf8-no-bom") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\n") << true << "UTF8" << "UTF-8"
                                     << "Gr\u00FC\u00DFe\n" << QByteArray("okGr\xC3\xBC\xC3\x9F" "e\n");
        QTest::newRow("utf8-bom-cjk") << QByteArray("\xEF\xBB\xBF" "Gr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD\n") << true
                                      << "UTF8" << "UTF-8" << "Gr\u00FC\u00DFe \u4E2D\n"
                                      << QByteArray("\xEF\xBB\xBF" "okGr\xC3\xBC\xC3\x9F" "e \xE4\xB8\xAD\n");
        QTest::newRow("windows-1252") << QByteArray("Gr\xFC\xDF" "e \x80\n") << true << "ANSI" << "windows-1252"
                                      << "Gr\u00FC\u00DFe \u20AC\n" << QByteArray("okGr\xFC\xDF" "e \x80\n");
        QTest::newRow("crlf-edited") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\nb\r\n") << true << "UTF8" << "UTF-8"
                                     << "Gr\u00FC\u00DFe\nb\n" << QByteArray("okGr\xC3\xBC\xC3\x9F" "e\nb\n");
        QTest::newRow("lf-unchanged") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\nb\n") << false << "UTF8" << "UTF-8"
                                      << "Gr\u00FC\u00DFe\nb\n" << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\nb\n");
        QTest::newRow("utf16le-edited") << QByteArray("\xFF\xFE\xFC\0\n\0", 6) << true << "UTF16 - LE" << "UTF-16LE"
                                        << "\u00FC\n" << QByteArray("\xFF\xFEo\0k\0\xFC\0\n\0", 10);
        QTest::newRow("crlf-unchanged") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\nb\r\n") << false << "UTF8" << "UTF-8"
                                        << "Gr\u00FC\u00DFe\nb\n" << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\nb\r\n");
    }

    void remoteEncodingsRoundTrip()
    {
        QFETCH(QByteArray, server);
        QFETCH(bool, typeEdit);
        QFETCH(QString, encoding);
        QFETCH(QString, codePage);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        QVERIFY(TestEnv::writeFile(Remote(QStringLiteral("page.pl")), server));
        TAnswers answers(m_prompter);
        TCustomMainForm form(TestServices::Get());
        form.show();
        TEditorForm *document = OpenFromFtp(form, QStringLiteral("page.pl"));
        QVERIFY(document);
        QCOMPARE(document->StatusTexts().Encoding, encoding);
        QCOMPARE(document->StatusTexts().CodePage, codePage);
        QCOMPARE(document->Editor->text(), text);

        if (typeEdit) {
            // Typing "ok" at the start of the first line gives the prefix the edited rows expect.
            document->Editor->setCursorPosition(0, 0);
            for (const QChar c : QStringLiteral("ok"))
                QTest::sendKeyEvent(QTest::Click, document->Editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else {
            // Switching to UTF-16 and back marks the document modified without changing its text.
            document->SetEncoding(teUtf16LE);
            document->SetEncoding(teUtf8);
        }
        QVERIFY(document->IsModified());
        form.Action(QStringLiteral("acSave"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!document->IsModified(), 20000);
        QCOMPARE(ReadFile(Remote(QStringLiteral("page.pl"))), saved);
        // The whole round trip must raise no error box.
        QVERIFY(answers.errors.isEmpty());
    }

    // A script that says "use utf8;" and holds CJK text goes to the server as it is on the disk.
    void saveAsToFtpOfAUtf8Script()
    {
        QTemporaryDir local;
        const QByteArray script("use utf8;\nprint \"\xE4\xB8\xAD\xE6\x96\x87 Gr\xC3\xBC\xC3\x9F" "e\\n\";\n");
        const QString localFile = local.filePath(QStringLiteral("cjk.pl"));
        QVERIFY(TestEnv::writeFile(localFile, script));
        TCustomMainForm form(TestServices::Get());
        form.show();
        TEditorForm *document = form.OpenDocument(localFile, false, 0);
        QVERIFY(document);
        TAnswers answers(m_prompter);
        m_prompter.OnDialog = [&](QDialog &dialog) {
            auto *explorer = dialog.findChild<TFtpExplorerForm *>();
            if (!explorer || explorer->Mode() != TFtpExplorerForm::fmSave)
                return int(QDialog::Rejected);
            TEnded ended(*explorer);
            explorer->SelectAccount(m_named);
            explorer->ExecConnectFTP();
            if (!ended.Wait(QStringLiteral("connect")))
                return int(QDialog::Rejected);
            return clickActionAndWait(dialog, *explorer);
        };
        form.Action(QStringLiteral("acSaveAsRemote"))->trigger();
        // With no name typed, the upload takes the local file's name, cjk.pl, in the account's
        // root.
        QVERIFY2(answers.errors.isEmpty(), qPrintable(answers.errors.join(QLatin1Char('\n'))));
        QCOMPARE(ReadFile(Remote(QStringLiteral("cjk.pl"))), script);
        QCOMPARE(document->RemoteName(), QStringLiteral("/cjk.pl"));
        QVERIFY(!document->IsModified());

        // Edited and saved again: still UTF-8 on the server.
        document->Editor->append(QStringLiteral("# \u65E5\u672C\n"));
        form.Action(QStringLiteral("acSave"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!document->IsModified(), 20000);
        // The appended line must arrive encoded like the script, right after its unchanged bytes.
        QCOMPARE(ReadFile(Remote(QStringLiteral("cjk.pl"))), script + "# \xE6\x97\xA5\xE6\x9C\xAC\n");
    }

    // A download far too slow to finish within the test stops at the progress window's Cancel:
    // nothing is opened, no partial copy is left, and the explorer is usable again.
    void cancelStopsASlowDownload()
    {
        FtpTestServer slow;
        QVERIFY2(slow.Start(20000), qPrintable(slow.Error())); // 2 MB at 20 KB/s: about 100 s
        // A separate throttled server with its own account keeps the slow transfer away from the
        // shared server.
        QVERIFY(TestEnv::writeFile(slow.FilePath(QStringLiteral("big.bin")), QByteArray(2 * 1024 * 1024, 'x')));
        TFtpAccount account;
        account.Guid = QUuid::createUuid();
        account.Name = QStringLiteral("Slow");
        account.Host = QStringLiteral("127.0.0.1");
        account.User = FtpTestServer::User();
        account.Pass = FtpTestServer::Password();
        account.Port = slow.Port();
        QVERIFY(GetFtpAccountManager().WriteAccount(account));
        // Download folders already in the temp directory are noted, so only new ones would show up
        // later.
        const QStringList copiesBefore = QDir::temp().entryList({QStringLiteral("ambrix-ftp-*")}, QDir::Dirs);

        TAnswers answers(m_prompter);
        auto explorer = Connected(account.Guid);
        QVERIFY(explorer->IsConnected());
        QStringList opened;
        explorer->SetDocumentOpener([&](const QString &local, const QString &, const QUuid &) { opened << local; });
        Select(*explorer, {QStringLiteral("big.bin")});
        TEnded ended(*explorer);
        // Waiting until the bar has moved past 0 makes the cancel hit a transfer in progress.
        explorer->ExecOpenRemote();
        QTRY_VERIFY_WITH_TIMEOUT(explorer->ProgressForm() && explorer->ProgressForm()->isVisible()
                                     && explorer->ProgressForm()->progressBar()->value() > 0, 20000);
        // A QPointer, because the progress form may be deleted once the transfer stops.
        QPointer<TProgressForm> progress = explorer->ProgressForm();
        QVERIFY(progress->cancelButton()->isVisible());
        progress->cancelButton()->click();

        // The open ends (perhaps already during the click), and ends as failed.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(QStringLiteral("open")), 1, 20000);
        // The last ending recorded is the open, failed.
        QCOMPARE(ended.list.last(), qMakePair(QStringLiteral("open"), false));
        QVERIFY(opened.isEmpty());
        QVERIFY(LogLines(*explorer).contains(QStringLiteral("EXCEPTION:> Cancelled")));
        QTRY_VERIFY(progress.isNull() || !progress->isVisible());
        QVERIFY(explorer->isEnabled());
        // No new download folder is left behind by the cancel.
        QCOMPARE(QDir::temp().entryList({QStringLiteral("ambrix-ftp-*")}, QDir::Dirs), copiesBefore);
        // The transfer had a connection of its own: the explorer goes on browsing on its own.
        QVERIFY(explorer->IsConnected());
        // A refresh still lists, so the browsing session survived the cancelled transfer.
        explorer->ExecRefresh();
        QVERIFY(ended.Wait(QStringLiteral("list")));
        // The slow account is removed, keeping the account list as initTestCase made it.
        QVERIFY(GetFtpAccountManager().DeleteAccount(account.Guid));
    }

    void saveAsToFtpAsksBeforeOverwriting()
    {
        QTemporaryDir local;
        const QString localFile = local.filePath(QStringLiteral("b.pl"));
        QVERIFY(TestEnv::writeFile(localFile, "new text\r\nline two\r\n"));
        TCustomMainForm form(TestServices::Get());
        form.show();
        TEditorForm *document = form.OpenDocument(localFile, false, 0);
        QVERIFY(document);
        document->Editor->append(QStringLiteral("more\r\n"));
        QVERIFY(document->IsModified());

        TAnswers answers(m_prompter);
        // Questions are answered from overwrite: No for the first click, Yes for the second.
        bool overwrite = false;
        answers.yes = [&overwrite](const QString &) { return overwrite; };
        QString prefilled;
        bool stayedOpen = false;
        m_prompter.OnDialog = [&](QDialog &dialog) {
            auto *explorer = dialog.findChild<TFtpExplorerForm *>();
            // Save As must open a save-mode explorer with an editable name field.
            if (!explorer || explorer->Mode() != TFtpExplorerForm::fmSave || explorer->FileNameEdit->isReadOnly())
                return int(QDialog::Rejected);
            // The name field comes prefilled with the local file's name.
            prefilled = explorer->FileNameEdit->text();
            TEnded ended(*explorer);
            explorer->SelectAccount(m_named);
            explorer->ExecConnectFTP();
            if (!ended.Wait(QStringLiteral("connect")))
                return int(QDialog::Rejected);
            bool finished = false;
            QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
            explorer->ActionButton->click(); // "No": nothing written, the dialog stays
            // No save ending within the wait means the refused overwrite wrote nothing, and the
            // dialog must still be open.
            const bool refused = !ended.Wait(QStringLiteral("save"));
            stayedOpen = refused && !finished;
            overwrite = true;
            explorer->ActionButton->click();
            if (!QTest::qWaitFor([&] { return finished; }, 20000))
                return int(QDialog::Rejected);
            return dialog.result();
        };
        form.Action(QStringLiteral("acSaveAsRemote"))->trigger();
        QCOMPARE(prefilled, QStringLiteral("b.pl"));
        QVERIFY(stayedOpen);
        // b.pl exists at both clicks, so both asked.
        QCOMPARE(answers.questions.size(), 2);
        QCOMPARE(answers.questions.first(), QStringLiteral("A file named b.pl already exists.\r\nDo you wish to overwrite it?"));
        // The server gets the edited text with LF breaks, while the local file keeps its CRLF
        // original.
        QCOMPARE(ReadFile(Remote(QStringLiteral("b.pl"))), QByteArray("new text\nline two\nmore\n"));
        QCOMPARE(document->AccountGuid(), m_named);
        QCOMPARE(document->RemoteName(), QStringLiteral("/b.pl"));
        QVERIFY(!document->IsModified());
        QCOMPARE(ReadFile(localFile), QByteArray("new text\r\nline two\r\n")); // the local file is untouched
        // No temporary upload names are left beside it.
        QCOMPARE(QDir(m_server.Root()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt", "b.pl"}));
    }

    // A CGI script keeps its execute bits whichever window saves it: the explorer's Save As and
    // a remote document's Save take the same path. When the server refuses to set the mode back
    // the bytes are still saved, and the user is warned.
    void savingAScriptKeepsItsMode_data()
    {
        QTest::addColumn<bool>("fromExplorer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("modeRefused");
        QTest::newRow("explorer") << true << "tester" << false;
        QTest::newRow("document") << false << "tester" << false;
        // Rows with user nochmod expect the server to refuse setting the mode back.
        QTest::newRow("explorer, mode refused") << true << "nochmod" << true;
        QTest::newRow("document, mode refused") << false << "nochmod" << true;
    }
    void savingAScriptKeepsItsMode()
    {
        QFETCH(bool, fromExplorer);
        QFETCH(QString, user);
        QFETCH(bool, modeRefused);
        const QString script = Remote(QStringLiteral("run.cgi"));
        QVERIFY(TestEnv::writeFile(script, "#!/usr/bin/perl\nprint 1;\n"));
        QCOMPARE(::chmod(QFile::encodeName(script).constData(), 0755), 0);
        // A copy of the named account under a new id, differing only in its user name.
        TFtpAccount account = GetFtpAccountManager().ReadAccount(m_named);
        account.Guid = QUuid::createUuid();
        account.User = user;
        QVERIFY(GetFtpAccountManager().WriteAccount(account));

        TAnswers answers(m_prompter);
        TCustomMainForm form(TestServices::Get());
        form.show();
        QTemporaryDir local;
        const QByteArray saved("#!/usr/bin/perl\nprint 2;\n");
        if (fromExplorer) {
            const QString localFile = local.filePath(QStringLiteral("run.cgi"));
            QVERIFY(TestEnv::writeFile(localFile, saved));
            QVERIFY(form.OpenDocument(localFile, false, 0));
            // Through the explorer: a local copy becomes the active document and is saved over
            // run.cgi by Save As.
            QCOMPARE(SaveAsToFtp(form, account.Guid), 1);
        } else {
            TEditorForm *document = OpenFromFtp(form, QStringLiteral("run.cgi"), account.Guid);
            QVERIFY(document);
            // Through a document: run.cgi is opened from the server, given new text and saved.
            document->Editor->setText(QString::fromLatin1(saved));
            form.Action(QStringLiteral("acSave"))->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!document->IsModified(), 20000);
        }
        QCOMPARE(ReadFile(script), saved);
        if (modeRefused) {
            // The warning may come after the save finishes, so its arrival is polled.
            QTRY_COMPARE(answers.errors.size(), 1);
            QVERIFY2(answers.errors.first().contains(QStringLiteral("permissions could not be restored to 755")),
                     qPrintable(answers.errors.first()));
            QVERIFY(ModeOf(script) != 0755);
        } else {
            QCOMPARE(ModeOf(script), 0755);
            // Pending events run first, so a late warning would still be caught.
            QVERIFY(TestEnv::runEventsPast());
            QCOMPARE(answers.errors, QStringList());
        }
        // No temporary upload names are left beside it.
        QCOMPARE(QDir(m_server.Root()).entryList({QStringLiteral("*run.cgi*")}, QDir::Files | QDir::Hidden),
                 QStringList{"run.cgi"});
        QVERIFY(GetFtpAccountManager().DeleteAccount(account.Guid));
    }

    // The docked explorer shows the folder a remote document is saved into: the new file appears.
    void documentSaveRefreshesTheExplorersList()
    {
        TCustomMainForm form(TestServices::Get());
        form.show();
        QTemporaryDir local;
        const QString localFile = local.filePath(QStringLiteral("fresh.pl"));
        QVERIFY(TestEnv::writeFile(localFile, "print 1;\n"));
        QVERIFY(form.OpenDocument(localFile, false, 0));
        // Save As connects the docked explorer, whose list then shows the new file.
        QCOMPARE(SaveAsToFtp(form, m_named), 1);
        TFtpExplorerForm *explorer = FtpExplorerOf(form);
        QVERIFY(explorer->IsConnected());
        QVERIFY(RowNames(*explorer).contains(QStringLiteral("fresh.pl")));

        // Made on the server behind the explorer's back, then saved over by the document: the
        // list shows it without a refresh by the user.
        QVERIFY(TestEnv::writeFile(Remote(QStringLiteral("other.pl")), "print 0;\n"));
        // other.pl exists on disk but is not yet among the rows.
        QVERIFY(!RowNames(*explorer).contains(QStringLiteral("other.pl")));
        TEditorForm *document = form.ActiveDocument();
        document->Editor->append(QStringLiteral("print 2;\n"));
        TEnded ended(*explorer);
        form.Action(QStringLiteral("acSave"))->trigger();
        // The document's save starts a new listing of its folder, which brings other.pl in.
        QVERIFY(ended.Wait(QStringLiteral("list")));
        QVERIFY(RowNames(*explorer).contains(QStringLiteral("other.pl")));
        QVERIFY(!document->IsModified());
    }
};

QTEST_MAIN(TestFtpExplorer)
#include "tst_ftpExplorer.moc"
