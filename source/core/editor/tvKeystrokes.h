#pragma once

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

enum class TReadStatus { Ok, Missing, Malformed };
struct TReadResult
{
    TReadStatus Status = TReadStatus::Missing;
    QVector<TKeystroke> Keystrokes; // empty unless Ok
    QString Error;
};

// A missing file means the control's default bindings; a file whose count is negative or larger
// than its data is Malformed and yields no bindings (the caller keeps the defaults then).
TReadResult Read(const QString &fileName);
QByteArray Encode(const QVector<TKeystroke> &keystrokes);
std::optional<QVector<TKeystroke>> Decode(const QByteArray &data);
// Created or replaced atomically.
bool Write(const QString &fileName, const QVector<TKeystroke> &keystrokes, QString *error = nullptr);

} // namespace TKeystrokeFile
