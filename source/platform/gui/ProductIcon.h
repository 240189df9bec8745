#pragma once

#include <QIcon>
#include <QImage>

// The program's own picture, drawn rather than shipped so that every size is sharp: the window
// icon, the installed hicolor icons (written at build time from the same drawing) and the about
// box share it. The drawing matches packaging/icons/ambrix.svg, on the same 256-unit grid.
QImage ProductIconImage(int size);
// The installed icon from the desktop's theme when there is one, else the drawing at the usual sizes.
QIcon ProductIcon();
