/*
 * Drives the program's run and preview commands end to end against a temporary site folder that
 * holds Perl CGI scripts, with perl as the interpreter and the internal HTTP server on a random
 * port. initTestCase builds the project, the configuration and the main form once. Every test
 * after that shares that form, the installed run commands and the prompter that answers message
 * boxes and dialogs. Tests reach documents through open, which reuses an editor that is already
 * open. They then press the preview and read back the page text, or trigger the syntax check,
 * console run, Script Parameters and external-browser commands and inspect the results. Tests that
 * show the preview close it before returning, so the next test starts from the editor.
 */
#include "gui/TestServices.h"
#include "gui/PreviewPage.h"
#include "gui/TestPrompter.h"
#include "Errors/tvExceptionForm.h"
#include "Documents/tvEditorForm.h"
#include "Running/tvBrowserFrame.h"
#include "Running/tvOutputForm.h"
#include "Running/tvPixelRuler.h"
#include "Running/tvRunCommands.h"
#include "Running/tvScriptParametersForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvDockableForm.h"
#include "Widgets/tvMessages.h"
#include "Widgets/tvToolWindows.h"
#include "TestEnv.h"
#include "http/tvHttpModule.h"
#include "projects/tvProjectManager.h"
#include "run/tvActiveProject.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSpinBox>
#include <QComboBox>
#include <QTableWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

// The road from a document to its page: a CGI script in a temporary project, served by the
// program's HTTP module, shown in the preview pane; and the syntax check into the Output window.
class tst_runPreview : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test and builds the project, configuration, form and run commands that
    // every test uses.
    void initTestCase();
    // Clears every modified flag before the form is destroyed, then ends the shared services.
    void cleanupTestCase();
    void preview_data();
    void preview();
    void modifiedDocumentPreviewsRunCopy();
    void syntaxCheck_data();
    void syntaxCheck();
    void closePreviewLeavesPreviewMode();
    void resolutionFromSpinEdits();
    void historyEnablesBackAndForward();
    void runConsoleInScriptFolder();
    void missingInterpreterAsksForOne();
    void scriptParametersCommand_data();
    void scriptParametersCommand();
    void parametersReachTheScriptAsUtf8_data();
    void parametersReachTheScriptAsUtf8();
    void externalBrowsers_data();
    void externalBrowsers();
    void screenshots();

private:
    // Writes text under the site root and returns the full path, or an empty string if the write
    // failed.
    QString write(const QString &name, const QByteArray &text);
    QString pageText(); // the shown page as plain text, after the last load
    // Returns the editor for path, activating one that is already open instead of opening a
    // duplicate.
    TEditorForm *open(const QString &path);
    // Previews the active document and passes the page text out through text; callers require a
    // true result.
    bool previewAndWait(QString *text);

    // Owns the temporary folder; the site, the bin folder and the screenshots all live under it.
    QTemporaryDir m_dir;
    // Site root with a trailing slash, so relative names such as cgi/echo.pl append directly.
    QString m_root;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // Texts of the message boxes and exception dialogs the prompter answered, in order; tests
    // clear it before they count.
    QStringList m_messages;
    // Main form, reset explicitly in cleanupTestCase before TestServices::End.
    std::unique_ptr<TCustomMainForm> m_form;
    // Run commands installed on m_form in initTestCase; null until then.
    TRunCommands *m_commands = nullptr;
};

// Echoes the request method, query string, body and script name, one NAME=value line each; for GET
// the body read uses a length of 0.
static const QByteArray cEchoScript =
    "my $body = '';\n"
    "read(STDIN, $body, $ENV{CONTENT_LENGTH} || 0);\n"
    "print \"Content-Type: text/plain\\r\\n\\r\\n\";\n"
    "print \"METHOD=$ENV{REQUEST_METHOD}\\n\";\n"
    "print \"QUERY=$ENV{QUERY_STRING}\\n\";\n"
    "print \"BODY=$body\\n\";\n"
    "print \"SCRIPT=$ENV{SCRIPT_NAME}\\n\";\n";

// Decodes the form data itself and prints the bytes of the field "name" in hex.
static const QByteArray cFormScript =
    "my $data = $ENV{REQUEST_METHOD} eq 'POST' ? '' : $ENV{QUERY_STRING};\n"
    "read(STDIN, $data, $ENV{CONTENT_LENGTH}) if $ENV{REQUEST_METHOD} eq 'POST';\n"
    "my %field;\n"
    "for my $pair (split /&/, $data) {\n"
    "    my ($k, $v) = map { (my $x = $_) =~ tr/+/ /; $x =~ s/%([0-9A-Fa-f]{2})/chr hex $1/ge; $x } split /=/, $pair, 2;\n"
    "    $field{$k} = $v;\n"
    "}\n"
    "print \"Content-Type: text/plain\\r\\n\\r\\n\";\n"
    "print \"METHOD=$ENV{REQUEST_METHOD}\\n\";\n"
    "print \"DATA=$data\\n\";\n"
    "print 'NAME=', unpack('H*', $field{name}), \"\\n\";\n";

QString tst_runPreview::write(const QString &name, const QByteArray &text)
{
    // name is relative, e.g. cgi/echo.pl becomes <temp>/site/cgi/echo.pl.
    const QString path = m_root + name;
    // An empty result signals a failed write.
    return TestEnv::writeFile(path, text) ? path : QString();
}

void tst_runPreview::initTestCase()
{
    // Keeps the user's own settings out of the run before anything reads the configuration.
    TestEnv::isolateUserConfig();
    QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    TestServices::Get();
    // Every message box is recorded and answered Ok, so no test blocks on a prompt; the console
    // test compares these texts.
    m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
        m_messages << text;
        return TMessageAnswer::Ok;
    };
    // Exception dialogs are recorded and accepted too, so an error shows up in m_messages instead
    // of waiting in a modal window.
    m_prompter.OnDialogOf<TExceptionForm>([this](TExceptionForm &form) {
        m_messages << form.Error().Message;
        return int(QDialog::Accepted);
    });
    QVERIFY(m_dir.isValid());
    m_root = m_dir.path() + QStringLiteral("/site/");
    // Both scripts must exist before the project is pointed at the folder.
    QVERIFY(!write(QStringLiteral("cgi/echo.pl"), cEchoScript).isEmpty());
    QVERIFY(!write(QStringLiteral("cgi/form.pl"), cFormScript).isEmpty());

    // An internal-server project on the temporary folder, shown as the last project.
    const QUuid project = QUuid::createUuid();
    TProjectManager &store = GetProjectManager();
    // The writes that follow come after SelectProject of the new id, the project they describe.
    store.SelectProject(project);
    store.WriteProjectName(QStringLiteral("Preview test"));
    store.WriteHttpServer(pskInternal);
    store.WriteLocalPath(m_root);
    // The 81 here is not the port the server uses; the preview test compares against the module's
    // own port.
    store.WriteLocalURL(QStringLiteral("http://127.0.0.1:81/"));
    GetConfiguration().Project = project;
    // Scripts run through the perl found on this machine.
    GetConfiguration().Cgi = TestEnv::findProgram(QStringLiteral("perl"));
    GetConfiguration().SyntaxChecking = 2;
    // The settings hand their port to the server when the run commands are installed.
    GetConfiguration().SetPort(int(20000 + QRandomGenerator::global()->bounded(20000)));

    m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
    m_commands = TRunCommands::Install(*m_form);
    QVERIFY(m_commands);
    m_form->resize(1000, 760);
    m_form->show();
    // The server must be running once the commands are installed and the form is shown.
    QVERIFY(TestServices::Get().HttpModule().IsRunning());
    QCOMPARE(GetActiveProject().ProjectGuid(), project);
    // The document root comes back absolute and ends in one slash, e.g. <temp>/site/ for m_root.
    QCOMPARE(GetActiveProject().GetDocumentRoot(), QDir(m_root).absolutePath() + QLatin1Char('/'));
}

void tst_runPreview::cleanupTestCase()
{
    if (m_form) {
        // Clears every document's modified flag so the form is destroyed with no document left
        // marked as edited.
        for (TEditorForm *document : m_form->Documents())
            document->Editor->setModified(false);
        // The form goes before TestServices::End, since it was built on those services.
        m_form.reset();
    }
    TestServices::End();
    // Run copies go when the program ends.
    QVERIFY(!QFile::exists(m_root + QStringLiteral("cgi/echo~tmp~.pl")));
}

TEditorForm *tst_runPreview::open(const QString &path)
{
    // Matches on the stored file name, so the same path string must be passed each time.
    for (TEditorForm *document : m_form->Documents())
        if (document->FileName() == path) {
            m_form->ActivateDocument(document);
            return document;
        }
    // Not yet open: OpenDocument's result, which may be null, goes back to the caller, who
    // verifies it.
    return m_form->OpenDocument(path, false, 0);
}

// Thin wrapper so that each test previews with one call.
bool tst_runPreview::previewAndWait(QString *text) { return PreviewPage::PressF9(*m_form, *m_commands, text); }

// Reads the page shown now; it is used after navigations that the preview press did not start.
QString tst_runPreview::pageText() { return PreviewPage::Text(*m_commands); }

void tst_runPreview::preview_data()
{
    // method is the document's request type: 0 for GET and 1 for POST, as the rows' METHOD lines
    // show.
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("urlEnd");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("get") << 0 << QStringList{"a=1", "b=x y"} << "/cgi/echo.pl?a=1&b=x+y"
                         << QStringList{"METHOD=GET", "QUERY=a=1&b=x+y", "BODY="};
    QTest::newRow("post") << 1 << QStringList{"a=1", "b=2"} << "/cgi/echo.pl"
                          << QStringList{"METHOD=POST", "QUERY=", "BODY=a=1&b=2"};
    // The address carries %2D; the browser sends the unreserved "-" as it is.
    QTest::newRow("get-encoded") << 0 << QStringList{"first-name=50%"} << "/cgi/echo.pl?first%2Dname=50%25"
                                 << QStringList{"METHOD=GET", "QUERY=first-name=50%25"};
    // No parameters give a bare address with no "?".
    QTest::newRow("no-parameters") << 0 << QStringList{} << "/cgi/echo.pl" << QStringList{"METHOD=GET", "QUERY="};
}

void tst_runPreview::preview()
{
    QFETCH(int, method);
    QFETCH(QStringList, parameters);
    QFETCH(QString, urlEnd);
    QFETCH(QStringList, expected);
    TEditorForm *document = open(m_root + QStringLiteral("cgi/echo.pl"));
    QVERIFY(document);
    // Settings are stored on the document, so each row overrides what the previous row left.
    document->SetRequestMethod(method);
    document->Parameters() = parameters;

    // The project's host and base path, the server's real port (not the 81 of the local URL).
    const QString url = m_commands->GetPreviewUrl();
    QCOMPARE(url, QStringLiteral("http://127.0.0.1:%1%2").arg(TestServices::Get().HttpModule().DefaultPort()).arg(urlEnd));

    QString text;
    QVERIFY(previewAndWait(&text));
    QVERIFY(m_form->PreviewMode());
    QVERIFY(m_commands->BrowserFrame()->isVisible());
    // Whole lines are matched so that "QUERY=" cannot pass on a "QUERY=a=1" line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : expected)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + text));
    // SCRIPT_NAME shows that the saved file itself ran, not a run copy; compare the
    // modified-document test.
    QVERIFY2(lines.contains(QStringLiteral("SCRIPT=/cgi/echo.pl")), qPrintable(text));
    // The Source tab holds the loaded page's HTML.
    QVERIFY(m_commands->BrowserFrame()->Editor()->toPlainText().contains(QLatin1String("METHOD=")));
    // Leaves preview mode so the next row starts from the editor.
    m_commands->ClosePreview();
}

void tst_runPreview::modifiedDocumentPreviewsRunCopy()
{
    TEditorForm *document = open(m_root + QStringLiteral("cgi/echo.pl"));
    QVERIFY(document);
    document->SetRequestMethod(0);
    document->Parameters() = QStringList{QStringLiteral("a=1")};
    // Appending makes the editor text differ from the disk without saving it.
    document->Editor->append(QStringLiteral("print \"CHANGED\\n\";\n"));
    QVERIFY(document->IsModified());

    QString text;
    QVERIFY(previewAndWait(&text));
    // The run copy sits next to the original, with ~tmp~ before the extension.
    const QString copy = m_root + QStringLiteral("cgi/echo~tmp~.pl");
    QVERIFY(QFile::exists(copy));
    QVERIFY2(text.contains(QLatin1String("SCRIPT=/cgi/echo~tmp~.pl")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("CHANGED")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("QUERY=a=1")));
    // The file on disk is untouched; the copy goes when the program ends.
    QFile original(m_root + QStringLiteral("cgi/echo.pl"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), cEchoScript);
    QVERIFY(GetConfiguration().TemporaryFiles().contains(copy));
    m_commands->ClosePreview();
    // Undo reverts the append and the flag is cleared, so later tests preview echo.pl as written.
    document->Editor->undo();
    document->Editor->setModified(false);
}

void tst_runPreview::syntaxCheck_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("lineClass");
    QTest::addColumn<int>("line"); // the line the double click marks; 0 = none
    QTest::newRow("error") << QByteArray("use strict;\nmy $x = 1;\n\nmy $y = ;\nprint $x;\n") << int(olcError) << 4;
    // A clean script gives a success line and no line to mark.
    QTest::newRow("clean") << QByteArray("use strict;\nprint \"ok\\n\";\n") << int(olcSuccess) << 0;
}

void tst_runPreview::syntaxCheck()
{
    QFETCH(QByteArray, script);
    QFETCH(int, lineClass);
    QFETCH(int, line);
    // Each row gets a file named after its tag, e.g. check/error.pl, which the screenshots test
    // opens again.
    const QString path = write(QStringLiteral("check/%1.pl").arg(QString::fromLatin1(QTest::currentDataTag())), script);
    TEditorForm *document = open(path);
    QVERIFY(document);
    // The spy exists before the trigger, so the signal cannot be missed.
    QSignalSpy shown(m_commands, &TRunCommands::SyntaxCheckShown);
    QAction *command = m_form->Action(QStringLiteral("acSyntaxCheck"));
    QVERIFY(command->isEnabled());
    command->trigger();
    // A second request while the check runs is dropped.
    command->trigger();
    QVERIFY(shown.wait(20000));
    // Had the second request started a check, it would be running now or have shown its result.
    QVERIFY(!m_commands->SyntaxChecker().IsRunning());
    // Events are run past the first result, so a queued second check would have had time to start.
    QVERIFY(TestEnv::runEventsPast());
    QVERIFY(!m_commands->SyntaxChecker().IsRunning());
    QCOMPARE(shown.size(), 1);

    TDockableForm *dock = m_form->ToolWindows()->Find(QStringLiteral("Output"));
    QVERIFY(dock->isVisible());
    QListWidget *list = m_commands->OutputForm()->MessageListBox();
    QListWidgetItem *found = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        QVERIFY(!item->text().isEmpty());
        // Each item's class is kept in its UserRole data.
        if (item->data(Qt::UserRole).toInt() != lineClass)
            continue;
        if (line && !item->text().contains(QStringLiteral(" line %1").arg(line)))
            continue;
        found = item;
    }
    // On failure, prints the output lines carried in the signal's first argument.
    QVERIFY2(found, qPrintable(shown.first().first().toStringList().join(QLatin1Char('\n'))));
    // Equal cache keys show that the item uses the exact icon the form gives that class.
    QCOMPARE(found->icon().cacheKey(), m_commands->OutputForm()->ClassIcon(lineClass).cacheKey());
    if (lineClass == olcSuccess)
        QVERIFY(found->text().endsWith(QLatin1String("syntax OK")));

    // A double click on the line moves to it in the active document, or does nothing.
    document->ClearMarkedLine();
    // Scrolled into view so its rectangle lies on the viewport where the clicks land.
    list->scrollToItem(found);
    const QRect rect = list->visualItemRect(found);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(document->MarkedLine(), line);
    if (line) {
        int caretLine = -1, column = -1;
        document->Editor->getCursorPosition(&caretLine, &column);
        QCOMPARE(caretLine, line - 1);
    }
}

void tst_runPreview::closePreviewLeavesPreviewMode()
{
    TEditorForm *document = open(m_root + QStringLiteral("cgi/echo.pl"));
    QVERIFY(document);
    QString text;
    QVERIFY(previewAndWait(&text));
    QVERIFY(m_form->PreviewMode());
    // Closes through the frame's own close action rather than ClosePreview.
    m_commands->BrowserFrame()->Action(QStringLiteral("acCloseBrowser"))->trigger();
    QVERIFY(!m_form->PreviewMode());
    QVERIFY(!m_commands->BrowserFrame()->isVisible());
    // Once the page is gone, the title is back to the product name.
    QCOMPARE(m_form->windowTitle(), m_form->ProductName()); // not the page's title
    // QTRY_COMPARE retries, since the browser may reach about:blank only after more events.
    QTRY_COMPARE(m_commands->BrowserFrame()->Browser()->url().toString(), QStringLiteral("about:blank"));
}

void tst_runPreview::resolutionFromSpinEdits()
{
    TEditorForm *document = open(m_root + QStringLiteral("cgi/echo.pl"));
    QVERIFY(document);
    QString text;
    QVERIFY(previewAndWait(&text));
    TBrowserFrame *frame = m_commands->BrowserFrame();
    // A fresh preview fills the pane.
    QVERIFY(frame->FitsScreen());
    frame->UpdateSpinEdits(); // what the menu does when it drops down
    QCOMPARE(frame->WidthSpin()->value(), frame->Browser()->width());
    frame->WidthSpin()->setValue(800);
    frame->HeightSpin()->setValue(600);
    // editingFinished is emitted by hand, because setValue does not emit it.
    emit frame->HeightSpin()->editingFinished();
    QVERIFY(!frame->FitsScreen());
    // The panel resizes at once, larger than the page by one ruler thickness each way; the browser
    // reaches 800 x 600 later, hence the QTRY below.
    QCOMPARE(frame->BrowserPanel()->size(), QSize(800 + TPixelRuler::cThickness, 600 + TPixelRuler::cThickness));
    QTRY_COMPARE(frame->Browser()->size(), QSize(800, 600));
    // FitToScreen drops the fixed size again.
    frame->FitToScreen();
    QVERIFY(frame->FitsScreen());
    m_commands->ClosePreview();
}

void tst_runPreview::historyEnablesBackAndForward()
{
    write(QStringLiteral("one.html"), "<html><body>one</body></html>");
    write(QStringLiteral("two.html"), "<html><body>two</body></html>");
    TEditorForm *document = open(m_root + QStringLiteral("one.html"));
    QVERIFY(document);
    QString text;
    QVERIFY(previewAndWait(&text));
    QCOMPARE(text.trimmed(), QStringLiteral("one"));
    TBrowserFrame *frame = m_commands->BrowserFrame();
    QAction *back = frame->Action(QStringLiteral("acGoBack"));
    QAction *forward = frame->Action(QStringLiteral("acGoForward"));
    QAction *stop = frame->Action(QStringLiteral("acStop"));
    // Enter in the address navigates to what it holds.
    QSignalSpy complete(frame, &TBrowserFrame::DocumentComplete);
    // Starts from the first preview's address, so only the file name changes.
    QString address = frame->UrlEdit()->text();
    address.replace(QLatin1String("one.html"), QLatin1String("two.html"));
    frame->UrlEdit()->setText(address);
    QTest::keyClick(frame->UrlEdit(), Qt::Key_Return);
    QVERIFY(complete.wait(20000));
    QCOMPARE(pageText().trimmed(), QStringLiteral("two"));
    // After the load: Back can reach the first page, Forward has nowhere to go, and Stop is off.
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());
    QVERIFY(!stop->isEnabled());
    back->trigger();
    QVERIFY(complete.wait(20000));
    QTRY_VERIFY(forward->isEnabled()); // earlier previews of this pane stay behind, so Back stays on
    // Going back puts the first page's address into the edit again.
    QVERIFY(frame->UrlEdit()->text().endsWith(QLatin1String("/one.html")));
    m_commands->ClosePreview();
}

void tst_runPreview::runConsoleInScriptFolder()
{
    // No terminal is installed here: a stand-in with xterm's "-e" convention answers the prompt.
    const QString bin = m_dir.path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin));
    const QString terminal = bin + QStringLiteral("/xterm");
    {
        QFile file(terminal);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script drops a leading -e and runs the rest with an empty line on its input, so a
        // wait for Enter ends at once.
        file.write("#!/bin/sh\n[ \"$1\" = -e ] && shift\necho | \"$@\"\n");
        file.close();
        // The file must be executable to be found and run as the terminal.
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    // The terminal search is limited to this bin folder.
    m_commands->SetTerminalLookup([bin] { return TConsoleRun::FindTerminal(bin); });
    const QString result = m_dir.path() + QStringLiteral("/console.txt");
    // The script writes its working folder and its arguments from the second on, joined by "|",
    // into the file named by its first argument.
    const QString path = write(QStringLiteral("cgi/console.pl"),
                               "use Cwd; open(my $f, '>', $ARGV[0]) or die; print $f join('|', getcwd(), @ARGV[1..$#ARGV]);\n");
    TEditorForm *document = open(path);
    QVERIFY(document);
    // The quotes keep the result path and 'two words' as single arguments, so the script sees
    // three arguments.
    document->SetScriptArguments(QStringLiteral("\"%1\" 'two words' three").arg(result));
    QSignalSpy ended(&m_commands->ConsoleRunner(), &TConsoleRunner::Ended);
    m_messages.clear();
    QAction *command = m_form->Action(QStringLiteral("acRunConsole"));
    // F8 is the command's shortcut.
    QCOMPARE(command->shortcut(), QKeySequence(Qt::Key_F8));
    command->trigger();
    QVERIFY(m_commands->ConsoleRunner().IsRunning());
    command->trigger(); // one console at a time
    // m_messages was cleared above, so this refusal must be the only message.
    QCOMPARE(m_messages, QStringList{QString::fromLatin1(cProcessRunningText)});
    QVERIFY(ended.wait(20000));
    QFile file(result);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // canonicalPath resolves links in the temporary path, as getcwd reports the real folder.
    QCOMPARE(QString::fromLocal8Bit(file.readAll()),
             QStringLiteral("%1|two words|three").arg(QDir(m_root + QStringLiteral("cgi")).canonicalPath()));
}

void tst_runPreview::missingInterpreterAsksForOne()
{
    TEditorForm *document = open(m_root + QStringLiteral("cgi/echo.pl"));
    QVERIFY(document);
    const QString saved = GetConfiguration().Cgi;
    // A path that does not exist under the temporary folder.
    GetConfiguration().Cgi = m_dir.path() + QStringLiteral("/no-such-perl");
    int asked = 0;
    // The handler counts calls instead of showing a prompt.
    m_commands->SetNoInterpreterHandler([&] { ++asked; });
    QSignalSpy shown(m_commands, &TRunCommands::SyntaxCheckShown);
    m_commands->ExecSyntaxCheck();
    m_commands->ExecRunConsole();
    // Restored before the comparisons, so a failing QCOMPARE cannot leave later tests without
    // perl.
    GetConfiguration().Cgi = saved;
    // One ask for the check and one for the console run, and neither one starts a process.
    QCOMPARE(asked, 2);
    QVERIFY(!m_commands->SyntaxChecker().IsRunning());
    QVERIFY(!m_commands->ConsoleRunner().IsRunning());
}

void tst_runPreview::scriptParametersCommand_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("apply") << true;
    QTest::newRow("cancel-keeps-settings") << false;
}

void tst_runPreview::scriptParametersCommand()
{
    QFETCH(bool, apply);
    TEditorForm *document = open(m_root + QStringLiteral("cgi/echo.pl"));
    QVERIFY(document);
    // Fixed starting values, so the cancel row can prove that nothing changed.
    document->SetSwitches(QStringLiteral("-w "));
    document->SetScriptArguments(QString());
    document->SetRequestMethod(0);
    document->Parameters() = QStringList{QStringLiteral("a=1")};
    // Another dialog would go unanswered (rejected), and `seen` stays false.
    bool seen = false;
    // The handler edits every field, then accepts or rejects according to the row.
    m_prompter.OnDialogOf<TScriptParametersForm>([&](TScriptParametersForm &dialog) {
        seen = dialog.windowTitle() == QLatin1String("Script Parameters")
               && dialog.Parameters().Parameters == QStringList{QStringLiteral("a=1")};
        dialog.AddSwitch(QStringLiteral("-T"));
        dialog.ScriptArgumentsEdit()->setText(QStringLiteral("x y"));
        dialog.RequestTypeBox()->setCurrentIndex(1);
        dialog.AddParameter();
        // AddParameter adds row 1 below the existing a=1 at row 0.
        dialog.ParameterGrid()->item(1, 0)->setText(QStringLiteral("b"));
        dialog.ParameterGrid()->item(1, 1)->setText(QStringLiteral("2"));
        apply ? dialog.accept() : dialog.reject();
        return dialog.result();
    });
    m_form->Action(QStringLiteral("acScriptParameters"))->trigger();
    // Removes the handler, which captures this function's locals by reference, before they go out
    // of scope.
    m_prompter.OnDialogOf<TScriptParametersForm>({});
    QVERIFY(seen);
    if (apply) {
        // The new switch follows the existing one with a trailing space: "-w " becomes "-w -T ".
        QCOMPARE(document->Switches(), QStringLiteral("-w -T "));
        QCOMPARE(document->ScriptArguments(), QStringLiteral("x y"));
        QCOMPARE(document->RequestMethod(), 1);
        QCOMPARE(document->Parameters(), (QStringList{"a=1", "b=2"}));
        // The POST data joins the parameters with "&".
        QCOMPARE(document->BuildPostData(), QByteArray("a=1&b=2"));
    } else {
        QCOMPARE(document->Switches(), QStringLiteral("-w "));
        QCOMPARE(document->ScriptArguments(), QString());
        QCOMPARE(document->RequestMethod(), 0);
        QCOMPARE(document->Parameters(), QStringList{"a=1"});
    }
}

// A value typed into the Script Parameters dialog reaches the CGI script behind the internal
// server as UTF-8, percent-encoded in the query (GET) and in the request body (POST).
void tst_runPreview::parametersReachTheScriptAsUtf8_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("data");
    QTest::newRow("get") << 0 << "DATA=name=Gr%C3%BC%C3%9Fe+%E4%B8%AD";
    QTest::newRow("post") << 1 << "DATA=name=Gr%C3%BC%C3%9Fe+%E4%B8%AD";
}

void tst_runPreview::parametersReachTheScriptAsUtf8()
{
    QFETCH(int, method);
    QFETCH(QString, data);
    TEditorForm *document = open(m_root + QStringLiteral("cgi/form.pl"));
    QVERIFY(document);
    // Cleared so the first row the dialog adds is row 0.
    document->Parameters().clear();
    bool applied = false;
    m_prompter.OnDialogOf<TScriptParametersForm>([&](TScriptParametersForm &dialog) {
        dialog.RequestTypeBox()->setCurrentIndex(method);
        dialog.AddParameter();
        dialog.ParameterGrid()->item(0, 0)->setText(QStringLiteral("name"));
        // The value holds non-ASCII characters and a space.
        dialog.ParameterGrid()->item(0, 1)->setText(QStringLiteral("Gr\u00FC\u00DFe \u4E2D"));
        applied = true;
        dialog.accept();
        return dialog.result();
    });
    m_form->Action(QStringLiteral("acScriptParameters"))->trigger();
    // Drops the handler, which captures local variables, before they go out of scope.
    m_prompter.OnDialogOf<TScriptParametersForm>({});
    QVERIFY(applied);
    // The stored parameter is the name=value text as typed, not encoded.
    QCOMPARE(document->Parameters(), QStringList{QStringLiteral("name=Gr\u00FC\u00DFe \u4E2D")});

    QString text;
    QVERIFY(previewAndWait(&text));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(method ? QStringLiteral("METHOD=POST") : QStringLiteral("METHOD=GET")), qPrintable(text));
    // Both rows expect the same percent-encoded line, read from the query for GET and from the
    // body for POST; the space becomes "+".
    QVERIFY2(lines.contains(data), qPrintable(text));
    // The script's own decoding gives the UTF-8 bytes of the value.
    QVERIFY2(lines.contains(QStringLiteral("NAME=4772c3bcc39f6520e4b8ad")), qPrintable(text));
    m_commands->ClosePreview();
}

void tst_runPreview::externalBrowsers_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("urlEnd");
    QTest::newRow("get") << 0 << "/cgi/echo.pl?a=1";
    QTest::newRow("post-without-parameters") << 1 << "/cgi/echo.pl"; // external browsers get no body
}

void tst_runPreview::externalBrowsers()
{
    QFETCH(int, method);
    QFETCH(QString, urlEnd);
    const QString expectedUrl = QStringLiteral("http://127.0.0.1:%1%2").arg(TestServices::Get().HttpModule().DefaultPort()).arg(urlEnd);
    TEditorForm *document = open(m_root + QStringLiteral("cgi/echo.pl"));
    QVERIFY(document);
    document->SetRequestMethod(method);
    document->Parameters() = QStringList{QStringLiteral("a=1")};

    // Only browsers whose program exists are offered.
    const QString program = m_dir.path() + QStringLiteral("/bin/firefox");
    // An empty executable file is enough for the program to count as existing.
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    // All five slots are emptied, then only slot 1 is set.
    for (int slot = 0; slot < 5; ++slot)
        GetConfiguration().SetWebBrowser(slot, QString());
    GetConfiguration().SetWebBrowser(1, program);
    m_commands->UpdateBrowserActions();
    for (int slot = 0; slot < 5; ++slot)
        QCOMPARE(m_form->Action(TRunCommands::BrowserActionNames().at(slot))->isVisible(), slot == 1);

    QStringList started;
    // Records launches instead of starting processes.
    m_commands->SetProcessStarter([&](const QString &name, const QStringList &arguments) {
        started << name << arguments;
        return true;
    });
    m_commands->PreviewInBrowser(1);
    // The program gets the address as its only argument.
    QCOMPARE(started, (QStringList{program, expectedUrl}));
    started.clear();
    m_commands->PreviewInBrowser(0); // not configured: nothing starts
    QVERIFY(started.isEmpty());

    // The desktop's default browser gets the same address.
    QList<QUrl> opened;
    // Captures the request to open the address on the desktop.
    m_form->SetUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    m_commands->ExecExternalPreview();
    // Reset so that later code uses the normal opener.
    m_form->SetUrlOpener({});
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().toString(QUrl::FullyEncoded), expectedUrl);
}

void tst_runPreview::screenshots()
{
    // The preview at a phone size with rulers, and the Output window after a failed check.
    write(QStringLiteral("page.html"),
          "<html><head><title>Ruler page</title></head><body style='margin:0;background:#e8f0ff'>"
          "<h1 style='font-family:sans-serif'>Preview 320 x 480</h1><p>The rulers mark every 50 pixels.</p>"
          "<div style='width:300px;height:100px;background:#3060c0'></div></body></html>");
    TEditorForm *page = open(m_root + QStringLiteral("page.html"));
    QVERIFY(page);
    // No parameters, so the address is the bare page.
    page->Parameters().clear();
    QString text;
    QVERIFY(previewAndWait(&text));
    TBrowserFrame *frame = m_commands->BrowserFrame();
    QTRY_COMPARE(m_form->windowTitle(), QStringLiteral("Ruler page")); // the page's title while shown
    // SetResolution sizes the pane directly, as the spin edits did in the resolution test.
    frame->SetResolution(320, 480);
    QCOMPARE(frame->BrowserPanel()->size(), QSize(320 + TPixelRuler::cThickness, 480 + TPixelRuler::cThickness));
    QTRY_COMPARE_WITH_TIMEOUT(frame->Browser()->size(), QSize(320, 480), 15000);
    const QString previewShot = m_dir.filePath(QStringLiteral("preview.png"));
    // grab renders the frame, rulers included, into an image.
    QVERIFY(frame->grab().save(previewShot));
    QVERIFY(!QImage(previewShot).isNull());
    frame->FitToScreen();
    // Back to filling the pane, which is wider than 320.
    QTRY_VERIFY(frame->Browser()->width() > 320);
    m_commands->ClosePreview();

    // check/error.pl was written by syntaxCheck's error row, so this part needs that test to have
    // run first.
    open(m_root + QStringLiteral("check/error.pl"));
    QSignalSpy shown(m_commands, &TRunCommands::SyntaxCheckShown);
    m_commands->ExecSyntaxCheck();
    QVERIFY(shown.wait(20000));
    TDockableForm *dock = m_form->ToolWindows()->Find(QStringLiteral("Output"));
    // Floated into a window of its own, so it can be resized and grabbed alone.
    dock->setFloating(true);
    dock->resize(760, 150);
    QVERIFY(QTest::qWaitForWindowExposed(dock));
    QTRY_COMPARE_WITH_TIMEOUT(dock->size(), QSize(760, 150), 15000);
    QVERIFY(m_commands->OutputForm()->MessageListBox()->count() > 0);
    const QString outputShot = m_dir.filePath(QStringLiteral("output.png"));
    QVERIFY(dock->grab().save(outputShot));
    QVERIFY(!QImage(outputShot).isNull());
}

int main(int argc, char *argv[])
{
    // Qt WebEngine needs shared OpenGL contexts set before the QApplication is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_runPreview test;
    // qExec runs the private slots in declaration order, which the screenshots test relies on.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runPreview.moc"
