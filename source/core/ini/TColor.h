#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// A colour as stored in the settings files: 32 bits, red in the low byte, then green, then blue.
// Values with the high byte 0xFF are system colours (0xFF000000 | index); cNoColor and cDefaultColor
// are the two special values for "no colour" and "default colour".
using TColor = uint32_t;

inline constexpr TColor cSystemColorFlag = 0xFF000000u;
inline constexpr TColor cNoColor = 0x1FFFFFFFu;      // "clNone"
inline constexpr TColor cDefaultColor = 0x20000000u; // "clDefault"

// System colour indexes (the low byte of a system colour).
enum TSystemColorIndex : uint8_t {
    scScrollBar = 0, scBackground = 1, scActiveCaption = 2, scInactiveCaption = 3, scMenu = 4,
    scWindow = 5, scWindowFrame = 6, scMenuText = 7, scWindowText = 8, scCaptionText = 9,
    scActiveBorder = 10, scInactiveBorder = 11, scAppWorkSpace = 12, scHighlight = 13,
    scHighlightText = 14, scBtnFace = 15, scBtnShadow = 16, scGrayText = 17, scBtnText = 18,
    scInactiveCaptionText = 19, scBtnHighlight = 20, sc3DDkShadow = 21, sc3DLight = 22,
    scInfoText = 23, scInfoBk = 24, scHotLight = 26, scGradientActiveCaption = 27,
    scGradientInactiveCaption = 28, scMenuHighlight = 29, scMenuBar = 30,
};

inline constexpr TColor SystemColor(uint8_t index) { return cSystemColorFlag | index; }
inline constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000u) == cSystemColorFlag; }
inline constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t(b) << 16); }
inline constexpr uint8_t RedOf(TColor c) { return c & 0xFF; }
inline constexpr uint8_t GreenOf(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr uint8_t BlueOf(TColor c) { return (c >> 16) & 0xFF; }

// Named colours: "clRed", "clWindow", ... <-> values. Returns nullopt for an unknown name / a colour without a name.
std::optional<TColor> ColorFromName(const QString &name);
std::optional<QString> ColorToName(TColor color);

// "clRed" style name when the colour has one, else "$" + 8 upper-case hex digits.
QString ColorToString(TColor color);
// A colour name or a number (decimal, or hex after "$" / "0x"); nullopt when neither.
std::optional<TColor> StringToColor(const QString &text);

// System colours are resolved through a resolver the window layer installs (from the application
// palette); without one, a fixed light theme is used. Plain RGB colours are returned unchanged.
using TSystemColorResolver = std::function<TColor(uint8_t index)>;
void SetSystemColorResolver(TSystemColorResolver resolver);
TColor ColorToRGB(TColor color);

// Each of red, green, blue: min(255, round(c * (percent / 100 + 1))) / round(c / (percent / 100 + 1)),
// rounding halves to even. System colours are resolved first.
TColor LightenColor(TColor color, int percent);
TColor DarkenColor(TColor color, int percent);
