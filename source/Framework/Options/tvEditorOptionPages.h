#pragma once

#include "tvOptionsPage.h"

// Makes the editor pages of the options dialog that the context wants and puts each into its
// slot: automatic corrections (1), editor options (5), appearance (6), key bindings (7), print
// options (9), headers and footers (10, stored together with 9) and syntax highlighting (12).
// Pages 5, 6 and 7 edit the main window's editor settings and are made only with a main window.
// An empty Wanted function wants every page.
void CreateEditorOptionPages(TOptionsPages &pages, const TOptionsPageContext &context);
