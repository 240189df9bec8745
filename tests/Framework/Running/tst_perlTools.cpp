/*
 * Drives the Perl tool actions through the main window's QAction objects and checks each result
 * against the real tools. Tidy output is compared with perltidy run directly by perltidyOf. Critic
 * entries are parsed back through TPerlTools::ParseOutputReference. Module lookup is checked
 * against perl's own %INC, and saved bytes are checked under generated .editorconfig files.
 * initTestCase must run first: it points the configured interpreter (Cgi) at the perl it finds,
 * sends every message box into m_messages and builds the one main form that all tests open their
 * documents in. Each test writes its files into its own subfolder of one temporary directory.
 */
#include "gui/TestPrompter.h"
#include "gui/TestServices.h"
#include "Documents/tvEditorForm.h"
#include "Editing/tvCompletionPopup.h"
#include "Editing/tvEditorModule.h"
#include "Help/tvPerlDocForm.h"
#include "Running/tvOutputForm.h"
#include "Running/tvPerlToolCommands.h"
#include "Running/tvRunCommands.h"
#include "Shell/tvCustomMainForm.h"
#include "Shell/tvStatusPanels.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "perl/tvPerlModules.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// The Perl tools as the user meets them in the main window, with the real perltidy, perlcritic,
// perldoc and libeditorconfig: the text a tidy leaves and what goes with its lines, the report
// of a critic and where its lines lead, F1, module files, and the bytes a save under an
// .editorconfig writes.
class tst_perlTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tidyDocumentKeepsMarksAsOneUndoStep();
    void tidySelectionOnly();
    void tidySyntaxErrorLeavesTextAndReports();
    void hungToolIsStoppedOrTimedOut_data();
    void hungToolIsStoppedOrTimedOut();
    void criticReportLeadsToLineAndColumn_data();
    void criticReportLeadsToLineAndColumn();
    void criticAfterSyntaxCheck();
    void f1ShowsPerldoc_data();
    void f1ShowsPerldoc();
    void openFileAtCursorOpensModule();
    void completionAfterUseOffersModules();
    void editorConfigOnSavedBytes_data();
    void editorConfigOnSavedBytes();

private:
    QString write(const QString &name, const QByteArray &bytes);
    TEditorForm *open(const QString &path);
    QByteArray perltidyOf(const QByteArray &input);
    QByteArray read(const QString &path);

    // Root of every file the tests write; write() resolves names, subfolders included, against it.
    QTemporaryDir m_dir;
    // Answers the application's message boxes; initTestCase makes each one append its text to
    // m_messages and answer Ok.
    TTestPrompter m_prompter;
    QStringList m_messages;
    // The single main window shared by all tests; documents opened by earlier tests stay open in
    // it.
    std::unique_ptr<TCustomMainForm> m_form;
    // Taken from m_form by Part in initTestCase; the tests spy on its TidyFinished,
    // CriticFinished, DocumentationShown and ModuleLookedUp signals and query its tidy runner.
    TPerlToolCommands *m_tools = nullptr;
    // Path of the perl found on the system. It is the configured interpreter, perltidyOf locates
    // perltidy from it, and it asks perl where File::Spec is installed.
    QString m_perl;
};

namespace {

// Cramped script that perltidy reformats; the trailing comments give each line's 1-based number,
// and the tidy test places a bookmark, mark and caret by them (0-based row 4 is "sub add").
const QByteArray cMessy = "use strict;use warnings;\n"        // 1
                          "my %h=(a=>1,bb=>2);\n"             // 2
                          "for my $k(sort keys %h){\n"        // 3
                          "print \"$k\\n\" if $h{$k}>0;}\n"   // 4
                          "sub add{my($x,$y)=@_;\n"           // 5
                          "return $x+$y}\n"                   // 6
                          "print add(1,2);\n";                // 7

} // namespace

void tst_perlTools::initTestCase()
{
    TestEnv::isolateUserConfig();
    QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    TestServices::Get();
    QVERIFY(m_dir.isValid());
    m_perl = TestEnv::findProgram(QStringLiteral("perl"));
    QVERIFY(!m_perl.isEmpty());
    // Perl tools are located relative to this interpreter; the hung-tool test relies on that by
    // swapping in a linked perl with a fake perltidy beside it.
    GetConfiguration().Cgi = m_perl;
    // Every message box text is recorded and answered Ok, so no modal dialog blocks a test; kind,
    // detail and the flag are ignored.
    m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
        m_messages << text;
        return TMessageAnswer::Ok;
    };
    m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
    // A null part fails the whole test case here, before any test uses m_tools.
    m_tools = m_form->Part<TPerlToolCommands>();
    QVERIFY(m_tools);
    m_form->resize(1000, 760);
    // Shown because later tests give the editor focus, type into it and click list viewports.
    m_form->show();
}

void tst_perlTools::cleanupTestCase()
{
    // m_form is null if initTestCase failed before creating it.
    if (m_form) {
        // Every open document, including files that tests edited without saving, is marked
        // unmodified before the form is destroyed.
        for (TEditorForm *document : m_form->Documents())
            document->Editor->setModified(false);
        m_form.reset();
    }
    TestServices::End();
}

QString tst_perlTools::write(const QString &name, const QByteArray &bytes)
{
    // Returns the full path, or an empty string when writing fails; some callers pass that
    // straight to open.
    const QString path = m_dir.filePath(name);
    return TestEnv::writeFile(path, bytes) ? path : QString();
}

QByteArray tst_perlTools::read(const QString &path)
{
    QFile file(path);
    // On failure the literal "<unreadable>" is returned, so a QCOMPARE against expected bytes
    // prints a visible mismatch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Unlike the preview tests' helper, this does not activate the document; the false and 0 arguments
// are passed as they stand.
TEditorForm *tst_perlTools::open(const QString &path) { return m_form->OpenDocument(path, false, 0); }

// perltidy's own result for the input, with no profile.
QByteArray tst_perlTools::perltidyOf(const QByteArray &input)
{
    QProcess tidy;
    // -npro skips any .perltidyrc profile and -st writes the result to standard output, so the
    // reference comes from perltidy's defaults alone.
    tidy.start(TPerlTools::FindTool(TPerlTool::Tidy, m_perl), {QStringLiteral("-npro"), QStringLiteral("-st")});
    tidy.write(input);
    // Closing stdin gives perltidy end of input; without it the process would wait for more text.
    tidy.closeWriteChannel();
    // An empty array after 60 s without finishing makes the later comparison fail.
    return tidy.waitForFinished(60000) ? tidy.readAllStandardOutput() : QByteArray();
}

void tst_perlTools::tidyDocumentKeepsMarksAsOneUndoStep()
{
    const QString path = write(QStringLiteral("tidy/messy.pl"), cMessy);
    TEditorForm *document = open(path);
    QVERIFY(document);
    QsciScintilla *editor = document->Editor;
    // A bookmark on "sub add" (line 5), the marked line on "print add" (line 7), the caret on
    // "return" (line 6, in the word).
    editor->setCursorPosition(4, 0);
    // Row 4 (0-based) is "sub add", where the caret was just put.
    document->ToggleBookmark();
    // GotoLineAndMark takes a 1-based line, 7 being "print add"; MarkedLine is compared with
    // lineOf(...) + 1 below for the same reason.
    document->GotoLineAndMark(1, 7);
    // Row 5, index 3 puts the caret after "ret" in "return", so after the tidy the three
    // characters from the caret must read "urn".
    editor->setCursorPosition(5, 3);

    // The spy is attached before the trigger so a finish is never missed; TidyFinished's first
    // argument is the success flag.
    QSignalSpy done(m_tools, &TPerlToolCommands::TidyFinished);
    m_form->Action(QStringLiteral("acTidy"))->trigger();
    QVERIFY(m_tools->TidyRunner().IsRunning()); // off the window's thread: the trigger came back
    QVERIFY(done.wait(60000));
    QVERIFY(done.first().first().toBool());

    // The expected text is perltidy run directly on the same bytes, so the editor must hold
    // exactly the tool's output.
    const QByteArray expected = perltidyOf(cMessy);
    QCOMPARE(editor->text().toUtf8(), expected);
    const QStringList lines = QString::fromUtf8(expected).split(QLatin1Char('\n'));
    // Returns the 0-based index of the first tidied line whose trimmed text begins with start, or
    // -1. Marks are checked by content because the tidied text can place statements on other
    // lines.
    auto lineOf = [&](const QString &start) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).trimmed().startsWith(start))
                return i;
        return -1;
    };
    QVERIFY(lineOf(QStringLiteral("sub add")) >= 0);
    // Exactly one bookmark remains, and it followed "sub add" to its new line.
    QCOMPARE(document->BookmarkLines(), QList<int>{lineOf(QStringLiteral("sub add"))});
    QCOMPARE(document->MarkedLine(), lineOf(QStringLiteral("print add")) + 1);
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, lineOf(QStringLiteral("return")));
    QCOMPARE(lines.at(line).mid(index, 3), QStringLiteral("urn")); // still inside "return"
    // The tidy counts as an edit, so the document is modified until the undo below.
    QVERIFY(document->IsModified());

    // One undo step brings the text back whole.
    m_form->Action(QStringLiteral("acUndo"))->trigger();
    // The modified flag clears too, so the one undo returned the document to its saved state.
    QCOMPARE(editor->text().toUtf8(), cMessy);
    QVERIFY(!document->IsModified());
}

void tst_perlTools::tidySelectionOnly()
{
    // Row 1 holds two statements on one line; selecting from (1,0) to (2,0) covers that line and
    // its break only.
    const QByteArray script = "sub f {\n    my $x=1;if($x){print 1}\n    return;\n}\n";
    TEditorForm *document = open(write(QStringLiteral("tidy/part.pl"), script));
    QVERIFY(document);
    document->Editor->setSelection(1, 0, 2, 0); // line 2 only
    QSignalSpy done(m_tools, &TPerlToolCommands::TidyFinished);
    m_form->Action(QStringLiteral("acTidy"))->trigger();
    QVERIFY(done.wait(60000));
    QVERIFY(done.first().first().toBool());
    const QStringList lines = document->Editor->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("sub f {"));
    QCOMPARE(lines.at(1), QStringLiteral("    my $x = 1;")); // the selection's indentation kept
    // The selected line is split into two statements, both at the selection's four-space indent,
    // while the lines before and after it keep their text.
    QVERIFY(lines.contains(QStringLiteral("    if ($x) { print 1 }")));
    QVERIFY(document->Editor->text().endsWith(QLatin1String("    return;\n}\n")));
}

void tst_perlTools::tidySyntaxErrorLeavesTextAndReports()
{
    // The unclosed parenthesis on the first line makes perltidy report an error.
    const QByteArray broken = "my $x = (1;\nprint \"x\";\n";
    TEditorForm *document = open(write(QStringLiteral("tidy/broken.pl"), broken));
    QVERIFY(document);
    QSignalSpy done(m_tools, &TPerlToolCommands::TidyFinished);
    m_form->Action(QStringLiteral("acTidy"))->trigger();
    QVERIFY(done.wait(60000));
    // A failed tidy finishes with a false success flag.
    QVERIFY(!done.first().first().toBool());
    // The text is unchanged and no undo step exists, so a failed tidy leaves no trace in the
    // document.
    QCOMPARE(document->Editor->text().toUtf8(), broken);
    QVERIFY(!document->IsModified());
    QVERIFY(!document->CanUndo());
    QListWidget *list = m_form->Part<TRunCommands>()->OutputForm()->MessageListBox();
    QVERIFY(list->count() >= 2);
    QVERIFY(list->item(0)->text().contains(QLatin1String("perltidy found errors")));
    // The first entry is the summary, and its Qt::UserRole value is the error class.
    QCOMPARE(list->item(0)->data(Qt::UserRole).toInt(), int(olcError));
    bool numbered = false;
    // At least one entry starts with the file's base name and a colon rather than its full path.
    for (int i = 0; i < list->count(); ++i)
        numbered = numbered || list->item(i)->text().startsWith(QLatin1String("broken.pl:"));
    QVERIFY(numbered);
}

void tst_perlTools::hungToolIsStoppedOrTimedOut_data()
{
    QTest::addColumn<bool>("stop"); // Run > Stop Perl Tool; otherwise the time-out ends it
    QTest::newRow("stopped") << true;
    QTest::newRow("timed-out") << false;
}

// A perltidy that never answers, found beside the configured interpreter as a real one would be.
void tst_perlTools::hungToolIsStoppedOrTimedOut()
{
    QFETCH(bool, stop);
    // The fake tools live in their own bin folder: a link named perl to the real interpreter and a
    // shell script named perltidy that only sleeps 60 s.
    const QString bin = m_dir.filePath(QStringLiteral("hung/bin"));
    QVERIFY(QDir().mkpath(bin));
    // The link left by the previous data row is removed first, because QFile::link does not
    // replace an existing file.
    QFile::remove(bin + QStringLiteral("/perl"));
    QVERIFY(QFile::link(m_perl, bin + QStringLiteral("/perl")));
    const QString hung = bin + QStringLiteral("/perltidy");
    QVERIFY(TestEnv::writeFile(hung, "#!/bin/sh\nexec sleep 60\n"));
    // The owner execute bit lets the script be started as a program.
    QVERIFY(QFile::setPermissions(hung, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString previous = GetConfiguration().Cgi;
    GetConfiguration().Cgi = bin + QStringLiteral("/perl");
    // A 2 s time-out; the checks below expect at least 1900 ms elapsed and the text "within 2 s".
    QVERIFY(GetConfiguration().Write(Settings::PerlToolTimeOut, 2));
    // Restores the interpreter and the 60 s time-out when the function returns, also after a
    // failed check.
    auto restore = qScopeGuard([&] {
        GetConfiguration().Cgi = previous;
        QVERIFY(GetConfiguration().Write(Settings::PerlToolTimeOut, 60));
    });

    // The data tag names the file, so the two rows open different documents.
    TEditorForm *document = open(write(QStringLiteral("hung/%1.pl").arg(QString::fromLatin1(QTest::currentDataTag())), cMessy));
    QVERIFY(document);
    QSignalSpy done(m_tools, &TPerlToolCommands::TidyFinished);
    QElapsedTimer clock;
    clock.start();
    m_form->Action(QStringLiteral("acTidy"))->trigger();
    // The trigger returns while the fake tool is still sleeping.
    QVERIFY(m_tools->TidyRunner().IsRunning());
    QListWidget *list = m_form->Part<TRunCommands>()->OutputForm()->MessageListBox();
    if (stop) {
        // Stopping ends the run at once. No TidyFinished arrives even after 200 ms of events, and
        // the first Output entry says "perltidy stopped".
        m_form->Action(QStringLiteral("acStopPerlTool"))->trigger();
        QVERIFY(!m_tools->TidyRunner().IsRunning());
        QVERIFY(TestEnv::runEventsPast(200));
        QVERIFY(done.isEmpty());
        QVERIFY(list->item(0)->text().contains(QLatin1String("perltidy stopped")));
    } else {
        // On time-out TidyFinished carries false after at least 1900 ms, a 100 ms margin under the
        // limit, and the first Output entry names the limit.
        QVERIFY(done.wait(20000));
        QVERIFY(!done.first().first().toBool());
        QVERIFY(clock.elapsed() >= 1900);
        QVERIFY2(list->item(0)->text().contains(QLatin1String("did not finish within 2 s")), qPrintable(list->item(0)->text()));
    }
    // Either way the document keeps its untidied text and stays unmodified.
    QCOMPARE(document->Editor->text().toUtf8(), cMessy);
    QVERIFY(!document->IsModified());
    // The next run starts at once.
    QVERIFY(!m_tools->TidyRunner().IsRunning());
}

void tst_perlTools::criticReportLeadsToLineAndColumn_data()
{
    // Each row pairs a CriticSeverity with the sorted policies perlcritic should report for the
    // text set below; severity 4 adds RequireBriefOpen to the two found at 5.
    QTest::addColumn<int>("severity");
    QTest::addColumn<QStringList>("policies"); // sorted
    QTest::newRow("stern") << 4
                           << QStringList{"InputOutput::ProhibitBarewordFileHandles", "InputOutput::RequireBriefOpen",
                                          "Subroutines::ProhibitExplicitReturnUndef"};
    QTest::newRow("gentle") << 5
                            << QStringList{"InputOutput::ProhibitBarewordFileHandles",
                                           "Subroutines::ProhibitExplicitReturnUndef"};
}

void tst_perlTools::criticReportLeadsToLineAndColumn()
{
    QFETCH(int, severity);
    QFETCH(QStringList, policies);
    // The severity stays written after this function returns; the next test writes its own.
    QVERIFY(GetConfiguration().Write(Settings::CriticSeverity, severity));
    // The saved file is clean; the unsaved text in the editor is what perlcritic must read.
    const QString path = write(QStringLiteral("critic/%1.pl").arg(QString::fromLatin1(QTest::currentDataTag())),
                               "#!/usr/bin/perl\nuse strict;\nuse warnings;\n\nexit 0;\n");
    TEditorForm *document = open(path);
    QVERIFY(document);
    // Replaces the editor text without saving, so the file on disk still holds the clean script.
    document->Editor->setText(QStringLiteral("#!/usr/bin/perl\nuse strict;\nuse warnings;\n"
                                             "open(FH, '<', 'f');\nsub f { return undef }\n"));
    QSignalSpy done(m_tools, &TPerlToolCommands::CriticFinished);
    m_form->Action(QStringLiteral("acCritic"))->trigger();
    QVERIFY(done.wait(60000));
    // CriticFinished's first argument is the violation count, one per expected policy.
    QCOMPARE(done.first().first().toInt(), policies.size());

    TOutputForm *output = m_form->Part<TRunCommands>()->OutputForm();
    QListWidget *list = output->MessageListBox();
    QCOMPARE(list->count(), policies.size());
    QStringList shown;
    QListWidgetItem *returnUndef = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // Every entry must parse into a reference whose file is the document's full path, even
        // though perlcritic read the unsaved text.
        const auto reference = TPerlTools::ParseOutputReference(item->text());
        QVERIFY2(reference, qPrintable(item->text()));
        QCOMPARE(reference->File, path);
        // Each entry is a warning, both in its stored class and in its icon, which is compared by
        // cache key with the Output form's warning icon.
        QCOMPARE(item->data(Qt::UserRole).toInt(), int(olcWarning));
        QCOMPARE(item->icon().cacheKey(), output->ClassIcon(olcWarning).cacheKey());
        // Takes the text between the first '[' and the next ']', e.g.
        // "Subroutines::ProhibitExplicitReturnUndef" from an entry ending in
        // "[Subroutines::ProhibitExplicitReturnUndef]".
        shown << item->text().section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0);
        if (item->text().contains(QLatin1String("ProhibitExplicitReturnUndef"))) {
            QCOMPARE(reference->Line, 5);
            QCOMPARE(reference->Column, 9);
            returnUndef = item;
        }
    }
    // Sorted because the report order is not checked; the data rows are sorted too.
    shown.sort();
    QCOMPARE(shown, policies);
    QVERIFY(returnUndef);

    // A double click goes to the line and column.
    document->Editor->setCursorPosition(0, 0);
    const QRect rect = list->visualItemRect(returnUndef);
    // A single click selects the item, then the double click makes the jump.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    int line = 0;
    int index = 0;
    document->Editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 4);
    QCOMPARE(index, 8);
    QCOMPARE(document->MarkedLine(), 5);
}

void tst_perlTools::criticAfterSyntaxCheck()
{
    TEditorForm *document = open(write(QStringLiteral("critic/after.pl"), "print 1;\nsub f { return undef }\n"));
    QVERIFY(document);
    QVERIFY(GetConfiguration().Write(Settings::CriticSeverity, 5));
    QSignalSpy critic(m_tools, &TPerlToolCommands::CriticFinished);
    // SyntaxCheckShown tells that the check's result is listed in Output.
    QSignalSpy checked(m_form->Part<TRunCommands>(), &TRunCommands::SyntaxCheckShown);
    // Off by default: the check alone.
    QVERIFY(!GetConfiguration().Read(Settings::CriticAfterSyntaxCheck));
    m_form->Action(QStringLiteral("acSyntaxCheck"))->trigger();
    QVERIFY(checked.wait(30000));
    // Lets 300 ms of events pass, so a critic run following the check would have started and shown
    // up in the spy.
    QVERIFY(TestEnv::runEventsPast(300));
    QVERIFY(critic.isEmpty());
    // On: the critic's lines follow the check's.
    QVERIFY(GetConfiguration().Write(Settings::CriticAfterSyntaxCheck, true));
    m_form->Action(QStringLiteral("acSyntaxCheck"))->trigger();
    QVERIFY(critic.wait(60000));
    // Switched off again at once, so other tests run the check alone.
    QVERIFY(GetConfiguration().Write(Settings::CriticAfterSyntaxCheck, false));
    QListWidget *list = m_form->Part<TRunCommands>()->OutputForm()->MessageListBox();
    // "syntax OK" stays first and the violation is the last entry, so the critic's lines are added
    // after the check's.
    QVERIFY(list->item(0)->text().contains(QLatin1String("syntax OK")));
    QVERIFY(list->item(list->count() - 1)->text().contains(QLatin1String("[Subroutines::ProhibitExplicitReturnUndef]")));
}

void tst_perlTools::f1ShowsPerldoc_data()
{
    // Each row gives a 0-based caret position in the f1.pl script written below: inside "substr"
    // on row 2, on "$_" on row 3, or on "CGI" in "use CGI;". The doc pane must show the row's
    // title and text.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // in the rendered page
    QTest::newRow("substr") << 2 << 10 << "substr (perlfunc)" << "substr EXPR,OFFSET,LENGTH,REPLACEMENT";
    QTest::newRow("topic") << 3 << 7 << "$_ (perlvar)" << "The default input and pattern-searching space";
    QTest::newRow("CGI") << 0 << 5 << "CGI" << "Handle Common Gateway Interface requests and responses";
}

void tst_perlTools::f1ShowsPerldoc()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const QString path = m_dir.filePath(QStringLiteral("doc/f1.pl"));
    // Only the first row writes the script; the other rows open the same file.
    if (!QFile::exists(path))
        QVERIFY(!write(QStringLiteral("doc/f1.pl"), "use CGI;\nmy $s = 'abc';\nmy $t = substr($s, 1);\n"
                                                    "print $_ for 1 .. 3;\n").isEmpty());
    TEditorForm *document = open(path);
    QVERIFY(document);
    QList<QUrl> online;
    // Any URL handed to the opener is recorded and not opened; the pane must show local perldoc,
    // so the list stays empty.
    m_form->SetUrlOpener([&](const QUrl &url) {
        online << url;
        return true;
    });
    document->Editor->setCursorPosition(line, column);
    QSignalSpy shown(m_tools, &TPerlToolCommands::DocumentationShown);
    m_form->Action(QStringLiteral("acKeywordSearch"))->trigger();
    QVERIFY(shown.wait(60000));
    // Cleared once the page is shown, because the lambda refers to the local list.
    m_form->SetUrlOpener({});
    // The second argument of DocumentationShown is the success flag.
    QVERIFY(shown.first().at(1).toBool());
    QVERIFY(online.isEmpty());
    TPerlDocForm *pane = m_tools->DocForm();
    QVERIFY(pane->isVisible());
    QCOMPARE(pane->Title(), title);
    QVERIFY2(pane->Browser()->toPlainText().contains(text), qPrintable(pane->Browser()->toPlainText().left(400)));
}

void tst_perlTools::openFileAtCursorOpensModule()
{
    TEditorForm *document = open(write(QStringLiteral("mod/uses.pl"), "use strict;\nuse File::Spec;\n"));
    QVERIFY(document);
    // Row 1, index 8 lies within "File::Spec" in "use File::Spec;".
    document->Editor->setCursorPosition(1, 8);
    QSignalSpy looked(m_tools, &TPerlToolCommands::ModuleLookedUp);
    m_form->Action(QStringLiteral("acOpenFileAtCursor"))->trigger();
    // Also accepts a signal emitted during the trigger itself, before wait began.
    QVERIFY(looked.wait(30000) || !looked.isEmpty());
    QProcess perl;
    // perl itself reports through %INC where File::Spec was loaded from; the lookup must find and
    // open the absolute form of that path.
    perl.start(m_perl, {QStringLiteral("-MFile::Spec"), QStringLiteral("-e"), QStringLiteral("print $INC{'File/Spec.pm'}")});
    QVERIFY(perl.waitForFinished(30000));
    const QString installed = QFileInfo(QString::fromLocal8Bit(perl.readAllStandardOutput())).absoluteFilePath();
    QCOMPARE(looked.first().at(1).toString(), installed);
    QVERIFY(m_form->ActiveDocument());
    QCOMPARE(m_form->ActiveDocument()->FileName(), installed);
    QVERIFY(m_form->ActiveDocument()->Editor->text().contains(QLatin1String("package File::Spec")));
}

void tst_perlTools::completionAfterUseOffersModules()
{
    TEditorForm *document = open(write(QStringLiteral("mod/complete.pl"), "\n"));
    QVERIFY(document);
    QsciScintilla *editor = document->Editor;
    // The window is activated and the editor focused, so the key clicks below arrive as typing.
    m_form->activateWindow();
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("use"));
    QTest::keyClick(editor, Qt::Key_Space);
    TEditorModule &module = GetEditorModule();
    // The first list comes once perl has listed the modules in the background.
    QTRY_VERIFY_WITH_TIMEOUT(module.IsCompletionVisible(), 120000);
    QTest::keyClicks(editor, QStringLiteral("File::Sp"));
    // Typing narrows the list; once File::Spec::Functions appears, every visible entry must start
    // with the typed prefix.
    QTRY_VERIFY(module.CompletionPopup()->VisibleInsertTexts().contains(QStringLiteral("File::Spec::Functions")));
    for (const QString &name : module.CompletionPopup()->VisibleInsertTexts())
        QVERIFY2(name.startsWith(QLatin1String("File::Sp")), qPrintable(name));
    QVERIFY(module.IsCompletionVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    // Marked unmodified, so this document no longer counts as edited in the shared form.
    document->Editor->setModified(false);
}

void tst_perlTools::editorConfigOnSavedBytes_data()
{
    QTest::addColumn<QByteArray>("config");  // the section for the file
    QTest::addColumn<QByteArray>("initial"); // the file before
    QTest::addColumn<bool>("breakAtEnd");    // a line break typed after the edit
    QTest::addColumn<QByteArray>("saved");   // after typing "b;", a break, an indent and "c;" at the end
    // Shared tail for most rows: LF line ends and a final line break.
    const QByteArray lfFinal = "end_of_line = lf\ninsert_final_newline = true\n";
    // With indent_size 3 the control's indent command puts three spaces before "c;".
    QTest::newRow("indent-spaces") << "indent_style = space\nindent_size = 3\n" + lfFinal << QByteArray("a();\n")
                                   << false << QByteArray("a();\nb;\n   c;\n");
    QTest::newRow("indent-tabs") << "indent_style = tab\ntab_width = 4\n" + lfFinal << QByteArray("a();\n") << false
                                 << QByteArray("a();\nb;\n\tc;\n");
    // The existing break is converted too: "a();" ends in CRLF in the saved bytes although it
    // ended in LF on disk.
    QTest::newRow("crlf") << QByteArray("end_of_line = crlf\ninsert_final_newline = true\nindent_style = space\nindent_size = 2\n")
                          << QByteArray("a();\n") << false << QByteArray("a();\r\nb;\r\n  c;\r\n");
    // utf-8-bom writes the BOM bytes before the otherwise unchanged content.
    QTest::newRow("charset-utf8-bom") << "charset = utf-8-bom\nindent_style = space\nindent_size = 1\n" + lfFinal
                                      << QByteArray("a();\n") << false << QByteArray("\xEF\xBB\xBF" "a();\nb;\n c;\n");
    // latin1: the first line's non-ASCII bytes are written back as the same single bytes.
    QTest::newRow("charset-latin1") << "charset = latin1\nindent_style = space\nindent_size = 1\n" + lfFinal
                                    << QByteArray("# \xE9t\xE9\n") << false << QByteArray("# \xE9t\xE9\nb;\n c;\n");
    // The spaces after "a();" and the tab-only second line are both trimmed, leaving an empty line
    // there.
    QTest::newRow("trim-trailing") << "trim_trailing_whitespace = true\nindent_style = space\nindent_size = 1\n" + lfFinal
                                   << QByteArray("a();   \n\t\n") << false << QByteArray("a();\n\nb;\n c;\n");
    // The break typed after "c;" is not in the saved bytes, which end right after "c;".
    QTest::newRow("final-newline-off")
        << QByteArray("insert_final_newline = false\ntrim_trailing_whitespace = true\nend_of_line = lf\n"
                      "indent_style = space\nindent_size = 1\n")
        << QByteArray("a();\n") << true << QByteArray("a();\nb;\n c;");
}

void tst_perlTools::editorConfigOnSavedBytes()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, initial);
    QFETCH(bool, breakAtEnd);
    QFETCH(QByteArray, saved);
    // Each row gets its own folder, so its .editorconfig (root = true, one [*.pl] section) covers
    // only that row's files.
    const QString folder = QStringLiteral("ec/%1/").arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(!write(folder + QStringLiteral(".editorconfig"), "root = true\n\n[*.pl]\n" + config).isEmpty());
    const QString path = write(folder + QStringLiteral("file.pl"), initial);
    // other.pl carries three trailing spaces that would disappear if it were rewritten under rows
    // that trim.
    const QString untouched = write(folder + QStringLiteral("other.pl"), initial + "   ");
    TEditorForm *document = open(path);
    QVERIFY(document);
    // The document and the status bar item both report an applying .editorconfig; the tooltip
    // lists the properties as name=value.
    QVERIFY(document->EditorConfig().Applies());
    QCOMPARE(m_form->StatusPanels()->EditorConfig()->text(), QStringLiteral("EditorConfig"));
    QVERIFY(m_form->StatusPanels()->EditorConfig()->toolTip().contains(QLatin1String("end_of_line=")));
    QsciScintilla *editor = document->Editor;
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    // The caret goes to the end of the last line, which is empty because each initial text ends in
    // a line break.
    const int last = editor->lines() - 1;
    editor->setCursorPosition(last, int(editor->text(last).size()));
    QTest::keyClicks(editor, QStringLiteral("b;"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The control's own indent command: what the indentation properties set.
    editor->SendScintilla(QsciScintillaBase::SCI_TAB);
    QTest::keyClicks(editor, QStringLiteral("c;"));
    if (breakAtEnd)
        QTest::keyClick(editor, Qt::Key_Return);
    // The save must apply line ends, trimming, final newline and charset to the written bytes and
    // clear the modified flag.
    m_form->Action(QStringLiteral("acSave"))->trigger();
    QVERIFY(!document->IsModified());
    QCOMPARE(read(path), saved);
    // An unedited file under the same rules is never written.
    TEditorForm *other = open(untouched);
    QVERIFY(other);
    // Saving an unedited document leaves its bytes alone, trailing spaces included.
    m_form->Action(QStringLiteral("acSave"))->trigger();
    QCOMPARE(read(untouched), initial + "   ");
    // A file no .editorconfig matches shows no EditorConfig item.
    m_form->ActivateDocument(open(write(folder + QStringLiteral("plain.txt"), "x\n")));
    QVERIFY(m_form->StatusPanels()->EditorConfig()->text().isEmpty());
}

QTEST_MAIN(tst_perlTools)
#include "tst_perlTools.moc"
