#include "HashUnit.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// Slicing-by-8 tables: the compare window hashes every line of both files before a run,
// so the byte-at-a-time loop would dominate on large files.
struct CrcTables
{
    std::array<std::array<uint32_t, 256>, 8> t{};
    CrcTables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};

const CrcTables &tables()
{
    static const CrcTables instance;
    return instance;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

uint32_t Crc32(const void *data, size_t length)
{
    const auto &t = tables().t;
    const auto *p = static_cast<const unsigned char *>(data);
    uint32_t crc = 0xFFFFFFFFu;
    while (length >= 8) {
        uint32_t lo;
        uint32_t hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= crc; // little-endian load; the build targets little-endian machines only
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24]
            ^ t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        length -= 8;
    }
    while (length--)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

uint32_t HashLine(QByteArrayView utf8Line, bool IgnoreCase, bool IgnoreBlanks)
{
    if (!IgnoreCase && !IgnoreBlanks)
        return Crc32(utf8Line.data(), size_t(utf8Line.size()));

    bool ascii = true;
    for (const char c : utf8Line) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Non-ASCII letters need the full lower-case mapping. Bytes that are not UTF-8 (a file in a
    // legacy code page) are kept as they are: decoding would turn different ones into the same
    // replacement character and so make different lines equal.
    if (!ascii && IgnoreCase && utf8Line.isValidUtf8())
        return HashLine(QString::fromUtf8(utf8Line), IgnoreCase, IgnoreBlanks);

    thread_local std::string work;
    work.clear();
    for (const char c : utf8Line) {
        if (IgnoreBlanks && isBlank(c))
            continue;
        work.push_back(IgnoreCase && c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
    return Crc32(work.data(), work.size());
}

uint32_t HashLine(const QString &line, bool IgnoreCase, bool IgnoreBlanks)
{
    QString text = line;
    if (IgnoreBlanks) {
        text.remove(QLatin1Char(' '));
        text.remove(QLatin1Char('\t'));
    }
    if (IgnoreCase)
        text = text.toLower();
    const QByteArray bytes = text.toUtf8();
    return Crc32(bytes.constData(), size_t(bytes.size()));
}
