/*
 * Builds only the application option pages the context asks for and puts each new page into its
 * fixed slot of the pages array. Slots it does not want are left as they were.
 */
#include "Options/tvApplicationOptionPages.h"

#include "Options/tvApplicationSettingsPage.h"
#include "Options/tvAssociationsPage.h"
#include "Options/tvBackupOptionsPage.h"
#include "Options/tvCodeInsightPage.h"
#include "Options/tvKeyMappingsPage.h"
#include "Options/tvWebBrowsersPage.h"

void CreateApplicationOptionPages(TOptionsPages &pages, const TOptionsPageContext &context)
{
    // A context with no Wanted filter wants all six pages. Otherwise Wanted decides for each slot
    // index: for example, Wanted returning false for 3 leaves pages[3] untouched.
    auto wanted = [&context](int index) { return !context.Wanted || context.Wanted(index); };
    if (wanted(0))
        pages[0] = new TAssociationsPage(context.Parent);
    if (wanted(2))
        pages[2] = new TBackupOptionsPage(context.MainForm, context.Parent);
    if (wanted(3))
        pages[3] = new TCodeInsightPage(context.Parent);
    if (wanted(8))
        pages[8] = new TApplicationSettingsPage(context.Parent);
    if (wanted(11))
        pages[11] = new TKeyMappingsPage(context.MainForm, context.Parent);
    if (wanted(13))
        pages[13] = new TWebBrowsersPage(context.MainForm, context.Parent);
}
