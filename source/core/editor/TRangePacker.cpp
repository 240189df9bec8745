/*
 * Packs and unpacks the per-line scan state of the multi-language highlighter in the two layouts
 * the header describes. Pack chooses the layout by whether the scheme's highlighter sits in a
 * slot. Unpack chooses it from the top four bits. The slots must therefore be set the same way
 * when states are packed and when they are unpacked.
 */
#include "TRangePacker.h"

#include <QtGlobal>

TRangePacker::TRangePacker(QVector<THighlighterKind> schemeHighlighters, THighlighterKind defaultHighlighter)
    : m_schemes(std::move(schemeHighlighters)), m_default(defaultHighlighter)
{
    ClearSlots();
}

TRangePacker TRangePacker::ForPhpHtmlPage()
{
    TRangePacker packer({THighlighterKind::XML, THighlighterKind::PHP, THighlighterKind::JavaScript,
                         THighlighterKind::CSS, THighlighterKind::CSS},
                        THighlighterKind::HTML);
    packer.SetSlot(1, THighlighterKind::PHP);
    return packer;
}

void TRangePacker::ClearSlots()
{
    m_slots.fill(THighlighterKind::None);
}

void TRangePacker::SetSlot(int slot, THighlighterKind highlighter)
{
    Q_ASSERT(slot >= 1 && slot <= 15);
    if (slot >= 1 && slot <= 15)
        m_slots[size_t(slot)] = highlighter;
}

int TRangePacker::SlotOf(THighlighterKind highlighter) const
{
    // Empty slots hold None, so None is answered with 0 before the search; otherwise it would
    // match the first empty slot.
    if (highlighter == THighlighterKind::None)
        return 0;
    for (int k = 1; k <= 15; ++k) {
        if (m_slots[size_t(k)] == highlighter)
            return k;
    }
    return 0;
}

THighlighterKind TRangePacker::HighlighterOf(int scheme) const
{
    return scheme >= 0 && scheme < m_schemes.size() ? m_schemes.at(scheme) : m_default;
}

uint32_t TRangePacker::Pack(int scheme, uint32_t innerRange) const
{
    const THighlighterKind inForce = HighlighterOf(scheme);
    if (const int slot = SlotOf(inForce)) {
        const uint32_t b0 = innerRange & 0xFF, b1 = (innerRange >> 8) & 0xFF;
        const uint32_t b2 = (innerRange >> 16) & 0xFF, b3 = (innerRange >> 24) & 0xFF;
        Q_ASSERT(b0 <= 15);
        // Example: with PHP in slot 1, the inner state 0x00030205 packs to 0x15020003. Only the
        // low four bits of byte 0 are kept.
        return (uint32_t(slot) << 28) | ((b0 & 0xF) << 24) | (b1 << 16) | (b3 << 8) | b2;
    }
    Q_ASSERT(scheme + 2 <= 15);
    Q_ASSERT(innerRange < (inForce == THighlighterKind::MultiLanguage ? (1u << 24) : 256u));
    // Scheme -1 packs as 1, so even an empty plain state is never 0. Example: scheme 2 with state
    // 7 gives 0x74.
    const uint32_t schemeBits = uint32_t(scheme + 2) & 0xF;
    return schemeBits | (innerRange << 4);
}

TRangePacker::TUnpacked TRangePacker::Unpack(uint32_t value) const
{
    TUnpacked result;
    if (value == 0)
        return result;
    result.Apply = true;
    const int slot = int(value >> 28);
    if (slot != 0) {
        result.Highlighter = m_slots[size_t(slot)];
        // The wide layout stores no scheme. It is recovered as the first scheme that uses the
        // slot's highlighter, or -1 when none does.
        result.Scheme = int(m_schemes.indexOf(result.Highlighter));
        const uint32_t b0 = (value >> 24) & 0xF, b1 = (value >> 16) & 0xFF;
        const uint32_t b2 = value & 0xFF, b3 = (value >> 8) & 0xFF;
        // Reverses the byte order Pack used: 0x15020003 gives back 0x00030205.
        result.InnerRange = b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
        return result;
    }
    result.Scheme = int(value & 0xF) - 2;
    result.Highlighter = HighlighterOf(result.Scheme);
    result.InnerRange = value >> 4;
    return result;
}
