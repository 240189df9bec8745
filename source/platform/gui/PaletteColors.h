#pragma once

#include <QPalette>

#include <cstdint>

// The RGB value (0x00BBGGRR) of a system colour index taken from a palette.
uint32_t PaletteSystemColor(const QPalette &palette, uint8_t index);
// Makes the colour functions resolve system colours through the application palette.
void InstallPaletteColorResolver();
