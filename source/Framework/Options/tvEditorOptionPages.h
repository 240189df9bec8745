#pragma once

#include "tvOptionsPage.h"

// Makes the editor pages of the options dialog that the context wants and puts each into its
// slot: automatic corrections (1), editor options (5), appearance (6), key bindings (7), print
// options (9), headers and footers (10, stored together with 9) and syntax highlighting (12).
void CreateEditorOptionPages(TOptionsPages &pages, const TOptionsPageContext &context);
