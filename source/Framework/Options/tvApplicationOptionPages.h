#pragma once

#include "tvOptionsPage.h"

// Makes the application pages of the options dialog that the context wants and puts each into
// its slot: associations (0), saving / backup (2), code insight (3), application settings (8),
// key mappings (11) and web browsers (13).
void CreateApplicationOptionPages(TOptionsPages &pages, const TOptionsPageContext &context);
