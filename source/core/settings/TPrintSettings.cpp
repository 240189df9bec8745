#include "TPrintSettings.h"

#include "settings/TConstNames.h"
#include "settings/TSetting.h"

#include <variant>

namespace {

using P = TPrintSettings;

// One stored field: its key in section "cPrint" and the member that holds it. Colours are stored as
// decimal numbers (system colours come out negative).
struct TPrintField
{
    TConstNames Key;
    std::variant<bool P::*, int P::*, double P::*, QString P::*, TColor P::*> Member;
};

// The fields in the order they are read and written.
const TPrintField cFields[] = {
    {cPrintColored, &P::Colored},
    {cPrintWithSyntax, &P::WithSyntax},
    {cPrintWithLineNumbers, &P::WithLineNumbers},
    {cPrintNumbersInMargin, &P::NumbersInMargin},
    {cPrintWordWrapped, &P::WordWrapped},
    {cMarginUnits, &P::MarginUnits},
    {cMarginTop, &P::MarginTop},
    {cMarginLeft, &P::MarginLeft},
    {cMarginBottom, &P::MarginBottom},
    {cMarginRight, &P::MarginRight},
    {cMarginHeader, &P::MarginHeader},
    {cMarginFooter, &P::MarginFooter},
    {cMarginGutter, &P::MarginGutter},
    {cMarginsMirrored, &P::MarginsMirrored},
    {cHeaderString, &P::HeaderString},
    {cFooterString, &P::FooterString},
    {cHeaderMirrorPosition, &P::HeaderMirrorPosition},
    {cFooterMirrorPosition, &P::FooterMirrorPosition},
    {cHeaderLineColor, &P::HeaderLineColor},
    {cFooterLineColor, &P::FooterLineColor},
    {cHeaderShadedColor, &P::HeaderShadedColor},
    {cFooterShadedColor, &P::FooterShadedColor},
    {cHeaderLine, &P::HeaderLine},
    {cFooterLine, &P::FooterLine},
    {cHeaderBox, &P::HeaderBox},
    {cFooterBox, &P::FooterBox},
    {cHeaderShadow, &P::HeaderShadow},
    {cFooterShadow, &P::FooterShadow},
};

template <typename T>
using TPrintCodec = std::conditional_t<std::is_same_v<T, TColor>, TColorNumberCodec, TSettingCodec<T>>;

TSettingKey keyOf(const TPrintField &field) { return {ConstName(cPrint), ConstName(field.Key)}; }

} // namespace

void TPrintSettings::Load(const TIniFileEx &ini)
{
    for (const TPrintField &field : cFields) {
        std::visit(
            [&]<typename T>(T P::*member) { this->*member = TPrintCodec<T>::Read(ini, keyOf(field), this->*member); },
            field.Member);
    }
}

void TPrintSettings::Save(TIniFileEx &ini) const
{
    for (const TPrintField &field : cFields)
        std::visit([&]<typename T>(T P::*member) { TPrintCodec<T>::Write(ini, keyOf(field), this->*member); }, field.Member);
}
