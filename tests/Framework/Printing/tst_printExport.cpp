/*
 * Checks that exporting a document writes the right file in the chosen format and colouring, and
 * that printing sends the right number of pages to a PDF file. Each test builds a TEditorForm on
 * the shared TDocumentTestHost through newForm and then drives TExportForm, its static
 * BuildDocument, or TPrintController::ExecPrint. The TTestPrompter handlers set in initTestCase
 * catch every message and dialog. Messages are logged in m_questions and answered from the
 * m_answers queue, and dialogs go to m_onDialog. Results are read back from disk: htmlText reduces
 * exported HTML to plain text, and pdfPages counts the page objects in a PDF.
 */
#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "../Documents/DocumentTestHost.h"

#include "Editing/tvEditorModule.h"
#include "Printing/tvExportForm.h"
#include "Printing/tvPrintController.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "settings/tvConfiguration.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Export and printing of a document, with the dialogs answered by the test and printing going to
// PDF files in a temporary folder.
class tst_printExport : public QObject
{
    Q_OBJECT

private:
    TDocumentTestHost m_host;
    QTemporaryDir m_dir;
    QList<TMessageAnswer> m_answers; // answers to the questions still to come
    // Text of every message shown since init, in order, so a test can check both how many
    // questions were asked and what they said.
    QStringList m_questions;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    // Handler for the dialogs of the current test; while it is empty, every dialog is rejected.
    std::function<int(QDialog &)> m_onDialog;

    // The returned form belongs to the caller and sits on m_host. The file name only supplies the
    // path from which export names are derived; the text goes straight into the editor.
    std::unique_ptr<TEditorForm> newForm(const QString &fileName, const QString &text)
    {
        auto form = std::make_unique<TEditorForm>(&m_host);
        form->SetFileName(fileName);
        form->Editor->setText(text);
        return form;
    }

    // Mixes non-ASCII letters, a character outside the Basic Multilingual Plane, quotes and the
    // HTML specials <, & and >. An export must escape the specials and keep the UTF-8 intact for
    // htmlText to give this text back.
    static QString perlText()
    {
        return QString::fromUtf8("#!/usr/bin/perl\nuse strict;\nmy $name = \"Jürgen <&> café\"; # ½ 😀\n"
                                 "print \"Hello, $name\\n\" if $name =~ /\\w+/;\n");
    }

    // Returns -1 when the file cannot be read, a value that never equals a page count.
    static int pdfPages(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        // Latin-1 turns each byte into one character, so binary streams cannot break the match.
        // The lookahead leaves out "/Type /Pages", the page tree, and \b leaves out longer names
        // such as "/PageLabel".
        return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))));
    }

    static QString htmlText(const QByteArray &data)
    {
        QString html = QString::fromUtf8(data);
        // 5 is the length of "<pre>", so the text starts just after the opening tag.
        html = html.mid(html.indexOf(QLatin1String("<pre>")) + 5);
        html.truncate(html.lastIndexOf(QLatin1String("</pre>")));
        // Removes every tag, such as the span elements around styled runs, and leaves only their
        // text.
        html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        html.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
        // "&amp;" is decoded last so that an escaped entity survives: "&amp;lt;" becomes "&lt;"
        // and not "<".
        html.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        return html;
    }

    static QByteArray read(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        QVERIFY(m_dir.isValid());
        m_prompter.OnMessage = [this](TMessageKind, const QString &text, const QString &, bool) {
            m_questions << text;
            // Each message takes the next queued answer; once the queue is empty, every further
            // question is answered No.
            return m_answers.isEmpty() ? TMessageAnswer::No : m_answers.takeFirst();
        };
        m_prompter.OnDialog = [this](QDialog &dialog) {
            return m_onDialog ? m_onDialog(dialog) : int(QDialog::Rejected);
        };
    }

    void init()
    {
        TestServices::Get();
        m_answers.clear();
        m_questions.clear();
        // Cleared because a handler from an earlier test may capture that test's locals by
        // reference (as printLongDocumentToPdf does) and must not be called after they are gone.
        m_onDialog = nullptr;
    }

    void exportNameFollowsFormat()
    {
        auto form = newForm(m_dir.filePath(QStringLiteral("web/a.pl")), perlText());
        TExportForm dialog(form->FileName(), form->Editor);
        // The default target keeps the source folder and name and swaps the extension for the
        // format's: index 0 gives .html, 1 gives .rtf and 2 gives .tex.
        QCOMPARE(dialog.edFileName->text(), m_dir.filePath(QStringLiteral("web/a.html")));
        QVERIFY(dialog.ckFile->isChecked());
        QVERIFY(!dialog.ckClipboard->isChecked());
        dialog.cmExportFormat->setCurrentIndex(1);
        QCOMPARE(dialog.edFileName->text(), m_dir.filePath(QStringLiteral("web/a.rtf")));
        dialog.cmExportFormat->setCurrentIndex(2);
        QCOMPARE(dialog.edFileName->text(), m_dir.filePath(QStringLiteral("web/a.tex")));
        // Every scheme is offered under its component name with "_" shown as "+".
        QCOMPARE(dialog.cmSyntaxScheme->count(), GetEditorModule().Highlighters().Entries().size());
        for (int i = 0; i < dialog.cmSyntaxScheme->count(); ++i)
            QVERIFY(!dialog.cmSyntaxScheme->itemText(i).contains(QLatin1Char('_')));
    }

    // The file holds the document's text exactly, coloured by the chosen scheme; an existing file is
    // replaced only after a Yes.
    void exportToFile()
    {
        const QString text = perlText();
        auto form = newForm(m_dir.filePath(QStringLiteral("b.pl")), text);
        const QString target = m_dir.filePath(QStringLiteral("b.html"));
        // Removed so that the first export meets no existing file and asks nothing, which the
        // empty m_questions check relies on.
        QFile::remove(target);

        TExportForm dialog(form->FileName(), form->Editor);
        const int perl = dialog.cmSyntaxScheme->findData(int(THighlighterKind::Perl));
        QVERIFY(perl >= 0);
        dialog.cmSyntaxScheme->setCurrentIndex(perl);
        QVERIFY(dialog.DoExport());
        QVERIFY(m_questions.isEmpty());
        const QByteArray first = read(target);
        QCOMPARE(htmlText(first), text);
        // More than five styled spans shows that the Perl scheme actually split the text into
        // coloured runs.
        QVERIFY2(first.count("<span class=") > 5, "the Perl text is cut into styled runs");

        // Existing file, answer No: unchanged and the dialog stays open.
        TExportForm again(form->FileName(), form->Editor);
        again.cmExportFormat->setCurrentIndex(0);
        again.cmSyntaxScheme->setCurrentIndex(again.cmSyntaxScheme->findData(int(THighlighterKind::None)));
        // A single queued No answers the overwrite question.
        m_answers = {TMessageAnswer::No};
        QVERIFY(!again.DoExport());
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_questions.first().startsWith(QStringLiteral("A file named %1 already exists.\r\n").arg(target)));
        QCOMPARE(read(target), first);
        // A refused overwrite leaves the dialog result at Rejected, so the dialog would not close.
        QCOMPARE(again.result(), int(QDialog::Rejected));

        // Yes: replaced by the plain-text rendering.
        m_answers = {TMessageAnswer::Yes};
        QVERIFY(again.DoExport());
        const QByteArray second = read(target);
        // The file differs from the first export because the None scheme drops the colouring, yet
        // it still strips back to the same text.
        QVERIFY(second != first);
        QCOMPARE(htmlText(second), text);
        QCOMPARE(again.result(), int(QDialog::Accepted));
    }

    void exportWithNoTargetWritesNothing()
    {
        auto form = newForm(m_dir.filePath(QStringLiteral("c.pl")), perlText());
        TExportForm dialog(form->FileName(), form->Editor);
        dialog.ckFile->setChecked(false);
        // With both File and Clipboard unchecked (Clipboard starts unchecked), the export still
        // reports success but writes nothing.
        QVERIFY(dialog.DoExport());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("c.html"))));
    }

    // The same text coloured by two schemes gives different styles; the runs keep the text.
    void schemesColourDifferently()
    {
        const QString text = perlText();
        const QFont font(QStringLiteral("Monospace"), 10);
        // BuildDocument is static, so documents can be built and compared without any dialog or
        // editor.
        const TExportDocument perl = TExportForm::BuildDocument(text, THighlighterKind::Perl, font);
        const TExportDocument css = TExportForm::BuildDocument(text, THighlighterKind::CSS, font);
        QString joined;
        for (const TStyledRun &run : perl.Runs)
            joined += run.Text;
        QCOMPARE(joined, text);
        QVERIFY(perl.Styles.size() > 2);
        QVERIFY(TExportWriter::WriteHtml(perl) != TExportWriter::WriteHtml(css));
    }

    void printLongDocumentToPdf_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("header");
        QTest::newRow("short, no header") << 10 << QString();
        // 400 lines span several pages, and the header uses both the page number and the page
        // count.
        QTest::newRow("long, page count in header") << 400 << QStringLiteral("$TITLE$,left;$PAGENUM$/$PAGECOUNT$,right");
    }
    void printLongDocumentToPdf()
    {
        QFETCH(int, lines);
        QFETCH(QString, header);
        TPrintSettings settings;
        GetConfiguration().LoadPrintSettings(settings);
        settings.HeaderString = header;
        settings.WithLineNumbers = true;
        // ExecPrint takes no settings argument, so the header and line numbers reach it through
        // the saved configuration.
        GetConfiguration().SavePrintSettings(settings);

        QString text;
        for (int i = 1; i <= lines; ++i)
            text += QStringLiteral("print \"line %1\\n\";\n").arg(i);
        auto form = newForm(m_dir.filePath(QStringLiteral("long.pl")), text);
        const QString pdf = m_dir.filePath(QStringLiteral("long%1.pdf").arg(lines));
        // Turns the print dialog into an A4 PDF printer. Each data row writes its own file
        // (long10.pdf, long400.pdf), so the rows never overwrite each other.
        m_onDialog = [&](QDialog &dialog) {
            auto *print = qobject_cast<QPrintDialog *>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            print->printer()->setPageSize(QPageSize(QPageSize::A4));
            return int(QDialog::Accepted);
        };
        const int marginBefore = form->Editor->marginWidth(0);
        const int pages = TPrintController::ExecPrint(form->Editor, QStringLiteral("long.pl"), nullptr);
        // Printing with line numbers lends the editor a number margin and gives it back.
        QCOMPARE(form->Editor->marginWidth(0), marginBefore);
        QVERIFY(QFileInfo(pdf).size() > 0);
        // The count that ExecPrint returns must match the page objects actually written to the
        // PDF.
        QCOMPARE(pdfPages(pdf), pages);
        // A4 with 25 mm margins holds some 50-80 lines of a 10 point font.
        if (lines == 10)
            QCOMPARE(pages, 1);
        else
            QVERIFY2(pages >= 5 && pages <= 9, qPrintable(QString::number(pages)));
    }

    void printCancelledWritesNothing()
    {
        auto form = newForm(m_dir.filePath(QStringLiteral("d.pl")), perlText());
        // m_onDialog is empty here, so the print dialog is rejected and ExecPrint reports zero
        // pages.
        QCOMPARE(TPrintController::ExecPrint(form->Editor, QStringLiteral("d.pl"), nullptr), 0);
    }
};

QTEST_MAIN(tst_printExport)
#include "tst_printExport.moc"
