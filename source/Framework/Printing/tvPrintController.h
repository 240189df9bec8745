#pragma once

#include "settings/TPrintSettings.h"

class QPagedPaintDevice;
class QWidget;
class QsciScintilla;

// Prints one editor's highlighted text with the stored print settings through the page painter,
// which the print preview shares. Its dialog is shown through the prompter.
class TPrintController
{
public:
    TPrintController() = delete;

    // Prints pages from..to (0 = all) on a paged device; returns the document's page count, 0 when
    // nothing could be printed.
    static int Print(QsciScintilla *editor, QPagedPaintDevice &device, const TPrintSettings &settings,
                     const QString &title, int fromPage = 0, int toPage = 0);

    // The print command: the print dialog with the page range 1..page count, then printing. A
    // selection range prints nothing. Returns the pages' count when something was printed, else 0.
    static int ExecPrint(QsciScintilla *editor, const QString &title, QWidget *parent);
};
