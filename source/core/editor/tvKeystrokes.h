#pragma once

#include "base/TResult.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

// One editor key binding as "keystrokes.dat" stores it: a key (virtual-key code) with its shift
// state, an optional second key of a two-key chord, and the editor command it runs (the editor
// control's command number).
struct TKeystroke
{
    enum TShiftBit : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

    uint16_t Key = 0;
    uint8_t Shift = 0;
    uint16_t Key2 = 0; // 0: no second key
    uint8_t Shift2 = 0;
    uint16_t Command = 0;

    bool operator==(const TKeystroke &) const = default;

    // The key as a shortcut value of "keymapping.dat": virtual-key code in the low byte, Shift
    // 8192, Ctrl 16384, Alt 32768. FromShortcut is the inverse.
    static int ToShortcut(uint16_t key, uint8_t shift);
    static void FromShortcut(int shortcut, uint16_t &key, uint8_t &shift);
};

// "keystrokes.dat", little-endian: a 32-bit signed count, then 8 bytes per binding: key (16 bits),
// shift state (8), second key (16), its shift state (8), command (16).
namespace TKeystrokeFile {

// A missing file is no failure: the value is empty then and means the control's default bindings.
// A file that cannot be read, or whose count is negative or larger than its data, fails and yields
// no bindings (the caller keeps the defaults then).
TResult<std::optional<QVector<TKeystroke>>> Read(const QString &fileName);
QByteArray Encode(const QVector<TKeystroke> &keystrokes);
std::optional<QVector<TKeystroke>> Decode(const QByteArray &data);
// Created or replaced atomically.
TResult<void> Write(const QString &fileName, const QVector<TKeystroke> &keystrokes);

} // namespace TKeystrokeFile
