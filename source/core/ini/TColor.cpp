/*
 * Converts colours to and from names and "$"-prefixed hexadecimal text, turns system colours into
 * plain RGB values, and lightens or darkens colours. System colours are looked up through a
 * resolver that the window layer can install, guarded by a mutex, with a built-in light theme as
 * the fallback. Lightening and darkening resolve a colour this way first and then scale each
 * component in integer arithmetic.
 */
#include "TColor.h"

#include "TIniValues.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>

namespace {

struct NamedColor
{
    const char *name;
    TColor value;
};

// ColorFromName and ColorToName both scan this table from the start, so the first entry that
// matches wins.
constexpr NamedColor cNamedColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clScrollBar", SystemColor(scScrollBar)}, {"clBackground", SystemColor(scBackground)},
    {"clActiveCaption", SystemColor(scActiveCaption)}, {"clInactiveCaption", SystemColor(scInactiveCaption)},
    {"clMenu", SystemColor(scMenu)}, {"clWindow", SystemColor(scWindow)},
    {"clWindowFrame", SystemColor(scWindowFrame)}, {"clMenuText", SystemColor(scMenuText)},
    {"clWindowText", SystemColor(scWindowText)}, {"clCaptionText", SystemColor(scCaptionText)},
    {"clActiveBorder", SystemColor(scActiveBorder)}, {"clInactiveBorder", SystemColor(scInactiveBorder)},
    {"clAppWorkSpace", SystemColor(scAppWorkSpace)}, {"clHighlight", SystemColor(scHighlight)},
    {"clHighlightText", SystemColor(scHighlightText)}, {"clBtnFace", SystemColor(scBtnFace)},
    {"clBtnShadow", SystemColor(scBtnShadow)}, {"clGrayText", SystemColor(scGrayText)},
    {"clBtnText", SystemColor(scBtnText)}, {"clInactiveCaptionText", SystemColor(scInactiveCaptionText)},
    {"clBtnHighlight", SystemColor(scBtnHighlight)}, {"cl3DDkShadow", SystemColor(sc3DDkShadow)},
    {"cl3DLight", SystemColor(sc3DLight)}, {"clInfoText", SystemColor(scInfoText)},
    {"clInfoBk", SystemColor(scInfoBk)}, {"clHotLight", SystemColor(scHotLight)},
    {"clGradientActiveCaption", SystemColor(scGradientActiveCaption)},
    {"clGradientInactiveCaption", SystemColor(scGradientInactiveCaption)},
    {"clMenuHighlight", SystemColor(scMenuHighlight)}, {"clMenuBar", SystemColor(scMenuBar)},
    {"clNone", cNoColor}, {"clDefault", cDefaultColor},
};

// A light desktop theme, used until the window layer installs a resolver based on the palette.
constexpr std::array<TColor, 31> cLightTheme = {
    RGBColor(200, 200, 200), RGBColor(0, 0, 0),       RGBColor(153, 180, 209), RGBColor(191, 205, 219),
    RGBColor(240, 240, 240), RGBColor(255, 255, 255), RGBColor(100, 100, 100), RGBColor(0, 0, 0),
    RGBColor(0, 0, 0),       RGBColor(0, 0, 0),       RGBColor(180, 180, 180), RGBColor(244, 247, 252),
    RGBColor(171, 171, 171), RGBColor(51, 153, 255),  RGBColor(255, 255, 255), RGBColor(240, 240, 240),
    RGBColor(160, 160, 160), RGBColor(109, 109, 109), RGBColor(0, 0, 0),       RGBColor(67, 78, 84),
    RGBColor(255, 255, 255), RGBColor(105, 105, 105), RGBColor(227, 227, 227), RGBColor(0, 0, 0),
    RGBColor(255, 255, 225), RGBColor(0, 0, 0),       RGBColor(0, 102, 204),   RGBColor(185, 209, 234),
    RGBColor(215, 228, 242), RGBColor(51, 153, 255),  RGBColor(240, 240, 240),
};

// Guards g_resolver, which ColorToRGB reads and SetSystemColorResolver replaces.
QMutex g_resolverLock;
TSystemColorResolver g_resolver;

// round(numerator / denominator) for non-negative values, halves to the even neighbour.
int roundHalfEven(qint64 numerator, qint64 denominator)
{
    // With numerator 7 and denominator 2, q is 3 and r2 is 2, equal to the denominator with q odd,
    // so the result is 4; numerator 5 gives q 2, which is even, so 2. r2 is twice the remainder,
    // so comparing it with the denominator tells whether the remainder is below, above or exactly
    // at one half.
    const qint64 q = numerator / denominator;
    const qint64 r2 = 2 * (numerator % denominator);
    if (r2 > denominator || (r2 == denominator && (q & 1)))
        return int(q + 1);
    return int(q);
}

TColor scaleComponents(TColor color, qint64 numerator, qint64 denominator)
{
    // A system colour is resolved first, so the result is always built from plain RGB components.
    const TColor rgb = ColorToRGB(color);
    auto scale = [&](uint8_t c) -> uint8_t {
        // A zero or negative divisor, as from DarkenColor with a percent of -100 or below, gives
        // 255 for any nonzero component and keeps 0 at 0.
        if (denominator <= 0)
            return c == 0 ? 0 : 255;
        // Results outside 0..255 are clamped.
        return uint8_t(std::clamp(roundHalfEven(qint64(c) * numerator, denominator), 0, 255));
    };
    return RGBColor(scale(RedOf(rgb)), scale(GreenOf(rgb)), scale(BlueOf(rgb)));
}

} // namespace

std::optional<TColor> ColorFromName(const QString &name)
{
    for (const NamedColor &c : cNamedColors) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    }
    return std::nullopt;
}

std::optional<QString> ColorToName(TColor color)
{
    for (const NamedColor &c : cNamedColors) {
        if (c.value == color)
            return QString::fromLatin1(c.name);
    }
    return std::nullopt;
}

QString ColorToString(TColor color)
{
    if (const auto name = ColorToName(color))
        return *name;
    // Without a name, the value is written as "$" and eight hex digits in upper case: 0x1a2b3c
    // gives "$001A2B3C".
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> StringToColor(const QString &text)
{
    const QString t = text.trimmed();
    // The text is trimmed first, and names take precedence over numbers.
    if (const auto named = ColorFromName(t))
        return named;
    if (const auto number = IniValues::ParseInteger(t))
        return TColor(quint32(*number));
    return std::nullopt;
}

void SetSystemColorResolver(TSystemColorResolver resolver)
{
    QMutexLocker lock(&g_resolverLock);
    g_resolver = std::move(resolver);
}

TColor ColorToRGB(TColor color)
{
    if (!IsSystemColor(color))
        return color;
    // The low byte of a system colour is its index into the resolver or into the light theme.
    const uint8_t index = color & 0xFF;
    {
        // The resolver runs with the lock held, so it must not call SetSystemColorResolver, which
        // would wait for this same lock; only the low 24 bits of its answer are kept.
        QMutexLocker lock(&g_resolverLock);
        if (g_resolver)
            return g_resolver(index) & 0xFFFFFF;
    }
    // Without a resolver, indices past the 31 theme entries give RGBColor(0, 0, 0).
    return index < cLightTheme.size() ? cLightTheme[index] : RGBColor(0, 0, 0);
}

// With a percent of 50, a component of 100 becomes 100 * 150 / 100 = 150, and 200 becomes 300,
// which is clamped to 255.
TColor LightenColor(TColor color, int percent)
{
    // c * (percent / 100 + 1) = c * (100 + percent) / 100, kept in integers so that halves are exact.
    return scaleComponents(color, 100 + percent, 100);
}

// With a percent of 100, a component of 3 becomes 300 / 200 = 1.5, which rounds to the even 2; 200
// becomes 100.
TColor DarkenColor(TColor color, int percent)
{
    // c / (percent / 100 + 1) = c * 100 / (100 + percent)
    return scaleComponents(color, 100, 100 + percent);
}
