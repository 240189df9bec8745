#pragma once

#include <QtCore/qnamespace.h>

// Shortcuts as "keymapping.dat" stores them: the virtual-key code in the low byte, plus 8192 for
// Shift, 16384 for Ctrl and 32768 for Alt; 0 is no shortcut. Keypad keys are told apart by
// Qt::KeypadModifier on the Qt side and by their own key codes on the stored side.
inline constexpr int cShortcutShift = 8192;
inline constexpr int cShortcutCtrl = 16384;
inline constexpr int cShortcutAlt = 32768;

// 0 when the key has no stored form (or the combination uses the Meta key, which has none).
int KeyCombinationToShortcut(QKeyCombination combination);
// An empty combination (Qt::Key_unknown) for 0 or a code without a Qt key.
QKeyCombination ShortcutToKeyCombination(int shortcut);
