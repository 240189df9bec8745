#pragma once

#include "ini/TColor.h"

class TCodeEdit;

// Moves between and copies the coloured blocks of two aligned compare panes. plain is the
// colour of unchanged rows.

// Caret to the first row of the next block; false (caret unmoved) when there is none. A block
// reaching below the visible part is scrolled to the top.
bool GotoNextDifference(TCodeEdit *pane, TColor plain);
// Caret to the first row of the previous block; false when there is none.
bool GotoPreviousDifference(TCodeEdit *pane, TColor plain);
// Copies the block under the source's caret over the same rows of the target (and puts its text
// on the clipboard). False when the caret is on an unchanged row or the target's rows no longer
// match the block.
bool CopyBlock(TCodeEdit *source, TCodeEdit *target, TColor plain);
