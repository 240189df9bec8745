/*
 * Converts key bindings between in-memory records, shortcut values and the 8-byte records of the
 * binding file. Encode and Decode deal with bytes only; Read and Write add the file access and
 * report each failure as a TFailure carrying a message.
 */
#include "editor/tvKeystrokes.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {
constexpr int kShortcutShift = 8192;
constexpr int kShortcutCtrl = 16384;
constexpr int kShortcutAlt = 32768;
constexpr qsizetype kRecordSize = 8;
} // namespace

int TKeystroke::ToShortcut(uint16_t key, uint8_t shift)
{
    // Only the low byte of the key is kept. Example: 'A' (0x41) with Shift and Ctrl gives 65 +
    // 8192 + 16384 = 24641.
    int value = key & 0xFF;
    if (shift & ssShift)
        value += kShortcutShift;
    if (shift & ssCtrl)
        value += kShortcutCtrl;
    if (shift & ssAlt)
        value += kShortcutAlt;
    return value;
}

void TKeystroke::FromShortcut(int shortcut, uint16_t &key, uint8_t &shift)
{
    // Bits other than the low byte and the three modifier values are ignored.
    key = uint16_t(shortcut & 0xFF);
    shift = 0;
    if (shortcut & kShortcutShift)
        shift |= ssShift;
    if (shortcut & kShortcutCtrl)
        shift |= ssCtrl;
    if (shortcut & kShortcutAlt)
        shift |= ssAlt;
}

namespace TKeystrokeFile {

QByteArray Encode(const QVector<TKeystroke> &keystrokes)
{
    QByteArray data(4 + keystrokes.size() * kRecordSize, '\0');
    uchar *p = reinterpret_cast<uchar *>(data.data());
    qToLittleEndian<qint32>(qint32(keystrokes.size()), p);
    p += 4;
    for (const TKeystroke &k : keystrokes) {
        // Field offsets within a record: 0 key, 2 shift, 3 second key, 5 its shift, 6 command.
        qToLittleEndian<quint16>(k.Key, p);
        p[2] = k.Shift;
        qToLittleEndian<quint16>(k.Key2, p + 3);
        p[5] = k.Shift2;
        qToLittleEndian<quint16>(k.Command, p + 6);
        p += kRecordSize;
    }
    return data;
}

std::optional<QVector<TKeystroke>> Decode(const QByteArray &data)
{
    if (data.size() < 4)
        return std::nullopt;
    const uchar *p = reinterpret_cast<const uchar *>(data.constData());
    const qint32 count = qFromLittleEndian<qint32>(p);
    // Dividing the remaining bytes instead of multiplying the count keeps the check from
    // overflowing; 20 bytes allow at most (20 - 4) / 8 = 2 records, and bytes past the last record
    // are ignored.
    if (count < 0 || (data.size() - 4) / kRecordSize < count)
        return std::nullopt;
    QVector<TKeystroke> keystrokes;
    keystrokes.reserve(count);
    p += 4;
    for (qint32 i = 0; i < count; ++i, p += kRecordSize) {
        TKeystroke k;
        k.Key = qFromLittleEndian<quint16>(p);
        k.Shift = p[2];
        k.Key2 = qFromLittleEndian<quint16>(p + 3);
        k.Shift2 = p[5];
        k.Command = qFromLittleEndian<quint16>(p + 6);
        keystrokes.append(k);
    }
    return keystrokes;
}

TResult<std::optional<QVector<TKeystroke>>> Read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return TFailure(file.errorString());
    if (auto keystrokes = Decode(file.readAll()))
        return keystrokes;
    return TFailure(QStringLiteral("The key binding file %1 is damaged").arg(fileName));
}

TResult<void> Write(const QString &fileName, const QVector<TKeystroke> &keystrokes)
{
    const QByteArray data = Encode(keystrokes);
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit, so a failed open or short write leaves the old
    // file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return TFailure(file.errorString());
    return {};
}

} // namespace TKeystrokeFile
