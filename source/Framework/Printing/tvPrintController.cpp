/*
 * Prints one Scintilla editor's text through a QsciPrinter subclass that reserves and draws header
 * and footer bands on every page. The print settings are loaded from the configuration and turned
 * into page margins on a QPrinter, which the print or preview dialog then completes. printOnce
 * copies that printer's output setup onto a fresh TEditorPrinter, sets wrapping, colour mode and
 * the line-number margin, and pages the text. When a header or footer asks for the page count, the
 * text is first paged once into a throwaway PDF to learn the total.
 */
#include "Printing/tvPrintController.h"

#include "Widgets/IPrompter.h"
#include "export/THeaderFooter.h"
#include "settings/tvConfiguration.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>

namespace {

// Unit 1 scales by 10 and unit 2 by 25.4, inches to millimetres; any other unit passes through
// unchanged. For example, 2.5 with unit 2 gives 63.5 mm.
double toMillimetres(double value, int units)
{
    switch (units) {
    case 1:
        return value * 10.0;
    case 2:
        return value * 25.4;
    default:
        return value;
    }
}

// Draws the header and footer items of each page above and below the text and counts the pages.
class TEditorPrinter : public QsciPrinter
{
public:
    // The header and footer strings are parsed once here. The time is taken once, so every page
    // shows the same date. A pageCount of 0 means the total is not known yet.
    TEditorPrinter(const TPrintSettings &settings, const QString &title, int pageCount)
        : m_header(THeaderFooter::Parse(settings.HeaderString)), m_footer(THeaderFooter::Parse(settings.FooterString)),
          m_settings(settings), m_title(title), m_pageCount(pageCount), m_now(QDateTime::currentDateTime())
    {
    }

    int Pages() const { return m_pages; }

    // The area shrinks whether or not the page is drawn. Pages outside the from/to range are
    // therefore reserved the same band space and keep the same line breaks as drawn pages.
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr) override
    {
        // Keeps the highest page number seen, which after printRange is the number of pages
        // printed.
        m_pages = qMax(m_pages, pagenr);
        const QFontMetrics metrics(painter.font());
        const int height = metrics.height();
        // Without a known total (pageCount 0, as in the counting pass), the total given to the
        // expansion falls back to the current page number.
        THeaderFooterContext context{m_title, pagenr, m_pageCount > 0 ? m_pageCount : pagenr, m_now};
        if (!m_header.isEmpty()) {
            const QRect band(area.left(), area.top(), area.width(), height);
            if (drawing)
                drawBand(painter, band, m_header, context, m_settings.HeaderLine, m_settings.HeaderLineColor, true);
            // The band is one font line high, and the text starts half a line below it. With a 20
            // px font height, for example, the top moves down 30 px, which leaves room for the
            // rule drawn 2 px under the band.
            area.setTop(area.top() + height * 3 / 2);
        }
        if (!m_footer.isEmpty()) {
            const QRect band(area.left(), area.bottom() - height, area.width(), height);
            if (drawing)
                drawBand(painter, band, m_footer, context, m_settings.FooterLine, m_settings.FooterLineColor, false);
            // Mirrors the header: the footer band ends at the area's last row, and the text stops
            // a line and a half above that row.
            area.setBottom(area.bottom() - height * 3 / 2);
        }
    }

private:
    static void drawBand(QPainter &painter, const QRect &band, const QList<THeaderFooterItem> &items,
                         const THeaderFooterContext &context, bool line, TColor lineColor, bool lineBelow)
    {
        // Saved and restored so that the black pen and the line colour don't carry over into the
        // text QsciPrinter draws next.
        painter.save();
        painter.setPen(Qt::black);
        // Every item spans the whole band with its own alignment, so left, centred and right items
        // share one line.
        for (const THeaderFooterItem &item : items) {
            const Qt::Alignment align = item.Align == THeaderFooterItem::Center ? Qt::AlignHCenter
                                        : item.Align == THeaderFooterItem::Right ? Qt::AlignRight
                                                                                 : Qt::AlignLeft;
            painter.drawText(band, int(align | Qt::AlignVCenter), THeaderFooter::Expand(item.Text, context));
        }
        if (line) {
            painter.setPen(QColor(RedOf(lineColor), GreenOf(lineColor), BlueOf(lineColor)));
            // The rule lies 2 px outside the band, below a header and above a footer, inside the
            // half line reserved for it.
            const int y = lineBelow ? band.bottom() + 2 : band.top() - 2;
            painter.drawLine(band.left(), y, band.right(), y);
        }
        painter.restore();
    }

    QList<THeaderFooterItem> m_header;
    QList<THeaderFooterItem> m_footer;
    TPrintSettings m_settings;
    QString m_title;
    int m_pageCount;
    QDateTime m_now;
    int m_pages = 0;
};

// The editor's line-number margin as printing needs it, put back afterwards.
class TLineNumberScope
{
public:
    // Margin 0 becomes a number margin wide enough for five digits, or is hidden, for the duration
    // of the print. The old type and width are recorded here and restored in the destructor, so
    // the editor on screen is unchanged afterwards, also after an early return.
    TLineNumberScope(QsciScintilla *editor, bool show) : m_editor(editor)
    {
        m_type = editor->marginType(0);
        m_width = editor->marginWidth(0);
        if (show) {
            editor->setMarginType(0, QsciScintilla::NumberMargin);
            editor->setMarginWidth(0, QStringLiteral("00000"));
        } else {
            editor->setMarginWidth(0, 0);
        }
    }
    ~TLineNumberScope()
    {
        m_editor->setMarginType(0, m_type);
        m_editor->setMarginWidth(0, m_width);
    }

private:
    QsciScintilla *m_editor;
    QsciScintilla::MarginType m_type;
    int m_width;
};

// The given printer only supplies the output setup: format, file, printer name, page layout, range
// and copies. The paging itself goes through a fresh TEditorPrinter, and the function returns 0
// when printRange fails.
int printOnce(QsciScintilla *editor, QPrinter &target, const TPrintSettings &settings, const QString &title,
              int pageCount)
{
    TEditorPrinter printer(settings, title, pageCount);
    printer.setOutputFormat(target.outputFormat());
    printer.setOutputFileName(target.outputFileName());
    printer.setPrinterName(target.printerName());
    printer.setPageLayout(target.pageLayout());
    printer.setFromTo(target.fromPage(), target.toPage());
    printer.setCopyCount(target.copyCount());
    printer.setWrapMode(settings.WordWrapped ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    // Colours are printed only when both syntax highlighting and colour are on; otherwise the
    // output is black on white.
    const int colourMode = !settings.WithSyntax || !settings.Colored ? QsciScintillaBase::SC_PRINT_BLACKONWHITE
                                                                       : QsciScintillaBase::SC_PRINT_COLOURONWHITE;
    editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE, colourMode);
    // Must stay alive until printRange returns, since the printout uses margin 0 as it is set
    // here.
    TLineNumberScope numbers(editor, settings.WithLineNumbers);
    if (!printer.printRange(editor))
        return 0;
    return printer.Pages();
}

} // namespace

void TPrintController::ApplyPageLayout(QPrinter &printer, const TPrintSettings &s)
{
    // The gutter is added to the left margin. For example, left 2 and gutter 0.5 with unit 1 give
    // a left margin of 25 mm.
    const QMarginsF margins(toMillimetres(s.MarginLeft + s.MarginGutter, s.MarginUnits),
                            toMillimetres(s.MarginTop, s.MarginUnits), toMillimetres(s.MarginRight, s.MarginUnits),
                            toMillimetres(s.MarginBottom, s.MarginUnits));
    printer.setPageMargins(margins, QPageLayout::Millimeter);
}

int TPrintController::Print(QsciScintilla *editor, QPrinter &printer, const TPrintSettings &settings,
                            const QString &title)
{
    if (!editor)
        return 0;
    // The page count for "$PAGECOUNT$" is only known after paging the text once.
    int pageCount = 0;
    // The test is case-insensitive, so $pagecount$ also starts the counting pass.
    if ((settings.HeaderString + settings.FooterString).contains(QLatin1String("$PAGECOUNT$"), Qt::CaseInsensitive)) {
        // The counting pass writes to a PDF in a temporary folder that is removed when dir goes
        // out of scope. It copies the target's page layout so that it pages the text the same way.
        QTemporaryDir dir;
        QPrinter counter(QPrinter::HighResolution);
        counter.setOutputFormat(QPrinter::PdfFormat);
        counter.setOutputFileName(dir.filePath(QStringLiteral("count.pdf")));
        counter.setPageLayout(printer.pageLayout());
        pageCount = printOnce(editor, counter, settings, title, 0);
    }
    return printOnce(editor, printer, settings, title, pageCount);
}

int TPrintController::ExecPrint(QsciScintilla *editor, const QString &title, QWidget *parent)
{
    if (!editor)
        return 0;
    TPrintSettings settings;
    GetConfiguration().LoadPrintSettings(settings);
    QPrinter printer(QPrinter::HighResolution);
    ApplyPageLayout(printer, settings);
    QPrintDialog dialog(&printer, parent);
    // A cancelled dialog prints nothing and returns 0; otherwise the page count of the print is
    // returned.
    if (Prompter().RunDialog(dialog) != QDialog::Accepted)
        return 0;
    return Print(editor, printer, settings, title);
}

void TPrintController::ExecPrintPreview(QsciScintilla *editor, const QString &title, QWidget *parent)
{
    if (!editor)
        return;
    TPrintSettings settings;
    GetConfiguration().LoadPrintSettings(settings);
    QPrinter printer(QPrinter::HighResolution);
    ApplyPageLayout(printer, settings);
    QPrintPreviewDialog dialog(&printer, parent);
    // Each re-render of the preview prints anew into the preview's printer, including the counting
    // pass when the page count is needed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) { Print(editor, *target, settings, title); });
    Prompter().RunDialog(dialog);
}

