/*
 * Tests the print preview inside a real TCustomMainForm. init saves print settings with a header,
 * a footer and line numbers, then builds and shows a fresh main window; cleanup destroys it and
 * ends TestServices, so no window state carries over between tests. Each test opens a generated
 * Perl file through openLongDocument, triggers the window's acPrintPreview action, and reaches the
 * preview through the TPrintCommands part with preview(), which returns null once the preview has
 * closed. Page counts are checked against TPagePainter::Print run on a PDF writer with the preview
 * printer's layout and resolution.
 */
#include "gui/TestPrompter.h"
#include "gui/TestServices.h"
#include "TestEnv.h"
#include "Documents/tvEditorForm.h"
#include "Printing/tvPagePainter.h"
#include "Printing/tvPrintCommands.h"
#include "Printing/tvPrintPreviewForm.h"
#include "Shell/tvCustomMainForm.h"
#include "settings/tvConfiguration.h"
#include "util/tvPaths.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The print preview inside the main window, driven through its commands and the mouse.
class TestPrintPreview : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TTestPrompter m_prompter;
    std::unique_ptr<TCustomMainForm> m_form;

    // Writes one print statement per line to long.pl in the temporary folder and opens it through
    // the main window. Returns null if the file cannot be written; the default 400 lines gives at
    // least five pages.
    TEditorForm *openLongDocument(int lines = 400)
    {
        QByteArray text;
        for (int i = 1; i <= lines; ++i)
            text += QByteArray("print \"line ") + QByteArray::number(i) + "\\n\";\n";
        const QString path = m_dir.filePath(QStringLiteral("long.pl"));
        if (!TestEnv::writeFile(path, text))
            return nullptr;
        return m_form->OpenDocument(path, false, 0);
    }
    // Null whenever no preview is shown, which is how the tests detect that the preview has
    // closed.
    TPrintPreviewForm *preview() const { return m_form->Part<TPrintCommands>()->Preview(); }
    void click(Qt::MouseButton button)
    {
        // The click goes to the viewport of the QGraphicsView inside the preview widget, at its
        // centre, because that viewport is the widget that receives the mouse events.
        QWidget *viewport = preview()->PreviewPanel()->findChild<QGraphicsView *>()->viewport();
        QTest::mouseClick(viewport, button, Qt::NoModifier, viewport->rect().center());
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateUserConfig();
        // The test run stops here unless SetUpFolders, given the application binary, reports Ok.
        QCOMPARE(SetUpFolders(TestEnv::binary(QStringLiteral("ambrix"))), TSetUpFoldersResult::Ok);
    }
    void init()
    {
        TestServices::Get();
        TPrintSettings settings;
        settings.HeaderString = QStringLiteral("$TITLE$,left;$PAGENUM$ / $PAGECOUNT$,right");
        settings.FooterString = QStringLiteral("footer,center");
        settings.WithLineNumbers = true;
        // Saved before the main window is built, so the preview made later paginates with this
        // header, footer and the number margin.
        QVERIFY(GetConfiguration().SavePrintSettings(settings));
        m_form = std::make_unique<TCustomMainForm>(TestServices::Get());
        m_form->show();
    }
    void cleanup()
    {
        // The window is destroyed before TestServices is ended.
        m_form.reset();
        TestServices::End();
    }

    // The preview takes the window's centre in preview mode and shows the pages the printer gets.
    void previewShowsThePrintedPages()
    {
        TEditorForm *document = openLongDocument();
        QVERIFY(document);
        m_form->Action(QStringLiteral("acPrintPreview"))->trigger();
        TPrintPreviewForm *form = preview();
        QVERIFY(form);
        QVERIFY(m_form->PreviewMode());
        QCOMPARE(m_form->CentreStack()->currentWidget(), form);
        QVERIFY(m_form->menuBar()->isHidden());

        // The same pages as printing on the same paper.
        QTemporaryDir dir;
        QPdfWriter writer(dir.filePath(QStringLiteral("same.pdf")));
        // Same page layout and resolution as the preview's printer, so the independent print
        // should break into the same pages.
        writer.setPageLayout(form->Printer().pageLayout());
        writer.setResolution(form->Printer().resolution());
        TPrintSettings settings;
        GetConfiguration().LoadPrintSettings(settings);
        const int printed = TPagePainter::Print(document->Editor, writer, settings, QStringLiteral("long.pl"));
        QVERIFY2(printed >= 5, qPrintable(QString::number(printed)));
        QCOMPARE(form->PageCount(), printed);
        QCOMPARE(form->InfoLabel()->text(), QStringLiteral("Page: 1 / %1").arg(printed));

        form->Action(QStringLiteral("acNextPage"))->trigger();
        // QTRY_COMPARE keeps processing events until the label shows the new page, in case the
        // label changes only after the preview has handled the action.
        QTRY_COMPARE(form->InfoLabel()->text(), QStringLiteral("Page: 2 / %1").arg(printed));
        form->Action(QStringLiteral("acLastPage"))->trigger();
        QTRY_COMPARE(form->InfoLabel()->text(), QStringLiteral("Page: %1 / %1").arg(printed));
        form->Action(QStringLiteral("acFirstPage"))->trigger();
        QTRY_COMPARE(form->InfoLabel()->text(), QStringLiteral("Page: 1 / %1").arg(printed));

        // While the preview is shown its Print key is the only one bound to Ctrl+P.
        QVERIFY(!m_form->Action(QStringLiteral("acPrint"))->isEnabled());
        form->Action(QStringLiteral("acClose"))->trigger();
        QVERIFY(!preview());
        QVERIFY(!m_form->PreviewMode());
        // After closing, the centre stack shows the MDI area again and the menu bar and Print
        // action return.
        QCOMPARE(m_form->CentreStack()->currentWidget(), m_form->MdiArea());
        QVERIFY(!m_form->menuBar()->isHidden());
        QVERIFY(m_form->Action(QStringLiteral("acPrint"))->isEnabled());
    }

    // The left button zooms in: from the whole page to 100 %, then doubling, up to 400 %; any
    // other button halves the scale, not below 25 %.
    void zoomByMouse()
    {
        QVERIFY(openLongDocument(20));
        m_form->Action(QStringLiteral("acPrintPreview"))->trigger();
        TPrintPreviewForm *form = preview();
        QVERIFY(form);
        QCOMPARE(form->PreviewPanel()->zoomMode(), QPrintPreviewWidget::FitInView);
        // Traced from FitInView: left clicks give 100, 200, 400, then 400 again at the cap; right
        // clicks halve to 200, 100, 50 and 25; the middle button at 25 stays at 25.
        const QList<std::pair<Qt::MouseButton, int>> steps{
            {Qt::LeftButton, 100}, {Qt::LeftButton, 200}, {Qt::LeftButton, 400}, {Qt::LeftButton, 400},
            {Qt::RightButton, 200}, {Qt::RightButton, 100}, {Qt::RightButton, 50}, {Qt::RightButton, 25},
            {Qt::MiddleButton, 25}};
        for (const auto &[button, percent] : steps) {
            click(button);
            QCOMPARE(form->Scale(), percent);
        }
        // Whole Page goes back to FitInView, so the next left click gives 100 again rather than
        // doubling 25 to 50.
        form->Action(QStringLiteral("acWholePage"))->trigger();
        QCOMPARE(form->PreviewPanel()->zoomMode(), QPrintPreviewWidget::FitInView);
        click(Qt::LeftButton);
        QCOMPARE(form->Scale(), 100);
    }

    // Page Setup from the preview shows the new settings at once.
    void pageSetupRefreshesThePreview()
    {
        QVERIFY(openLongDocument());
        m_form->Action(QStringLiteral("acPrintPreview"))->trigger();
        TPrintPreviewForm *form = preview();
        const int before = form->PageCount();
        // Stands in for the page setup dialog by saving larger top and bottom margins straight to
        // the configuration, so the new page count can only come from the preview reloading the
        // settings.
        m_prompter.OnDialog = [](QDialog &) {
            TPrintSettings settings;
            GetConfiguration().LoadPrintSettings(settings);
            settings.MarginTop = settings.MarginBottom = 80; // much less text on a page
            GetConfiguration().SavePrintSettings(settings);
            return int(QDialog::Accepted);
        };
        form->Action(QStringLiteral("acPageSetup"))->trigger();
        QVERIFY(form->PageCount() > before);
        // After the refresh the label shows the new total and the view is back on page 1.
        QCOMPARE(form->InfoLabel()->text(), QStringLiteral("Page: 1 / %1").arg(form->PageCount()));
    }

    // Closing the main window while the preview is shown closes the preview and the window.
    void closingTheWindowClosesThePreviewAndGoesOn()
    {
        QVERIFY(openLongDocument(20));
        m_form->Action(QStringLiteral("acPrintPreview"))->trigger();
        QVERIFY(preview());
        // close succeeds, so an open preview does not block closing the window.
        QVERIFY(m_form->close());
        QVERIFY(!preview());
        QVERIFY(!m_form->PreviewMode());
        QVERIFY(!m_form->isVisible());
    }

    // Closing the document under the preview closes the preview.
    void closingTheDocumentClosesThePreview()
    {
        TEditorForm *document = openLongDocument(20);
        m_form->Action(QStringLiteral("acPrintPreview"))->trigger();
        QVERIFY(preview());
        m_form->SubWindowOf(document)->close();
        // Polled with QTRY_VERIFY, since the preview may go away only after the subwindow's close
        // has been processed.
        QTRY_VERIFY(!preview());
        QVERIFY(!m_form->PreviewMode());
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printPreview.moc"
