/*
 * Maps system colour indexes onto roles of a Qt palette and packs the chosen colour as an RGB
 * value. roleOf picks the role and, through its out parameter, the colour group.
 * PaletteSystemColor reads that colour from the palette it is given and converts it with RGBColor.
 */
#include "PaletteColors.h"

#include "ini/TColor.h"

#include <QGuiApplication>

namespace {

QPalette::ColorRole roleOf(uint8_t index, QPalette::ColorGroup &group)
{
    // The group is Active unless a case overrides it, so only the inactive caption cases and grey
    // text set it; any index not listed falls to Window.
    group = QPalette::Active;
    switch (index) {
    case scScrollBar: return QPalette::Button;
    case scBackground: return QPalette::Dark;
    // These captions, the hot light and the menu highlight all share the selection colour with
    // scHighlight.
    case scActiveCaption: case scGradientActiveCaption: case scHotLight: case scMenuHighlight:
    case scHighlight: return QPalette::Highlight;
    case scInactiveCaption: case scGradientInactiveCaption:
        group = QPalette::Inactive;
        return QPalette::Highlight;
    case scMenu: case scMenuBar: case scBtnFace: case scActiveBorder: case scInactiveBorder:
        return QPalette::Button;
    case scWindow: return QPalette::Base;
    case scWindowFrame: case sc3DDkShadow: return QPalette::Shadow;
    case scMenuText: case scWindowText: return QPalette::WindowText;
    case scCaptionText: case scHighlightText: return QPalette::HighlightedText;
    case scInactiveCaptionText:
        group = QPalette::Inactive;
        return QPalette::HighlightedText;
    case scAppWorkSpace: return QPalette::Mid;
    case scBtnShadow: return QPalette::Dark;
    case scGrayText:
        group = QPalette::Disabled;
        return QPalette::Text;
    case scBtnText: return QPalette::ButtonText;
    case scBtnHighlight: return QPalette::Light;
    case sc3DLight: return QPalette::Midlight;
    case scInfoText: return QPalette::ToolTipText;
    case scInfoBk: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
}

} // namespace

uint32_t PaletteSystemColor(const QPalette &palette, uint8_t index)
{
    QPalette::ColorGroup group;
    const QPalette::ColorRole role = roleOf(index, group);
    // For example, scGrayText reads the Disabled group's Text colour.
    const QColor c = palette.color(group, role);
    // Only red, green and blue are passed on; the colour's alpha is dropped.
    return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}
