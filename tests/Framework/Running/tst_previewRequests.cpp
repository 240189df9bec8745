/*
 * Exercises previewing CGI.pm scripts from the main window, starting with no active project. A
 * preview (PressF9) runs a script through the application's HTTP server. The browser frame's bar
 * can turn the scripts' folder into a project. Script warnings appear in the Output list and lead
 * to their line, and the Requests tab records and repeats requests. The tests share one form, one
 * "mysite" folder and the global configuration and active project, so the project made by
 * barMakesTheFolderAProject is the one that serves every later preview. Message boxes and
 * exception dialogs are collected in m_messages, which must be empty at cleanup unless a test
 * clears it.
 */
#include "gui/TestServices.h"
#include "gui/PreviewPage.h"
#include "gui/TestPrompter.h"
#include "Documents/tvEditorForm.h"
#include "Errors/tvExceptionForm.h"
#include "Projects/tvProjectExplorerForm.h"
#include "Running/tvBrowserFrame.h"
#include "Running/tvOutputForm.h"
#include "Running/tvRequestsPage.h"
#include "Running/tvRunCommands.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvStatusPanels.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvToolWindows.h"
#include "HttpTestClient.h"
#include "TestEnv.h"
#include "http/tvHttpModule.h"
#include "projects/tvProjectManager.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

// A web developer's first steps without a project: F9 on a CGI.pm script in some folder, the bar
// that makes that folder a project, the script's warnings in the Output window, and the preview's
// Requests tab. The tests run in order; each builds on the state the one before left.
class tst_previewRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileOutsideAnyProjectShowsItsPageAndTheBar();
    void barMakesTheFolderAProject();
    void untitledDocumentPreviewsThroughItsRunCopy();
    void warningLineJumpsToItsLine();
    void requestsTabListsAndRepeats();
    void homeFolderIsNotServed();

private:
    QString write(const QString &name, const QByteArray &text);
    TEditorForm *open(const QString &path);
    bool preview(QString *text);
    QString pageText();
    int rowsFor(const QByteArray &method, const QByteArray &target) const;

    QTemporaryDir m_dir;
    QString m_folder; // the scripts' folder, no project at first
    // Collects message texts and exception dialog messages; cleanupTestCase fails if any are left.
    TTestPrompter m_prompter;
    QStringList m_messages;
    std::unique_ptr<TCustomMainForm> m_form;
    // Returned by TRunCommands::Install in initTestCase; it gives access to the preview, browser
    // frame, Output form and request list.
    TRunCommands *m_commands = nullptr;
};

// A CGI.pm page that reads a file beside it and warns at line 9.
static const QByteArray cPageScript = "#!/usr/bin/perl\n"
                                      "use strict;\n"
                                      "use warnings;\n"
                                      "use CGI;\n"
                                      "my $q = CGI->new;\n"
                                      "open(my $fh, '<', 'data/msg.txt') or die \"no message: $!\";\n"
                                      "my $msg = <$fh>;\n"
                                      "my $n;\n"
                                      "my $text = \"n=$n\";\n"
                                      "print $q->header('text/plain');\n"
                                      "print \"PAGE $msg\";\n";

// Echoes the request method and the a and q parameters as plain text, with an empty value for a
// missing parameter, so the page shows which method, query or body arrived.
static const QByteArray cEchoScript = "use strict;\n"
                                      "use CGI;\n"
                                      "my $q = CGI->new;\n"
                                      "print $q->header('text/plain');\n"
                                      "print 'METHOD=', $q->request_method, \"\\n\";\n"
                                      "print 'A=', scalar($q->param('a')) // '', \"\\n\";\n"
                                      "print 'Q=', scalar($q->param('q')) // '', \"\\n\";\n";

QString tst_previewRequests::write(const QString &name, const QByteArray &text)
{
    // m_folder ends in '/', so name is appended directly; returns the full path, or empty if
    // writing failed.
    const QString path = m_folder + name;
    return TestEnv::writeFile(path, text) ? path : QString();
}

TEditorForm *tst_previewRequests::open(const QString &path)
{
    TEditorForm *document = m_form->OpenDocument(path, false, 0);
    // The document is also activated, so the preview and the ActiveDocument checks concern it.
    if (document)
        m_form->ActivateDocument(document);
    return document;
}

QString tst_previewRequests::pageText() { return PreviewPage::Text(*m_commands); }

// PressF9 hands back the shown page text through text; every caller checks the bool result.
bool tst_previewRequests::preview(QString *text) { return PreviewPage::PressF9(*m_form, *m_commands, text); }

// Counts recorded requests whose method and target both match exactly, e.g. "GET" with
// "/echo.pl?q=1", where the target includes the query.
int tst_previewRequests::rowsFor(const QByteArray &method, const QByteArray &target) const
{
    int rows = 0;
    TRequestListModel *model = m_commands->Requests();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->Record(row).Method == method && model->Record(row).Target == target)
            ++rows;
    return rows;
}

void tst_previewRequests::initTestCase()
{
    TestEnv::isolateUserConfig();
    QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    TestServices::Get();
    m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
        m_messages << text;
        return TMessageAnswer::Ok;
    };
    m_prompter.OnDialogOf<TExceptionForm>([this](TExceptionForm &form) {
        m_messages << form.Error().Message;
        return int(QDialog::Accepted);
    });
    QVERIFY(m_dir.isValid());
    // canonicalPath resolves symlinks, so literal comparisons with PreviewFolder, ScriptFile and
    // the warning text use a single form of the path.
    m_folder = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/mysite/");
    QVERIFY(!write(QStringLiteral("page.pl"), cPageScript).isEmpty());
    // page.pl opens this file by a relative path, so the preview must run it in its own folder.
    QVERIFY(!write(QStringLiteral("data/msg.txt"), "read beside the script\n").isEmpty());
    QVERIFY(!write(QStringLiteral("echo.pl"), cEchoScript).isEmpty());

    // A null project GUID: the tests start with no project.
    GetConfiguration().Project = QUuid(); // no project at all
    GetConfiguration().Cgi = TestEnv::findProgram(QStringLiteral("perl"));
    // A random port from 20000 to 39999, since bounded(20000) gives 0 to 19999.
    GetConfiguration().SetPort(int(20000 + QRandomGenerator::global()->bounded(20000)));
    m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
    m_commands = TRunCommands::Install(*m_form);
    m_form->resize(1000, 760);
    m_form->show();
    QVERIFY(TestServices::Get().HttpModule().IsRunning());
    QVERIFY(GetActiveProject().ProjectGuid().isNull());
}

void tst_previewRequests::cleanupTestCase()
{
    if (m_form) {
        for (TEditorForm *document : m_form->Documents())
            document->Editor->setModified(false);
        m_form.reset();
    }
    TestServices::End();
    // Any message or exception dialog that no test cleared fails the run, and the message shows
    // their texts.
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
}

void tst_previewRequests::fileOutsideAnyProjectShowsItsPageAndTheBar()
{
    QVERIFY(open(m_folder + QStringLiteral("page.pl")));
    const quint16 port = quint16(TestServices::Get().HttpModule().DefaultPort());
    QString text;
    QVERIFY(preview(&text));
    // The script ran in its folder, served from it as the root: not "Access denied".
    QVERIFY2(text.contains(QLatin1String("PAGE read beside the script")), qPrintable(text));
    TBrowserFrame *frame = m_commands->BrowserFrame();
    QCOMPARE(frame->UrlEdit()->text(), QStringLiteral("http://127.0.0.1:%1/page.pl").arg(port));
    // With no project, the folder bar offers to make one and names the folder; PreviewFolder is
    // that folder with its trailing slash.
    QVERIFY(frame->FolderBar()->isVisible());
    QVERIFY(frame->MakeProjectButton()->isVisible());
    QVERIFY2(frame->FolderBarLabel()->text().contains(QDir::cleanPath(m_folder)), qPrintable(frame->FolderBarLabel()->text()));
    QCOMPARE(m_commands->PreviewFolder(), m_folder);

    // The folder is served for this preview only.
    QCOMPARE(HttpTestClient::Request(port, "GET", "/data/msg.txt").status, 200);
    m_commands->ClosePreview();
    // Closing the preview withdraws the folder: the same request now gets 403, PreviewFolder is
    // empty, and there is still no project.
    QCOMPARE(HttpTestClient::Request(port, "GET", "/data/msg.txt").status, 403);
    QVERIFY(m_commands->PreviewFolder().isEmpty());
    QVERIFY(GetActiveProject().ProjectGuid().isNull());
}

void tst_previewRequests::barMakesTheFolderAProject()
{
    QVERIFY(open(m_folder + QStringLiteral("page.pl")));
    QString text;
    QVERIFY(preview(&text));
    TBrowserFrame *frame = m_commands->BrowserFrame();
    QVERIFY(frame->MakeProjectButton()->isVisible());
    // One click and no dialog answered; any message raised would land in m_messages and fail
    // cleanup.
    QTest::mouseClick(frame->MakeProjectButton(), Qt::LeftButton);

    // One click: the project exists with that folder and the internal server, and is active.
    TActiveProject &active = GetActiveProject();
    const QUuid guid = active.ProjectGuid();
    QVERIFY(!guid.isNull());
    QCOMPARE(active.GetDocumentRoot(), m_folder);
    QCOMPARE(active.ServerKind(), pskInternal);
    TProjectManager &store = GetProjectManager();
    // The project is selected before ReadProjectName reads its name, which is the folder's last
    // component.
    store.SelectProject(guid);
    QCOMPARE(store.ReadProjectName(), QStringLiteral("mysite"));
    bool listed = false;
    for (const TProjectListEntry &entry : store.ListProjects())
        listed = listed || entry.Guid == guid;
    QVERIFY(listed);
    QCOMPARE(GetConfiguration().Project, guid); // opened again at the next start

    // The explorer shows it, the status bar and the bar say so.
    TProjectExplorerForm *explorer = m_form->Part<TProjectExplorerForm>();
    QVERIFY(explorer);
    QCOMPARE(explorer->ProjectGuid(), guid);
    // cleanPath on both sides drops m_folder's trailing slash before comparing.
    QCOMPARE(QDir::cleanPath(explorer->LocalPath->text()), QDir::cleanPath(m_folder));
    QVERIFY(m_form->ToolWindows()->Find(QStringLiteral("ProjectExplorer"))->isVisible());
    QVERIFY2(m_form->StatusPanels()->Message()->text().contains(QLatin1String("mysite")),
             qPrintable(m_form->StatusPanels()->Message()->text()));
    QVERIFY(!frame->MakeProjectButton()->isVisible());
    QVERIFY(frame->FolderBarLabel()->text().contains(QLatin1String("mysite")));

    // The page is served from the project's root now, and the next preview needs no bar.
    QVERIFY(preview(&text));
    QVERIFY2(text.contains(QLatin1String("PAGE read beside the script")), qPrintable(text));
    QVERIFY(!frame->FolderBar()->isVisible());
    QVERIFY(m_commands->PreviewFolder().isEmpty());
    m_commands->ClosePreview();
    const quint16 port = quint16(TestServices::Get().HttpModule().DefaultPort());
    QCOMPARE(HttpTestClient::Request(port, "GET", "/data/msg.txt").status, 200);
}

void tst_previewRequests::untitledDocumentPreviewsThroughItsRunCopy()
{
    // A new document made from a page: unsaved, so its run copy in the project's root is served.
    const QString model = m_dir.filePath(QStringLiteral("model.html"));
    QVERIFY(TestEnv::writeFile(model, "<html><body>untitled page</body></html>"));
    // The true argument opens the file as a new untitled document modelled on it.
    TEditorForm *document = m_form->OpenDocument(model, true, 0);
    QVERIFY(document);
    m_form->ActivateDocument(document);
    QString text;
    QVERIFY(preview(&text));
    QCOMPARE(text.trimmed(), QStringLiteral("untitled page"));
    // The served URL ends in "~tmp~.html", the run copy's name, not model.html.
    QVERIFY2(m_commands->BrowserFrame()->UrlEdit()->text().endsWith(QLatin1String("~tmp~.html")),
             qPrintable(m_commands->BrowserFrame()->UrlEdit()->text()));
    QVERIFY(!m_commands->BrowserFrame()->FolderBar()->isVisible());
    m_commands->ClosePreview();
    document->Editor->setModified(false);
    document->close();
}

void tst_previewRequests::warningLineJumpsToItsLine()
{
    TEditorForm *page = open(m_folder + QStringLiteral("page.pl"));
    QVERIFY(page);
    QListWidget *list = m_commands->OutputForm()->MessageListBox();
    // Cleared so only this preview's entries are searched.
    list->clear();
    QString text;
    QVERIFY(preview(&text));
    const QString warning = QStringLiteral("at %1page.pl line 9").arg(m_folder);
    const auto find = [list](const QString &part) -> QListWidgetItem * {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().contains(part))
                return list->item(i);
        return nullptr;
    };
    // Standard error may be listed after the page shows, hence the retrying wait.
    QTRY_VERIFY_WITH_TIMEOUT(find(warning), 10000);
    // The request line comes first, its standard error under it.
    QListWidgetItem *summary = find(QStringLiteral("GET /page.pl \u2192 200, "));
    QVERIFY(summary);
    QListWidgetItem *line = find(warning);
    // The request summary comes before the warning line in the list.
    QVERIFY(list->row(summary) < list->row(line));
    QVERIFY(line->text().contains(QLatin1String("uninitialized value $n")));
    m_commands->ClosePreview();

    // The Output window comes into view after the preview; the jump goes to the script even
    // when another document is active.
    TDockableForm *dock = m_form->ToolWindows()->Find(QStringLiteral("Output"));
    QTRY_VERIFY(dock->isVisible());
    TEditorForm *other = open(m_folder + QStringLiteral("echo.pl"));
    QVERIFY(other);
    QCOMPARE(m_form->ActiveDocument(), other);
    // The page's mark is cleared first, so MarkedLine reading 9 below must come from the jump.
    page->ClearMarkedLine();
    list->scrollToItem(line);
    const QRect rect = list->visualItemRect(line);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(m_form->ActiveDocument(), page);
    QCOMPARE(page->MarkedLine(), 9);
    int caretLine = -1, column = -1;
    page->Editor->getCursorPosition(&caretLine, &column);
    QCOMPARE(caretLine, 8);
    QCOMPARE(other->MarkedLine(), 0);
}

void tst_previewRequests::requestsTabListsAndRepeats()
{
    TEditorForm *echo = open(m_folder + QStringLiteral("echo.pl"));
    QVERIFY(echo);
    // Method 0 sends q=1 in the query and is recorded as GET; method 1 sends a=posted in the body
    // as POST. The page text proves each one arrived.
    echo->SetRequestMethod(0);
    echo->Parameters() = QStringList{QStringLiteral("q=1")};
    QString text;
    QVERIFY(preview(&text));
    QVERIFY2(text.contains(QLatin1String("Q=1")), qPrintable(text));
    echo->SetRequestMethod(1);
    echo->Parameters() = QStringList{QStringLiteral("a=posted")};
    QVERIFY(preview(&text));
    QVERIFY2(text.contains(QLatin1String("METHOD=POST")) && text.contains(QLatin1String("A=posted")), qPrintable(text));
    // Each request is listed once; QTRY because the list may fill after the page shows.
    QTRY_COMPARE(rowsFor("GET", "/echo.pl?q=1"), 1);
    QTRY_COMPARE(rowsFor("POST", "/echo.pl"), 1);

    // The tab lists both, newest last, with status and the script's path.
    TBrowserFrame *frame = m_commands->BrowserFrame();
    auto *page = qobject_cast<TRequestsPage *>(frame->RequestsPage());
    QVERIFY(page);
    frame->PageControl()->setCurrentWidget(page);
    TRequestListModel *model = m_commands->Requests();
    int getRow = -1, postRow = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const THttpRequestRecord &record = model->Record(row);
        if (record.Target == "/echo.pl?q=1")
            getRow = row;
        if (record.Method == "POST" && record.Target == "/echo.pl")
            postRow = row;
    }
    // The GET row comes before the POST row: newest last.
    QVERIFY(getRow >= 0 && getRow < postRow);
    QCOMPARE(model->index(postRow, TRequestListModel::colStatus).data().toString(), QStringLiteral("200"));
    QCOMPARE(model->index(getRow, TRequestListModel::colPath).data().toString(), QStringLiteral("/echo.pl?q=1"));
    QCOMPARE(model->Record(postRow).ScriptFile, m_folder + QStringLiteral("echo.pl"));

    // Repeat sends the POST again, body and all: the server gets it a second time.
    QTableView *view = page->View();
    // Repeat is enabled only once a row is selected, as checked next.
    view->selectRow(postRow);
    QVERIFY(page->RepeatButton()->isEnabled());
    // Repeat reloads the preview, and the spy waits for that page to complete.
    QSignalSpy complete(frame, &TBrowserFrame::DocumentComplete);
    QTest::mouseClick(page->RepeatButton(), Qt::LeftButton);
    QVERIFY(complete.wait(20000));
    // A second POST row appears, and both carry the body "a=posted".
    QTRY_COMPARE(rowsFor("POST", "/echo.pl"), 2);
    int bodies = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->Record(row).Method == "POST" && model->Record(row).Target == "/echo.pl")
            bodies += model->Record(row).Body == "a=posted" ? 1 : 0;
    QCOMPARE(bodies, 2);
    QCOMPARE(frame->PageControl()->currentIndex(), 0); // the answer shows in the preview
    text = pageText();
    QVERIFY2(text.contains(QLatin1String("METHOD=POST")) && text.contains(QLatin1String("A=posted")), qPrintable(text));

    // A double click on a row with a script brings that script forward.
    TEditorForm *other = open(m_folder + QStringLiteral("page.pl"));
    QVERIFY(other);
    QVERIFY(preview(&text));
    frame->PageControl()->setCurrentWidget(page);
    view->scrollTo(model->index(getRow, TRequestListModel::colPath));
    const QRect rect = view->visualRect(model->index(getRow, TRequestListModel::colPath));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    // Double-clicking the GET row's path cell activates echo.pl, the script recorded for it, and
    // leaves preview mode.
    QCOMPARE(m_form->ActiveDocument(), echo);
    QVERIFY(!m_form->PreviewMode());
}

void tst_previewRequests::homeFolderIsNotServed()
{
    // A page lying loose in the home folder would put the user's keys on the server: no preview.
    const QString home = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/home");
    const QString page = home + QStringLiteral("/loose.html");
    QVERIFY(TestEnv::writeFile(page, "<html><body>loose</body></html>"));
    const QByteArray savedHome = qgetenv("HOME");
    // HOME points at the page's folder for this test only; the guard restores it on return.
    qputenv("HOME", home.toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    QVERIFY(open(page));
    // The preview is refused with exactly one message containing "not served"; m_messages is
    // cleared so cleanup does not fail.
    m_form->Action(QStringLiteral("acInternalPreview"))->trigger();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QLatin1String("not served")), qPrintable(m_messages.first()));
    m_messages.clear();
    // No preview mode, no preview folder, and the server answers 403 for the loose page.
    QVERIFY(!m_form->PreviewMode());
    QVERIFY(m_commands->PreviewFolder().isEmpty());
    const quint16 port = quint16(TestServices::Get().HttpModule().DefaultPort());
    QCOMPARE(HttpTestClient::Request(port, "GET", "/loose.html").status, 403);
}

QTEST_MAIN(tst_previewRequests)
#include "tst_previewRequests.moc"
