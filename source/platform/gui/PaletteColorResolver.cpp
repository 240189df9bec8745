#include "PaletteColors.h"

#include "ini/TColor.h"

#include <QGuiApplication>

// Kept apart from the palette mapping so that code using only the mapping does not pull in the
// colour functions.
void InstallPaletteColorResolver()
{
    SetSystemColorResolver([](uint8_t index) { return PaletteSystemColor(QGuiApplication::palette(), index); });
}
