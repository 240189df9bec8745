#include "tvEditorOptionPages.h"

// The editor pages are not part of the dialog yet; their slots stay empty and the dialog leaves
// their tree nodes out.
void CreateEditorOptionPages(TOptionsPages &pages, const TOptionsPageContext &context)
{
    Q_UNUSED(pages);
    Q_UNUSED(context);
}
