/*
 * Fills the editor slots of the options page array, making each page only when the context's
 * Wanted test accepts its index. A slot whose page is not made keeps whatever it held before.
 */
#include "tvEditorOptionPages.h"

#include "Options/tvAutoCorrectPage.h"
#include "Options/tvEditorColorsPage.h"
#include "Options/tvEditorOptionsPage.h"
#include "Options/tvHeaderFooterPage.h"
#include "Options/tvHighlightingPage.h"
#include "Options/tvKeyBindingsPage.h"
#include "Options/tvPrintOptionsPage.h"
#include "Host/ICommandHost.h"

void CreateEditorOptionPages(TOptionsPages &pages, const TOptionsPageContext &context)
{
    // For example, with Wanted accepting only 9, just the print page is made and every other slot
    // is left untouched.
    auto wanted = [&](int index) { return !context.Wanted || context.Wanted(index); };
    QWidget *parent = context.Parent;

    if (wanted(1))
        pages[1] = new TAutoCorrectPage(parent);
    // Pages 5, 6 and 7 take the main window's editor configuration by reference, so none of them
    // can be made without a main window.
    if (context.MainForm) {
        TEditorConfiguration &config = context.MainForm->EditorConfiguration();
        if (wanted(5))
            pages[5] = new TEditorOptionsPage(config, parent);
        if (wanted(6))
            pages[6] = new TEditorColorsPage(config, parent);
        if (wanted(7))
            pages[7] = new TKeyBindingsPage(config, parent);
    }
    TPrintOptionsPage *print = wanted(9) ? new TPrintOptionsPage(parent) : nullptr;
    THeaderFooterPage *headerFooter = wanted(10) ? new THeaderFooterPage(parent) : nullptr;
    // The two pages are linked only when both are made; the header page is then stored by the
    // print page.
    if (print && headerFooter) {
        print->SetHeaderFooterPage(headerFooter);
        headerFooter->SetStoredBy(print);
    }
    // An unwanted page leaves the slot's earlier entry in place rather than clearing it to null.
    pages[9] = print ? print : pages[9];
    pages[10] = headerFooter ? headerFooter : pages[10];
    if (wanted(12))
        pages[12] = new THighlightingPage(parent);
}
