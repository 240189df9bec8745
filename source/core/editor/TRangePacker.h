#pragma once

#include "tvEditorTypes.h"

#include <QVector>

#include <array>
#include <cstdint>

// One 32-bit scan state per line for the multi-language highlighter: its current scheme and the
// state of the highlighter in force inside it.
//
// Plain layout: bits 0-3 = scheme + 2 (1 = no scheme), bits 4-31 = the inner state, which must stay
// below 256 (below 2^24 for a nested multi-language highlighter).
// Wide layout, for highlighters whose state uses the upper bytes (PHP): bits 28-31 = the slot
// (1..15) the highlighter sits in, bits 24-27 = byte 0 of its state (at most 15), bits 16-23 =
// byte 1, bits 0-7 = byte 2, bits 8-15 = byte 3. A value of 0 never restores anything, so
// slot 0 is unused and plain values always have bits 0-3 >= 1.
class TRangePacker
{
public:
    // schemeHighlighters: the highlighter of each scheme, by scheme index; defaultHighlighter is
    // used outside every scheme (None when there is none).
    TRangePacker(QVector<THighlighterKind> schemeHighlighters, THighlighterKind defaultHighlighter);
    // The multi-language page layout: schemes XML, PHP, JavaScript, CSS, CSS; default HTML; PHP in slot 1.
    static TRangePacker ForPhpHtmlPage();

    void ClearSlots();
    void SetSlot(int slot, THighlighterKind highlighter); // slot 1..15
    int SlotOf(THighlighterKind highlighter) const;        // 0 when in no slot

    // "get": scheme -1 for none.
    uint32_t Pack(int scheme, uint32_t innerRange) const;

    // "set": Apply is false for the value 0 (nothing changes). Otherwise Scheme (-1 for none) becomes
    // current and Highlighter (None when there is no default highlighter) receives InnerRange.
    struct TUnpacked
    {
        bool Apply = false;
        int Scheme = -1;
        THighlighterKind Highlighter = THighlighterKind::None;
        uint32_t InnerRange = 0;
    };
    TUnpacked Unpack(uint32_t value) const;

private:
    THighlighterKind HighlighterOf(int scheme) const;

    QVector<THighlighterKind> m_schemes;
    THighlighterKind m_default;
    std::array<THighlighterKind, 16> m_slots{};
};
