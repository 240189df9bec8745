#include "Printing/tvPrintController.h"

#include "Printing/tvPagePainter.h"
#include "Widgets/IPrompter.h"
#include "settings/tvConfiguration.h"

#include <QPrintDialog>
#include <QPrinter>

int TPrintController::Print(QsciScintilla *editor, QPagedPaintDevice &device, const TPrintSettings &settings,
                            const QString &title, int fromPage, int toPage)
{
    return TPagePainter::Print(editor, device, settings, title, fromPage, toPage);
}

int TPrintController::ExecPrint(QsciScintilla *editor, const QString &title, QWidget *parent)
{
    if (!editor)
        return 0;
    TPrintSettings settings;
    GetConfiguration().LoadPrintSettings(settings);
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true); // the margins are the print settings'
    const int pages = TPagePainter::CountPages(editor, printer.pageLayout(), printer.resolution(), settings, title);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile
                      | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(1, qMax(1, pages));
    printer.setFromTo(1, qMax(1, pages));
    if (Prompter().RunDialog(dialog) != QDialog::Accepted)
        return 0;
    if (printer.printRange() == QPrinter::Selection)
        return 0;
    const bool range = printer.printRange() == QPrinter::PageRange;
    return Print(editor, printer, settings, title, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}
