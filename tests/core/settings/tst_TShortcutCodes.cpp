/*
 * Checks the two-way conversion between a QKeyCombination and the integer code in which a shortcut
 * is stored. By the rows, Shift adds 8192, Ctrl 16384 and Alt 32768 to a key code below 256.
 * Letters and digits keep their character codes, and the other keys have fixed codes of their own.
 * The keypad modifier adds no bit but picks separate codes for keypad digits and operators. Some
 * keys convert only one way, some combinations have no code (0), and codes that name no key
 * convert back to Qt::Key_unknown.
 */
#include "settings/TShortcutCodes.h"

#include <QTest>


class TestShortcutCodes : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("code");
        // "pad" sets no bit in the code. It changes which key code is chosen, as the numpad rows
        // show.
        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier, pad = Qt::KeypadModifier;
        // 16384 + 0x53 = 16467, the value the keymap test stores for its save action.
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << 16384 + 0x53;
        QTest::newRow("A") << int(Qt::Key_A) << 0 << 0x41;
        // The modifier values add up: 8192 + 16384 + 32768 = 57344, and 57344 + 0x5A = 57434.
        QTest::newRow("Z with everything") << int(Qt::Key_Z) << (shift | ctrl | alt) << 8192 + 16384 + 32768 + 0x5A;
        QTest::newRow("0") << int(Qt::Key_0) << ctrl << 16384 + 0x30;
        QTest::newRow("9") << int(Qt::Key_9) << alt << 32768 + 0x39;
        // Function keys run from 0x70, so F12 is 0x7B and F24 is 0x87.
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << 0x70;
        QTest::newRow("Shift+F12") << int(Qt::Key_F12) << shift << 8192 + 0x7B;
        QTest::newRow("F24") << int(Qt::Key_F24) << 0 << 0x87;
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << 0x25;
        QTest::newRow("Up") << int(Qt::Key_Up) << ctrl << 16384 + 0x26;
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 0x27;
        QTest::newRow("Down") << int(Qt::Key_Down) << shift << 8192 + 0x28;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << 0x2D;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << ctrl << 16384 + 0x2E;
        QTest::newRow("Home") << int(Qt::Key_Home) << 0 << 0x24;
        QTest::newRow("End") << int(Qt::Key_End) << 0 << 0x23;
        QTest::newRow("PageUp") << int(Qt::Key_PageUp) << 0 << 0x21;
        QTest::newRow("PageDown") << int(Qt::Key_PageDown) << ctrl << 16384 + 0x22;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << ctrl << 16384 + 0x09;
        QTest::newRow("Return") << int(Qt::Key_Return) << alt << 32768 + 0x0D;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << 0x1B;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << alt << 32768 + 0x08;
        QTest::newRow("Space") << int(Qt::Key_Space) << ctrl << 16384 + 0x20;
        // Punctuation keys use the codes 0xBA to 0xC0 and 0xDB to 0xDE, not their character codes.
        QTest::newRow("semicolon") << int(Qt::Key_Semicolon) << ctrl << 16384 + 0xBA;
        QTest::newRow("equal") << int(Qt::Key_Equal) << ctrl << 16384 + 0xBB;
        QTest::newRow("comma") << int(Qt::Key_Comma) << ctrl << 16384 + 0xBC;
        QTest::newRow("minus") << int(Qt::Key_Minus) << ctrl << 16384 + 0xBD;
        QTest::newRow("period") << int(Qt::Key_Period) << ctrl << 16384 + 0xBE;
        QTest::newRow("slash") << int(Qt::Key_Slash) << ctrl << 16384 + 0xBF;
        QTest::newRow("backquote") << int(Qt::Key_QuoteLeft) << ctrl << 16384 + 0xC0;
        QTest::newRow("bracket left") << int(Qt::Key_BracketLeft) << ctrl << 16384 + 0xDB;
        QTest::newRow("backslash") << int(Qt::Key_Backslash) << ctrl << 16384 + 0xDC;
        QTest::newRow("bracket right") << int(Qt::Key_BracketRight) << ctrl << 16384 + 0xDD;
        QTest::newRow("apostrophe") << int(Qt::Key_Apostrophe) << ctrl << 16384 + 0xDE;
        // Keypad digits run from 0x60, so keypad 9 is 0x69, while the plain digit 0 is 0x30.
        QTest::newRow("numpad 0") << int(Qt::Key_0) << pad << 0x60;
        QTest::newRow("numpad 9") << int(Qt::Key_9) << (ctrl | pad) << 16384 + 0x69;
        QTest::newRow("numpad multiply") << int(Qt::Key_Asterisk) << pad << 0x6A;
        QTest::newRow("numpad add") << int(Qt::Key_Plus) << (ctrl | pad) << 16384 + 0x6B;
        // The same Qt key gives 0x6D with the keypad modifier and 0xBD without it, as in the
        // "minus" row.
        QTest::newRow("numpad subtract") << int(Qt::Key_Minus) << (ctrl | pad) << 16384 + 0x6D;
        QTest::newRow("numpad decimal") << int(Qt::Key_Period) << pad << 0x6E;
        QTest::newRow("numpad divide") << int(Qt::Key_Slash) << pad << 0x6F;
        QTest::newRow("pause") << int(Qt::Key_Pause) << 0 << 0x13;
        QTest::newRow("menu key") << int(Qt::Key_Menu) << shift << 8192 + 0x5D;
    }

    void roundTrip()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, code);
        // Both directions must match exactly, so the keypad modifier has to come back from a code
        // such as 0x60.
        const QKeyCombination combination{Qt::KeyboardModifiers(mods), Qt::Key(key)};
        QCOMPARE(KeyCombinationToShortcut(combination), code);
        // QKeyCombination compares both key and modifiers, so a dropped or extra modifier fails
        // here.
        QCOMPARE(ShortcutToKeyCombination(code), combination);
    }

    void oneWayKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("backKey");
        QTest::addColumn<int>("backMods");
        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, pad = Qt::KeypadModifier;
        // Enter and Return share 0x0D, and the code converts back to Return only.
        QTest::newRow("Enter is Return") << int(Qt::Key_Enter) << 0 << 0x0D << int(Qt::Key_Return) << 0;
        // The keypad modifier on Enter is lost: the code is the same as without it.
        QTest::newRow("keypad Enter is Return") << int(Qt::Key_Enter) << pad << 0x0D << int(Qt::Key_Return) << 0;
        // Plus is stored as the key that carries it (0xBB) and comes back as Equal with the same
        // modifiers.
        QTest::newRow("plus is the equal key") << int(Qt::Key_Plus) << (ctrl | shift) << 8192 + 16384 + 0xBB << int(Qt::Key_Equal) << (ctrl | shift);
        // Shift stays in the code, so Colon comes back as Shift+Semicolon.
        QTest::newRow("colon is the semicolon key") << int(Qt::Key_Colon) << shift << 8192 + 0xBA << int(Qt::Key_Semicolon) << shift;
        // Arrow keys have no keypad code of their own, so the keypad modifier is dropped.
        QTest::newRow("keypad arrow keeps its code") << int(Qt::Key_Left) << pad << 0x25 << int(Qt::Key_Left) << 0;
    }

    void oneWayKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, code);
        QFETCH(int, backKey);
        QFETCH(int, backMods);
        QCOMPARE(KeyCombinationToShortcut(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key))), code);
        QCOMPARE(ShortcutToKeyCombination(code), QKeyCombination(Qt::KeyboardModifiers(backMods), Qt::Key(backKey)));
    }

    void noStoredForm_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        // Meta cannot be stored, even when combined with a modifier that can.
        QTest::newRow("Meta") << int(Qt::Key_A) << int(Qt::MetaModifier | Qt::ControlModifier);
        QTest::newRow("unknown key") << int(Qt::Key_unknown) << 0;
        QTest::newRow("modifier alone") << int(Qt::Key_Control) << int(Qt::ControlModifier);
        QTest::newRow("media key") << int(Qt::Key_VolumeUp) << 0;
    }

    void noStoredForm()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        // 0 is the code meaning "no shortcut".
        QCOMPARE(KeyCombinationToShortcut(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key))), 0);
    }

    void codesWithoutKey()
    {
        // A code with no key part, a code with only the Ctrl bit, and an unassigned key code all
        // give Qt::Key_unknown.
        QCOMPARE(ShortcutToKeyCombination(0).key(), Qt::Key_unknown);
        QCOMPARE(ShortcutToKeyCombination(16384).key(), Qt::Key_unknown); // Ctrl alone
        QCOMPARE(ShortcutToKeyCombination(0xFF).key(), Qt::Key_unknown);
    }
};

QTEST_GUILESS_MAIN(TestShortcutCodes)
#include "tst_TShortcutCodes.moc"
