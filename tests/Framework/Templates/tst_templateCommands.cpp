/*
 * Tests the template, entity and tag case commands of the main window with QtTest. A TTestPrompter
 * answers every dialog, name question and message box, so no person is needed. initTestCase builds
 * a temporary installation once and installs the prompter's dialog and text hooks. Before each
 * test, init resets the recorded state, empties the template folder and builds a new shown main
 * form; cleanup destroys that form. A test sets m_onDialog, m_nameAnswers or m_answer, triggers an
 * action by name, then compares m_messages, the documents and the files on disk.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "Errors/tvExceptionForm.h"
#include "Documents/tvEditorForm.h"
#include "Shell/tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "Templates/tvCharmapForm.h"
#include "Templates/tvSaveAsTemplate.h"
#include "Templates/tvTagCaseForm.h"
#include "Templates/tvTemplateCommands.h"
#include "Templates/tvTemplateForm.h"
#include "TestEnv.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// New from template, Save As Template, the entity chooser and tag case conversion, driven through
// the main window's commands against an installation in a temporary folder.
class TestTemplateCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install; // holds data/, template/ and the files the documents are opened from
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // Rebuilt by init before each test and destroyed by cleanup, so no document or window outlives
    // its test.
    std::unique_ptr<TCustomMainForm> m_form;
    QStringList m_messages; // "title|text" of each message box
    // Returned for every message box; init resets it to No, and saveAsTemplate sets it to answer
    // the overwrite question.
    TMessageAnswer m_answer = TMessageAnswer::No;
    // Decides how each dialog the prompter is shown ends; when null, the dialog is rejected.
    std::function<int(QDialog &)> m_onDialog;
    QStringList m_nameAnswers; // what the name box is answered, in order; runs out = Cancel
    int m_nameQuestions = 0;

    QString templateFolder() const { return m_install.filePath(QStringLiteral("template")); }

    // Gives back the path when TestEnv::writeFile succeeds and an empty string otherwise, so a
    // failed write turns up as a missing file in later checks.
    static QString write(const QString &path, const QByteArray &bytes)
    {
        return TestEnv::writeFile(path, bytes) ? path : QString();
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as the marker "<missing>" rather than as no bytes, so
        // it can never match expected content, not even an empty expectation.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Writes a document's source under work/, outside the template folder that init empties, and
    // gives back its path as write does.
    QString work(const QString &name, const QByteArray &bytes)
    {
        return write(m_install.filePath(QStringLiteral("work/") + name), bytes);
    }
    // Looks up a main window action by its object name and fires it; the tests check results right
    // after this call, because the prompter answers any dialog the command opens.
    void trigger(const char *name) { m_form->Action(QLatin1String(name))->trigger(); }

    TCharmapForm *openChooser()
    {
        // The chooser is found among the main form's children after the command runs; the last one
        // found is taken, and null is returned when there is none.
        trigger("acInsertEntity");
        const QList<TCharmapForm *> choosers = m_form->findChildren<TCharmapForm *>();
        return choosers.isEmpty() ? nullptr : choosers.last();
    }
    // Takes column before row, while QTableWidget::item takes row before column, so (2, 0) means
    // the third cell of the first row.
    static void doubleClickCell(TCharmapForm *chooser, int column, int row)
    {
        // A double click reaches a widget as press, release, then the double click.
        QTableWidget *grid = chooser->Grid();
        const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // A single click only, used to select a cell so that its hint can be read before any double
    // click.
    static void clickCell(TCharmapForm *chooser, int column, int row)
    {
        QTableWidget *grid = chooser->Grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
    }

private slots:
    // Runs once per test run: builds what every test shares and installs the prompter hooks that
    // stay for the whole run, leaving per-test state to init.
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QVERIFY(m_install.isValid());
        // The entity file: a full line, a line with one Tab, and an empty line.
        write(m_install.filePath(QStringLiteral("data/htmlentity.dat")),
              "\xC2\xA9\t&copy;\tcopyright sign\r\n"
              "\xE2\x82\xAC\t&euro;\teuro sign\r\n"
              "x\tonly a description\r\n");
        QDir().mkpath(templateFolder());
        // Folder setup must report Ok before any form is built; it is given a folder inside the
        // temporary installation.
        QCOMPARE(SetUpFolders(m_install.filePath(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
        // Forwards each dialog to whatever m_onDialog the current test has set; with none set, the
        // dialog is rejected.
        m_prompter.OnDialog = [this](QDialog &d) { return m_onDialog ? m_onDialog(d) : int(QDialog::Rejected); };
        // Each name question is recorded in m_messages like a box, so tests can see how often the
        // name was asked; false is returned once m_nameAnswers is used up.
        m_prompter.OnText = [this](const QString &title, const QString &prompt, QString &value) {
            ++m_nameQuestions;
            m_messages << title + QLatin1Char('|') + prompt;
            if (m_nameAnswers.isEmpty())
                return false;
            value = m_nameAnswers.takeFirst();
            return true;
        };
    }
    // Runs before each test: clears recorded prompts and answers, reinstalls the message hooks,
    // and starts from an empty template folder and a new shown main form.
    void init()
    {
        TestServices::Get();
        m_messages.clear();
        m_answer = TMessageAnswer::No;
        m_onDialog = nullptr;
        m_nameAnswers.clear();
        m_nameQuestions = 0;
        // Every message box gets m_answer, which stays No unless a test changes it; the kind and
        // the final flag are ignored.
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &title, bool) {
            m_messages << title + QLatin1Char('|') + text;
            return m_answer;
        };
        // Errors handed to the error report are recorded like boxes, under the report's name.
        m_prompter.OnDialogOf<TExceptionForm>([this](TExceptionForm &form) {
            m_messages << QStringLiteral("Report|") + form.Error().Message;
            // Accepting the report lets the command go on after the error, as dismissing it would.
            return int(QDialog::Accepted);
        });
        // Emptied so that templates written by an earlier test never show in this test's chooser
        // list or file count.
        QDir(templateFolder()).removeRecursively();
        QDir().mkpath(templateFolder());
        // Built after TestServices::Get and handed the same services object.
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
    }
    void cleanup()
    {
        // The form is destroyed before TestServices::End because it was constructed with those
        // services.
        m_form.reset();
        TestServices::End();
    }

    // ---- template chooser ----

    void chooserListsTemplateFilesByCaption()
    {
        // Besides ordinary templates, this writes a hidden file, a file in a subfolder and a
        // folder with a template-like name; none of these three may appear in the list.
        write(templateFolder() + QStringLiteral("/page.html"), "<p>\n");
        write(templateFolder() + QStringLiteral("/b.pl"), "1;\n");
        write(templateFolder() + QStringLiteral("/A Sheet.css"), "a{}\n");
        write(templateFolder() + QStringLiteral("/Makefile"), "all:\n");
        write(templateFolder() + QStringLiteral("/.hidden.php"), "<?php ?>\n");
        write(templateFolder() + QStringLiteral("/sub/inner.pl"), "1;\n");
        QDir().mkpath(templateFolder() + QStringLiteral("/folder.html"));

        // The form reads the program's TemplateFolder(), which must be the folder the test wrote
        // into for the captions below to match.
        TTemplateForm form(TemplateFolder(), {});
        QStringList captions, paths;
        for (int i = 0; i < form.List()->count(); ++i) {
            captions << form.List()->item(i)->text();
            paths << form.List()->item(i)->data(TTemplateForm::cPathRole).toString();
        }
        // Captions drop the extension and sort regardless of case (a case-sensitive order would
        // put Makefile before b); a name with no extension is kept whole.
        QCOMPARE(captions, QStringList({"A Sheet", "b", "Makefile", "page"}));
        // Paths are compared in canonical form, so differences in how the two folder paths are
        // spelled do not count.
        QCOMPARE(QFileInfo(paths.last()).canonicalFilePath(),
                 QFileInfo(templateFolder() + QStringLiteral("/page.html")).canonicalFilePath());
        // The form is never smaller than its declared size constants.
        QVERIFY(form.minimumWidth() >= TTemplateForm::cWidth && form.minimumHeight() >= TTemplateForm::cHeight);

        // A folder that does not exist gives an empty list rather than an error.
        TTemplateForm none(m_install.filePath(QStringLiteral("no-such-folder/")), {});
        QCOMPARE(none.List()->count(), 0);
    }

    // Checks the templates shipped in the source tree: the four standard kinds are listed, each
    // Perl file compiles, and the CGI template answers a GET request.
    void shippedTemplates()
    {
        const QString folder = TestEnv::sourceDir() + QStringLiteral("/template/");
        TTemplateForm form(folder, {});
        QStringList captions, perlFiles;
        for (int i = 0; i < form.List()->count(); ++i) {
            captions << form.List()->item(i)->text();
            const QString path = form.List()->item(i)->data(TTemplateForm::cPathRole).toString();
            if (path.endsWith(QLatin1String(".pl")) || path.endsWith(QLatin1String(".pm")))
                perlFiles << path;
        }
        for (const char *kind : {"HTML Page", "PHP Page", "Perl CGI Script", "Style Sheet"})
            QVERIFY2(captions.contains(QLatin1String(kind)), kind);

        const QString perl = TestEnv::findProgram(QStringLiteral("perl"));
        // The caption checks above run even without perl; only the Perl checks are skipped.
        if (perl.isEmpty())
            QSKIP("perl is not installed");
        for (const QString &path : perlFiles) {
            QProcess check;
            // perl -c only compiles the file; a non-zero exit code fails the test, with perl's
            // error output as the message.
            check.start(perl, {QStringLiteral("-c"), path});
            QVERIFY(check.waitForFinished(20000));
            QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
        }
        // The CGI template answers a request with a header block and a page.
        QProcess cgi;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("REQUEST_METHOD"), QStringLiteral("GET"));
        // The query string holds a plus sign and a percent escape, so the script runs on input
        // that needs decoding.
        env.insert(QStringLiteral("QUERY_STRING"), QStringLiteral("a=1+2&b=%41"));
        cgi.setProcessEnvironment(env);
        cgi.start(perl, {folder + QStringLiteral("Perl CGI Script.pl")});
        QVERIFY(cgi.waitForFinished(20000));
        const QByteArray out = cgi.readAllStandardOutput();
        // The header block must open the output, and an empty line must separate it from the
        // document type.
        QVERIFY2(out.startsWith("Content-Type: text/html"), out.constData());
        QVERIFY(out.contains("\n\n<!DOCTYPE html>"));
        QVERIFY(out.trimmed().endsWith("</html>"));
    }

    // Each row opens the page template a different way: the Open button, a double click, or Return
    // in the list.
    void newFileOpensUntitledCopies_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Open button") << "button";
        QTest::newRow("double click") << "double click";
        QTest::newRow("Enter in the list") << "enter";
    }
    void newFileOpensUntitledCopies()
    {
        QFETCH(QString, how);
        // The template holds non-ASCII UTF-8 bytes, and each copy is compared with that text
        // decoded as UTF-8.
        const QByteArray text = "<html>\n<body>\xC3\xBC</body>\n</html>\n";
        const QString page = write(templateFolder() + QStringLiteral("/page.html"), text);
        write(templateFolder() + QStringLiteral("/other.pl"), "1;\n");
        int results = 0;
        // Rejects unless the dialog is the template chooser, gets exposed and lists exactly one
        // page item; results counts only the runs that reached the action.
        m_onDialog = [&](QDialog &d) {
            auto *chooser = qobject_cast<TTemplateForm *>(&d);
            if (!chooser)
                return int(QDialog::Rejected);
            d.show();
            if (!QTest::qWaitForWindowExposed(&d))
                return int(QDialog::Rejected);
            QListWidget *list = chooser->List();
            const QList<QListWidgetItem *> found = list->findItems(QStringLiteral("page"), Qt::MatchExactly);
            if (found.size() != 1)
                return int(QDialog::Rejected);
            list->setCurrentItem(found.first());
            if (how == QLatin1String("button")) {
                chooser->OpenButton()->click();
            } else if (how == QLatin1String("double click")) {
                // The list lays its items out after the window shows.
                if (!QTest::qWaitFor([&] { return !list->visualItemRect(found.first()).isEmpty(); }))
                    return int(QDialog::Rejected);
                // A double click reaches a widget as press, release, then the double click.
                const QPoint at = list->visualItemRect(found.first()).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            } else {
                list->setFocus();
                QTest::keyClick(list, Qt::Key_Return);
            }
            ++results;
            // Hands back the dialog's own result after the action, so the command sees what the
            // button, click or key decided.
            return d.result();
        };
        // Triggered twice, so the second untitled copy must take the next number.
        trigger("acNewFile");
        trigger("acNewFile");
        QCOMPARE(results, 2);

        const QList<TEditorForm *> documents = m_form->Documents();
        QCOMPARE(documents.size(), 2); // each choice opened exactly one document
        // Copies are named Untitled plus a running number starting at 0, with the template's
        // extension.
        QCOMPARE(documents.at(0)->FileName(), QStringLiteral("Untitled0.html"));
        QCOMPARE(documents.at(1)->FileName(), QStringLiteral("Untitled1.html"));
        for (TEditorForm *document : documents)
            QCOMPARE(document->Editor->text(), QString::fromUtf8(text));
        QCOMPARE(read(page), text); // the template itself is untouched
        // Neither choice may show a box or an error report.
        QVERIFY(m_messages.isEmpty());
    }

    // With nothing selected, the Open button closes the chooser and Return leaves it open; neither
    // opens a document.
    void newFileWithoutSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Open only closes") << "button" << true;
        QTest::newRow("Enter does nothing") << "enter" << false;
    }
    void newFileWithoutSelection()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        write(templateFolder() + QStringLiteral("/page.html"), "x\n");
        bool visibleAfter = true;
        m_onDialog = [&](QDialog &d) {
            auto *chooser = qobject_cast<TTemplateForm *>(&d);
            if (!chooser)
                return int(QDialog::Rejected);
            d.show();
            // Cleared after show, so any selection the dialog makes when it opens is removed.
            chooser->List()->clearSelection();
            if (how == QLatin1String("button")) {
                chooser->OpenButton()->click();
            } else {
                chooser->List()->setFocus();
                QTest::keyClick(chooser->List(), Qt::Key_Return);
            }
            // Read right after the action, while the dialog object still exists.
            visibleAfter = d.isVisible();
            return d.result();
        };
        trigger("acNewFile");
        QCOMPARE(visibleAfter, !closes);
        QVERIFY(m_form->Documents().isEmpty());
    }

    // ---- save as template ----

    void saveAsTemplate_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("existing");  // content of the template file before; empty = none
        QTest::addColumn<int>("overwrite");     // answer to the overwrite question
        QTest::addColumn<QString>("file");      // the template file looked at afterwards
        QTest::addColumn<QByteArray>("content"); // its content afterwards; empty = must not exist
        QTest::addColumn<QStringList>("messages");

        // Prompts as recorded: title, a bar, then the text; the overwrite question's text contains
        // a CRLF break.
        const QString ask = QStringLiteral("Save As Template|Enter a name for this new template:");
        const QString exists = QStringLiteral(
            "Save As Template|A template with this name already exists.\r\nDo you wish to overwrite it?");
        // The template content expected after a successful save: both lines end in CRLF, including
        // the one the test adds in the editor.
        const QByteArray doc = "print \"a\";\r\nprint \"b\";\r\n";
        const int yes = int(TMessageAnswer::Yes), no = int(TMessageAnswer::No);
        QTest::newRow("no extension gets .php") << QStringList{"test"} << QString() << no << "test.php" << doc
                                                << QStringList{ask};
        QTest::newRow("extension kept") << QStringList{"test.pl"} << QString() << no << "test.pl" << doc
                                        << QStringList{ask};
        // An empty name is asked for again rather than accepted, which gives two recorded
        // questions.
        QTest::newRow("empty answer asks again") << QStringList{"", "again"} << QString() << no << "again.php"
                                                 << doc << QStringList{ask, ask};
        // A name with a slash is refused: no file named after its last part may appear, and the
        // report names the rejected input.
        QTest::newRow("slash refused") << QStringList{"a/b"} << QString() << no << "b.php" << QByteArray()
                                       << QStringList{ask, QStringLiteral("Report|a/b is not a valid filename")};
        QTest::newRow("other invalid character") << QStringList{"x?y"} << QString() << no << "x?y.php"
                                                 << QByteArray()
                                                 << QStringList{ask, QStringLiteral("Report|x?y is not a valid filename")};
        // With no answers the first question returns false; no file named only by the default
        // extension may appear.
        QTest::newRow("cancel") << QStringList{} << QString() << no << ".php" << QByteArray() << QStringList{ask};
        // The existing file stays when the overwrite question is answered No, and is replaced on
        // Yes.
        QTest::newRow("existing kept on No") << QStringList{"old"} << "old text" << no << "old.php"
                                             << QByteArray("old text") << QStringList{ask, exists};
        QTest::newRow("existing replaced on Yes") << QStringList{"old"} << "old text" << yes << "old.php" << doc
                                                  << QStringList{ask, exists};
    }
    void saveAsTemplate()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, existing);
        QFETCH(int, overwrite);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, messages);
        // The file the row names inside the template folder; rows with existing content write it
        // first, so the overwrite question comes up.
        const QString target = templateFolder() + QLatin1Char('/') + file;
        if (!existing.isEmpty())
            write(target, existing.toUtf8());
        // A document with Windows breaks, edited and not saved: the template gets the edited
        // text in the document's own format, and the document stays as it was.
        const QString source = work(QStringLiteral("script.pl"), "print \"a\";\r\n");
        TEditorForm *document = m_form->OpenDocument(source, false, 0);
        QVERIFY(document);
        // The appended line uses LF, yet doc expects CRLF in the template.
        document->Editor->append(QStringLiteral("print \"b\";\n"));
        QVERIFY(document->IsModified());

        m_nameAnswers = answers;
        // Turns the row's int back into the answer each message box returns.
        m_answer = TMessageAnswer(overwrite);
        trigger("acSaveAsTemplate");

        // All prompts must match in order, reports included, so an extra question or box fails the
        // row.
        QCOMPARE(m_messages, messages);
        if (content.isEmpty())
            QVERIFY(!QFileInfo::exists(target));
        else
            QCOMPARE(read(target), content);
        QCOMPARE(document->FileName(), source);
        QVERIFY(document->IsModified());
        QCOMPARE(read(source), QByteArray("print \"a\";\r\n"));
        // Counting hidden files too, the folder must hold exactly the one saved template, or
        // nothing when the save was refused or cancelled.
        QCOMPARE(QDir(templateFolder()).entryList(QDir::Files | QDir::Hidden).size(), content.isEmpty() ? 0 : 1);
    }

    // A name given with an extension keeps it, and the saved template becomes the chooser's only
    // item, captioned without its extension.
    void savedTemplateOpensAsNewDocument()
    {
        // An unmodified Unix document saved as a template stays unmodified; its copy is LF.
        TEditorForm *document = m_form->OpenDocument(work(QStringLiteral("page.html"), "<p>\xC3\xBC</p>\n"), false, 0);
        QVERIFY(document);
        m_nameAnswers = {QStringLiteral("page.html")};
        trigger("acSaveAsTemplate");
        QVERIFY(!document->IsModified());
        QCOMPARE(read(templateFolder() + QStringLiteral("/page.html")), QByteArray("<p>\xC3\xBC</p>\n"));
        TTemplateForm chooser(TemplateFolder(), {});
        QCOMPARE(chooser.List()->count(), 1);
        QCOMPARE(chooser.List()->item(0)->text(), QStringLiteral("page"));
    }

    // ---- entity chooser ----

    void entityDoubleClickInserts_data()
    {
        // Cells are given column first; the entity file fills row 0 from left to right, one entry
        // per column.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("hint");     // the grid's hint after the click
        QTest::addColumn<QString>("expected"); // the line afterwards; the word "old" was selected
        QTest::newRow("entity") << 0 << 0 << "copyright sign" << "a &copy; b";
        QTest::newRow("second entity") << 1 << 0 << "euro sign" << "a &euro; b";
        // The line with a single Tab still shows its description as the hint but inserts nothing,
        // so the selected word stays.
        QTest::newRow("one Tab: nothing inserted") << 2 << 0 << "only a description" << "a old b";
        // A cell past the last entry has no hint and inserts nothing.
        QTest::newRow("beyond the table") << 5 << 3 << "" << "a old b";
    }
    void entityDoubleClickInserts()
    {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, hint);
        QFETCH(QString, expected);
        TEditorForm *document = m_form->OpenDocument(work(QStringLiteral("e.html"), "a old b\n"), false, 0);
        QVERIFY(document);
        document->Editor->setSelection(0, 2, 0, 5);
        TCharmapForm *chooser = openChooser();
        QVERIFY(chooser);
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QCOMPARE(chooser->windowTitle(), QStringLiteral("HTML Entities"));
        // The first entry's character sits in the top left cell, while row 3, column 5 is empty.
        QCOMPARE(chooser->Grid()->item(0, 0)->text(), QStringLiteral("\u00A9"));
        QVERIFY(chooser->Grid()->item(3, 5)->text().isEmpty());

        // The single click comes first, so the hint being checked is the one this cell sets.
        clickCell(chooser, column, row);
        QCOMPARE(chooser->Grid()->toolTip(), hint);
        doubleClickCell(chooser, column, row);
        QCOMPARE(document->Editor->text(0), expected + QLatin1Char('\n'));
        QVERIFY(chooser->isVisible()); // stays open for the next character
        // The document counts as modified only when text was inserted.
        QCOMPARE(document->IsModified(), expected != QLatin1String("a old b"));
    }

    // The chooser is not tied to a document: it survives closing the only one, does nothing on a
    // double click with no document, and is deleted once closed.
    void entityChooserOutlivesDocuments()
    {
        TEditorForm *document = m_form->OpenDocument(work(QStringLiteral("f.html"), "x\n"), false, 0);
        QVERIFY(document);
        // QPointer becomes null once the chooser is deleted, which the last check waits for.
        QPointer<TCharmapForm> chooser = openChooser();
        QVERIFY(chooser);
        m_form->SubWindowOf(document)->close();
        QVERIFY(m_form->Documents().isEmpty());
        chooser->CellDoubleClicked(0, 0); // no document: nothing to do, and no crash
        chooser->close();
        QTRY_VERIFY(chooser.isNull()); // closing destroys it
    }

    // ---- tag case ----

    void convertTagCase_data()
    {
        QTest::addColumn<QByteArray>("text");
        // false asks for upper case, true for lower case.
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("br to upper") << QByteArray("a<br>b\n") << false << QByteArray("a<BR>b\n");
        QTest::newRow("text and quoted values keep their case")
            << QByteArray("<P Class='Mixed Case' id=\"Top\">Some Text</P>\n") << true
            << QByteArray("<p class='Mixed Case' id=\"Top\">Some Text</p>\n");
        // Characters outside every 8-bit code page, in text and in attribute values.
        QTest::newRow("non-ASCII text survives")
            << QByteArray("<p title=\"\xC3\xBC\xE2\x82\xAC\">\xC3\xBC\xE2\x82\xAC \xE2\x9C\x93 \xE6\x97\xA5</p>\n<hr>\n")
            << false
            << QByteArray("<P TITLE=\"\xC3\xBC\xE2\x82\xAC\">\xC3\xBC\xE2\x82\xAC \xE2\x9C\x93 \xE6\x97\xA5</P>\n<HR>\n");
        // Names already in upper case and a lowercase doctype declaration are left alone, so the
        // document must stay unmodified.
        QTest::newRow("nothing to change") << QByteArray("<P>Text</P>\n<!doctype html>\n") << false
                                           << QByteArray("<P>Text</P>\n<!doctype html>\n");
    }
    void convertTagCase()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, lower);
        QFETCH(QByteArray, expected);
        // A Unix file: the conversion must not switch it to Windows breaks.
        const QString path = work(QStringLiteral("t.html"), text);
        TEditorForm *document = m_form->OpenDocument(path, false, 0);
        QVERIFY(document);
        // LineFormat 1 is what the Unix file opens as; it is checked again after the conversion.
        QCOMPARE(document->LineFormat(), 1);
        document->Editor->setCursorPosition(1, 0);
        document->ToggleBookmark();

        QString note;
        m_onDialog = [&](QDialog &d) {
            auto *form = qobject_cast<TTagCaseForm *>(&d);
            if (!form)
                return int(QDialog::Rejected);
            // Rejecting here signals that the default choice has changed.
            if (!form->UpperCaseButton()->isChecked()) // upper case is the choice at start
                return int(QDialog::Rejected);
            (lower ? form->LowerCaseButton() : form->UpperCaseButton())->setChecked(true);
            // Apply starts the conversion; the dialog's result is handed back to the command.
            form->ApplyButton()->click();
            return d.result();
        };
        trigger("acConvertTagCase");

        QCOMPARE(document->Editor->text(), QString::fromUtf8(expected));
        // A row whose expected text equals its input must leave the document unmodified.
        const bool changed = expected != text;
        QCOMPARE(document->IsModified(), changed);
        QCOMPARE(document->LineFormat(), 1);
        QCOMPARE(document->BookmarkLines(), QList<int>{1});
        // Saving must write the converted text with the file's LF breaks, byte for byte equal to
        // expected.
        QVERIFY(document->Save(false));
        QCOMPARE(read(path), expected);

        // One undo step brings the original back.
        if (changed) {
            QVERIFY(document->CanUndo());
            document->Editor->undo();
            QCOMPARE(document->Editor->text(), QString::fromUtf8(text));
            // After one undo nothing is left to undo, so the conversion was a single step and
            // opening the file added none.
            QVERIFY(!document->CanUndo());
        }
    }

    void convertTagCaseOfALargePage()
    {
        // Some 140,000 changed names (an unquoted value changes too), converted and undone in
        // moments, with a bookmark in the middle of the changes kept on its line.
        QByteArray page, upper;
        // upper holds the expected text row by row: the unquoted value changes case, while the
        // quoted Row and the cell text do not.
        for (int i = 0; i < 20000; ++i) {
            page += "<tr class=\"Row\"><td align=left>Cell \xC3\xBC</td><td>x</td></tr>\n";
            upper += "<TR CLASS=\"Row\"><TD ALIGN=LEFT>Cell \xC3\xBC</TD><TD>x</TD></TR>\n";
        }
        TEditorForm *document = m_form->OpenDocument(work(QStringLiteral("large.html"), page), false, 0);
        QVERIFY(document);
        document->Editor->setCursorPosition(12000, 3);
        document->ToggleBookmark();
        QElapsedTimer timer;
        timer.start();
        // Calls ConvertEditor on the editor directly, without the dialog; false gives upper case,
        // as the expected text shows.
        QVERIFY(TTagCaseForm::ConvertEditor(*document->Editor, false));
        // Each timed step must finish within 10 seconds, and a failure message reports the time
        // taken.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        QVERIFY(document->IsModified());
        QCOMPARE(document->Editor->text(), QString::fromUtf8(upper));
        QCOMPARE(document->BookmarkLines(), QList<int>{12000});
        int line = 0, index = 0;
        document->Editor->getCursorPosition(&line, &index);
        // The cursor must be back where it was before the conversion.
        QCOMPARE(QPair(line, index), QPair(12000, 3));
        timer.restart();
        document->Editor->undo();
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QStringLiteral("undo %1 ms").arg(timer.elapsed())));
        QCOMPARE(document->Editor->text(), QString::fromUtf8(page));
        // One undo returns the whole page to the unmodified state it was opened in.
        QVERIFY(!document->IsModified());
    }

    // Cancel in the tag case dialog leaves both the text and the modified flag as they were.
    void convertTagCaseCancelled()
    {
        TEditorForm *document = m_form->OpenDocument(work(QStringLiteral("c.html"), "<br>\n"), false, 0);
        QVERIFY(document);
        m_onDialog = [](QDialog &d) {
            auto *form = qobject_cast<TTagCaseForm *>(&d);
            // Dialogs other than the tag case form are accepted here rather than rejected.
            if (!form)
                return int(QDialog::Accepted);
            form->CancelButton()->click();
            return d.result();
        };
        trigger("acConvertTagCase");
        QCOMPARE(document->Editor->text(), QStringLiteral("<br>\n"));
        QVERIFY(!document->IsModified());
    }
};

// Supplies main, which creates the application object and runs each private slot as a test.
QTEST_MAIN(TestTemplateCommands)
#include "tst_templateCommands.moc"
