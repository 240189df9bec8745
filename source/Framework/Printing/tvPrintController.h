#pragma once

#include "settings/TPrintSettings.h"

class QPrinter;
class QWidget;
class QsciScintilla;

// Prints and previews one editor's highlighted text with the stored print settings (margins,
// header, footer, line numbers, colours, wrapping). Its dialogs (print, preview) are shown
// through the prompter.
class TPrintController
{
public:
    TPrintController() = delete;

    // The page size and margins of the settings on the printer.
    static void ApplyPageLayout(QPrinter &printer, const TPrintSettings &settings);
    // Prints the whole text; returns the number of pages, 0 when nothing could be printed.
    static int Print(QsciScintilla *editor, QPrinter &printer, const TPrintSettings &settings, const QString &title);

    // The commands: the print dialog and the preview.
    static int ExecPrint(QsciScintilla *editor, const QString &title, QWidget *parent);
    static void ExecPrintPreview(QsciScintilla *editor, const QString &title, QWidget *parent);
};
