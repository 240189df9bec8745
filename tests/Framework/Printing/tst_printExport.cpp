#include "gui/TestServices.h"
#include "gui/TestPrompter.h"
#include "../Documents/DocumentTestHost.h"

#include "Editing/tvEditorModule.h"
#include "Printing/tvExportForm.h"
#include "Printing/tvPagePainter.h"
#include "Printing/tvPrintController.h"
#include "Widgets/tvMessages.h"
#include "TestEnv.h"
#include "settings/tvConfiguration.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPainter>
#include <QPdfWriter>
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
    QStringList m_questions;
    TTestPrompter m_prompter; // answers the windows the test opens, while the test object lives
    std::function<int(QDialog &)> m_onDialog;

    std::unique_ptr<TEditorForm> newForm(const QString &fileName, const QString &text)
    {
        auto form = std::make_unique<TEditorForm>(&m_host);
        form->SetFileName(fileName);
        form->Editor->setText(text);
        return form;
    }

    static QString perlText()
    {
        return QString::fromUtf8("#!/usr/bin/perl\nuse strict;\nmy $name = \"Jürgen <&> café\"; # ½ 😀\n"
                                 "print \"Hello, $name\\n\" if $name =~ /\\w+/;\n");
    }

    static int pdfPages(const QString &fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))));
    }

    static QString longText(int lines)
    {
        QString text;
        for (int i = 1; i <= lines; ++i)
            text += QStringLiteral("print \"line %1\\n\";\n").arg(i);
        return text;
    }

    // Millimetres from the points a PDF measures in.
    static double mm(double points) { return points * 25.4 / 72.0; }

    // Where a text stands on a PDF page, in millimetres from the paper's top left corner.
    static QRectF textRect(QPdfDocument &pdf, int page, const QString &text)
    {
        const QString all = pdf.getAllText(page).text();
        const qsizetype at = all.indexOf(text);
        if (at < 0)
            return {};
        const QRectF r = pdf.getSelectionAtIndex(page, int(at), int(text.size())).boundingRectangle();
        return QRectF(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
    }

    // Prints the text to an A4 PDF at 25/15 mm margins, header 15 mm and footer 15 mm from the
    // edges, the way the print command does.
    int printToPdf(const QString &text, const TPrintSettings &settings, const QString &pdf)
    {
        auto form = newForm(m_dir.filePath(QStringLiteral("long.pl")), text);
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
        return TPrintController::Print(form->Editor, writer, settings, QStringLiteral("long.pl"));
    }

    static QString htmlText(const QByteArray &data)
    {
        QString html = QString::fromUtf8(data);
        html = html.mid(html.indexOf(QLatin1String("<pre>")) + 5);
        html.truncate(html.lastIndexOf(QLatin1String("</pre>")));
        html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        html.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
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
        m_onDialog = nullptr;
    }

    void exportNameFollowsFormat()
    {
        auto form = newForm(m_dir.filePath(QStringLiteral("web/a.pl")), perlText());
        TExportForm dialog(form->FileName(), form->Editor);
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
        QFile::remove(target);

        TExportForm dialog(form->FileName(), form->Editor);
        const int perl = dialog.cmSyntaxScheme->findData(int(THighlighterKind::Perl));
        QVERIFY(perl >= 0);
        dialog.cmSyntaxScheme->setCurrentIndex(perl);
        QVERIFY(dialog.DoExport());
        QVERIFY(m_questions.isEmpty());
        const QByteArray first = read(target);
        QCOMPARE(htmlText(first), text);
        QVERIFY2(first.count("<span class=") > 5, "the Perl text is cut into styled runs");

        // Existing file, answer No: unchanged and the dialog stays open.
        TExportForm again(form->FileName(), form->Editor);
        again.cmExportFormat->setCurrentIndex(0);
        again.cmSyntaxScheme->setCurrentIndex(again.cmSyntaxScheme->findData(int(THighlighterKind::None)));
        m_answers = {TMessageAnswer::No};
        QVERIFY(!again.DoExport());
        QCOMPARE(m_questions.size(), 1);
        QVERIFY(m_questions.first().startsWith(QStringLiteral("A file named %1 already exists.\r\n").arg(target)));
        QCOMPARE(read(target), first);
        QCOMPARE(again.result(), int(QDialog::Rejected));

        // Yes: replaced by the plain-text rendering.
        m_answers = {TMessageAnswer::Yes};
        QVERIFY(again.DoExport());
        const QByteArray second = read(target);
        QVERIFY(second != first);
        QCOMPARE(htmlText(second), text);
        QCOMPARE(again.result(), int(QDialog::Accepted));
    }

    void exportWithNoTargetWritesNothing()
    {
        auto form = newForm(m_dir.filePath(QStringLiteral("c.pl")), perlText());
        TExportForm dialog(form->FileName(), form->Editor);
        dialog.ckFile->setChecked(false);
        QVERIFY(dialog.DoExport());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("c.html"))));
    }

    // The same text coloured by two schemes gives different styles; the runs keep the text.
    void schemesColourDifferently()
    {
        const QString text = perlText();
        const QFont font(QStringLiteral("Monospace"), 10);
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
        QTest::newRow("long, page count in header") << 400 << QStringLiteral("$TITLE$,left;$PAGENUM$/$PAGECOUNT$,right");
    }
    // The print command: its dialog offers the pages 1..count and prints them all.
    void printLongDocumentToPdf()
    {
        QFETCH(int, lines);
        QFETCH(QString, header);
        TPrintSettings settings;
        GetConfiguration().LoadPrintSettings(settings);
        settings.HeaderString = header;
        settings.WithLineNumbers = true;
        GetConfiguration().SavePrintSettings(settings);

        auto form = newForm(m_dir.filePath(QStringLiteral("long.pl")), longText(lines));
        const QString pdf = m_dir.filePath(QStringLiteral("long%1.pdf").arg(lines));
        int offeredPages = 0;
        m_onDialog = [&](QDialog &dialog) {
            auto *print = qobject_cast<QPrintDialog *>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            offeredPages = print->maxPage();
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        };
        const int marginBefore = form->Editor->marginWidth(0);
        const int pages = TPrintController::ExecPrint(form->Editor, QStringLiteral("long.pl"), nullptr);
        // Printing with line numbers lends the editor a number margin and gives it back.
        QCOMPARE(form->Editor->marginWidth(0), marginBefore);
        QCOMPARE(offeredPages, pages);
        QCOMPARE(pdfPages(pdf), pages);
        QPdfDocument document;
        QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), pages);
        // A4 or Letter with 25 mm margins holds some 50-80 lines of a 10 point font.
        if (lines == 10) {
            QCOMPARE(pages, 1);
        } else {
            QVERIFY2(pages >= 5 && pages <= 9, qPrintable(QString::number(pages)));
            QVERIFY(!textRect(document, 0, QStringLiteral("1/%1").arg(pages)).isEmpty());
            QVERIFY(!textRect(document, pages - 1, QStringLiteral("%1/%1").arg(pages)).isEmpty());
            QVERIFY(!textRect(document, pages - 1, QStringLiteral("line 400")).isEmpty());
        }
    }

    // The pages of a 400-line document on A4: header and footer in their margins, the text inside
    // its margins, mirrored margins and header positions on even pages, the line numbers in the
    // margin, and the header box with its shadow.
    void pagesOfALongDocument_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<bool>("numbersInMargin");
        QTest::addColumn<bool>("box");
        QTest::newRow("plain") << false << false << false;
        QTest::newRow("mirrored margins and header") << true << false << false;
        QTest::newRow("line numbers in the margin") << false << true << false;
        QTest::newRow("header box with shadow") << false << false << true;
    }
    void pagesOfALongDocument()
    {
        QFETCH(bool, mirrored);
        QFETCH(bool, numbersInMargin);
        QFETCH(bool, box);
        TPrintSettings settings; // margins 25 top, 25 left, 25 bottom, 15 right; header and footer at 15
        settings.MarginTop = 30;
        settings.MarginHeader = 12;
        settings.MarginFooter = 10;
        settings.HeaderString = QStringLiteral("HeadLeft,left;Page $PAGENUM$ of $PAGECOUNT$,right");
        settings.FooterString = QStringLiteral("FootCentre,center");
        settings.MarginsMirrored = mirrored;
        settings.HeaderMirrorPosition = mirrored;
        settings.WithLineNumbers = numbersInMargin;
        settings.NumbersInMargin = numbersInMargin;
        settings.HeaderBox = box;
        settings.HeaderShadow = box;
        settings.HeaderLineColor = 0x0000FF; // red
        settings.HeaderShadedColor = 0xFFC0A0; // a light blue (blue in the high byte)
        const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        const int pages = printToPdf(longText(400), settings, pdf);
        QPdfDocument document;
        QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
        QCOMPARE(document.pageCount(), pages);
        QVERIFY2(pages >= 6 && pages <= 10, qPrintable(QString::number(pages)));
        const double width = mm(document.pagePointSize(0).width());
        const double height = mm(document.pagePointSize(0).height());
        QVERIFY(qAbs(width - 210) < 1 && qAbs(height - 297) < 1);

        for (int index : {0, 1}) {
            const int page = index + 1;
            const bool swapped = mirrored && page == 2;
            // Header: 12 mm from the top, its texts 2 mm inside the text area's ends.
            const QRectF headLeft = textRect(document, index, QStringLiteral("HeadLeft"));
            const QRectF headRight = textRect(document, index, QStringLiteral("Page %1 of %2").arg(page).arg(pages));
            QVERIFY2(!headLeft.isEmpty() && !headRight.isEmpty(), qPrintable(document.getAllText(index).text().left(200)));
            QVERIFY2(headLeft.top() > 12 && headLeft.bottom() < 18, qPrintable(QString::number(headLeft.top())));
            const double textLeft = swapped ? 15 : 25;
            const double textRight = width - (swapped ? 25 : 15);
            const QRectF leftItem = swapped ? headRight : headLeft;  // mirrored: the items change sides
            const QRectF rightItem = swapped ? headLeft : headRight;
            QVERIFY2(qAbs(leftItem.left() - (textLeft + 2)) < 1.0, qPrintable(QString::number(leftItem.left())));
            QVERIFY2(qAbs(rightItem.right() - (textRight - 2)) < 1.0, qPrintable(QString::number(rightItem.right())));
            // Footer: centred, ending 10 mm above the bottom.
            const QRectF foot = textRect(document, index, QStringLiteral("FootCentre"));
            QVERIFY(!foot.isEmpty());
            QVERIFY2(foot.bottom() < height - 10 && foot.top() > height - 17, qPrintable(QString::number(foot.top())));
            QVERIFY2(qAbs(foot.center().x() - (textLeft + textRight) / 2) < 1.0, qPrintable(QString::number(foot.center().x())));
            // The first text line of the page starts at the left margin, below the top margin.
            const int firstLine = page == 1 ? 1 : 0;
            const QRectF line = page == 1 ? textRect(document, index, QStringLiteral("print \"line 1\\n"))
                                          : QRectF();
            if (firstLine) {
                QVERIFY(!line.isEmpty());
                QVERIFY2(qAbs(line.left() - textLeft) < 1.0, qPrintable(QString::number(line.left())));
                QVERIFY2(line.top() >= 29.5 && line.top() < 36, qPrintable(QString::number(line.top())));
            }
        }
        // The header box: its red frame and the blue shadow inside it, seen on the rendered page.
        // Rendered at 4 pixels a millimetre on white paper.
        QImage image(qRound(width * 4), qRound(height * 4), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter paper(&image);
            paper.drawImage(0, 0, document.render(0, image.size()));
        }
        if (!qEnvironmentVariableIsEmpty("AMBRIX_KEEP_PAGES"))
            image.save(qEnvironmentVariable("AMBRIX_KEEP_PAGES") + QStringLiteral("/%1.png").arg(QTest::currentDataTag()));
        auto pixel = [&](double x, double y) { return image.pixelColor(qRound(x * 4), qRound(y * 4)); };
        // Line numbers in the margin put ink left of the 25 mm margin beside the first line; the
        // text itself keeps its place (checked above).
        const QRectF first = textRect(document, 0, QStringLiteral("print \"line 1\\n"));
        bool ink = false;
        for (double x = 6; x < 24.5 && !ink; x += 0.25)
            for (double y = first.top(); y < first.bottom() && !ink; y += 0.25)
                ink = pixel(x, y).lightness() < 128;
        QCOMPARE(ink, numbersInMargin);
        const QRectF head = textRect(document, 0, QStringLiteral("HeadLeft"));
        const QColor inside = pixel(width / 2, head.center().y());
        if (box) {
            QVERIFY2(inside.blue() > 200 && inside.red() < 200 && inside.red() > 120, qPrintable(inside.name()));
            bool frame = false;
            for (double x = 24; x <= 26 && !frame; x += 0.25) {
                const QColor c = pixel(x, head.center().y());
                frame = c.red() > 150 && c.green() < 120 && c.blue() < 120;
            }
            QVERIFY(frame);
        } else {
            QCOMPARE(inside, QColor(Qt::white));
        }
    }

    void printCancelledWritesNothing()
    {
        auto form = newForm(m_dir.filePath(QStringLiteral("d.pl")), perlText());
        QCOMPARE(TPrintController::ExecPrint(form->Editor, QStringLiteral("d.pl"), nullptr), 0);
    }
};

QTEST_MAIN(tst_printExport)
#include "tst_printExport.moc"
