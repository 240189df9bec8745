/*
 * Converts between Qt key combinations and a stored integer shortcut. Its low byte is read as a
 * key code, and the cShortcut flags add Shift, Ctrl and Alt. Letters, digits and function keys are
 * mapped by arithmetic. Every other key goes through cKeys, which both directions scan from the
 * top. A combination with Meta, or a key with no code, becomes 0. Because several Qt keys share
 * one code, a round trip can return a different key: Key_Colon comes back as Key_Semicolon.
 */
#include "TShortcutCodes.h"


namespace {

// One row: a stored code, the Qt key it stands for, and whether that key is the keypad's.
struct KeyPair
{
    int vk;
    Qt::Key key;
    bool keypad;
};

// Keys whose codes differ between the two sides; letters, digits and function keys are ranges.
// Where one stored code has several Qt keys, the first entry is the one a stored code gives back.
constexpr KeyPair cKeys[] = {
    {0x08, Qt::Key_Backspace, false},   {0x09, Qt::Key_Tab, false},       {0x09, Qt::Key_Backtab, false},
    {0x0D, Qt::Key_Return, false},      {0x0D, Qt::Key_Enter, false},     {0x0D, Qt::Key_Enter, true},
    {0x13, Qt::Key_Pause, false},       {0x14, Qt::Key_CapsLock, false},  {0x1B, Qt::Key_Escape, false},
    {0x20, Qt::Key_Space, false},       {0x21, Qt::Key_PageUp, false},    {0x22, Qt::Key_PageDown, false},
    {0x23, Qt::Key_End, false},         {0x24, Qt::Key_Home, false},      {0x25, Qt::Key_Left, false},
    {0x26, Qt::Key_Up, false},          {0x27, Qt::Key_Right, false},     {0x28, Qt::Key_Down, false},
    {0x2C, Qt::Key_Print, false},       {0x2D, Qt::Key_Insert, false},    {0x2E, Qt::Key_Delete, false},
    {0x2F, Qt::Key_Help, false},        {0x5D, Qt::Key_Menu, false},
    {0x6A, Qt::Key_Asterisk, true},     {0x6B, Qt::Key_Plus, true},       {0x6C, Qt::Key_Comma, true},
    {0x6D, Qt::Key_Minus, true},        {0x6E, Qt::Key_Period, true},     {0x6F, Qt::Key_Slash, true},
    {0x90, Qt::Key_NumLock, false},     {0x91, Qt::Key_ScrollLock, false},
    {0xBA, Qt::Key_Semicolon, false},   {0xBA, Qt::Key_Colon, false},
    {0xBB, Qt::Key_Equal, false},       {0xBB, Qt::Key_Plus, false},
    {0xBC, Qt::Key_Comma, false},       {0xBC, Qt::Key_Less, false},
    {0xBD, Qt::Key_Minus, false},       {0xBD, Qt::Key_Underscore, false},
    {0xBE, Qt::Key_Period, false},      {0xBE, Qt::Key_Greater, false},
    {0xBF, Qt::Key_Slash, false},       {0xBF, Qt::Key_Question, false},
    {0xC0, Qt::Key_QuoteLeft, false},   {0xC0, Qt::Key_AsciiTilde, false},
    {0xDB, Qt::Key_BracketLeft, false}, {0xDB, Qt::Key_BraceLeft, false},
    {0xDC, Qt::Key_Backslash, false},   {0xDC, Qt::Key_Bar, false},
    {0xDD, Qt::Key_BracketRight, false}, {0xDD, Qt::Key_BraceRight, false},
    {0xDE, Qt::Key_Apostrophe, false},  {0xDE, Qt::Key_QuoteDbl, false},
};

// Keypad letters give 0. Keypad digits give 0x60 plus the digit, so keypad 5 gives 0x65. Other
// digits and letters keep their Qt value, so Key_A gives 0x41. F1 to F24 give 0x70 to 0x87 on or
// off the keypad.
int keyToVk(Qt::Key key, bool keypad)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return keypad ? 0 : int(key); // same codes on both sides
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 0x60 + (key - Qt::Key_0) : int(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    // The first row matching both key and keypad wins, so keypad Plus gives 0x6B rather than 0xBB.
    for (const KeyPair &p : cKeys) {
        if (p.key == key && p.keypad == keypad)
            return p.vk;
    }
    // Keys on the keypad that are not special there (arrows with NumLock off, ...) keep their code.
    if (keypad) {
        // For example, a keypad Key_Left has no keypad row and falls back to 0x25.
        for (const KeyPair &p : cKeys) {
            if (p.key == key && !p.keypad)
                return p.vk;
        }
    }
    // 0 means the key has no stored code.
    return 0;
}

} // namespace

int KeyCombinationToShortcut(QKeyCombination combination)
{
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    // Meta has no flag in the stored form, so such a combination is dropped.
    if (mods & Qt::MetaModifier)
        return 0;
    // The keypad modifier only chooses the code; the code itself then carries it.
    const int vk = keyToVk(combination.key(), mods & Qt::KeypadModifier);
    if (vk == 0)
        return 0;
    int code = vk;
    // Adding gives the same result as OR-ing only while the flags are distinct bits outside the
    // low byte, which the 0xFF mask below also relies on. Ctrl+S gives 0x53 plus cShortcutCtrl.
    if (mods & Qt::ShiftModifier)
        code += cShortcutShift;
    if (mods & Qt::ControlModifier)
        code += cShortcutCtrl;
    if (mods & Qt::AltModifier)
        code += cShortcutAlt;
    return code;
}

QKeyCombination ShortcutToKeyCombination(int shortcut)
{
    const int vk = shortcut & 0xFF;
    Qt::KeyboardModifiers mods;
    if (shortcut & cShortcutShift)
        mods |= Qt::ShiftModifier;
    if (shortcut & cShortcutCtrl)
        mods |= Qt::ControlModifier;
    if (shortcut & cShortcutAlt)
        mods |= Qt::AltModifier;

    Qt::Key key = Qt::Key_unknown;
    // These ranges equal Qt's own values, matching keyToVk.
    if ((vk >= 0x41 && vk <= 0x5A) || (vk >= 0x30 && vk <= 0x39)) {
        key = Qt::Key(vk);
    } else if (vk >= 0x60 && vk <= 0x69) {
        // 0x65 gives Key_5 with the keypad modifier.
        key = Qt::Key(Qt::Key_0 + (vk - 0x60));
        mods |= Qt::KeypadModifier;
    } else if (vk >= 0x70 && vk <= 0x87) {
        key = Qt::Key(Qt::Key_F1 + (vk - 0x70));
    } else {
        // The first row with this code wins, so 0x0D gives Key_Return, 0x09 gives Key_Tab and 0xBB
        // gives Key_Equal.
        for (const KeyPair &p : cKeys) {
            if (p.vk == vk) {
                key = p.key;
                if (p.keypad)
                    mods |= Qt::KeypadModifier;
                break;
            }
        }
    }
    // An unknown key drops its modifiers, so any code without a key yields bare Key_unknown.
    if (key == Qt::Key_unknown || vk == 0)
        return QKeyCombination(Qt::Key_unknown);
    return QKeyCombination(mods, key);
}
