#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

// 32-bit line hash for the difference engine. Two lines count as equal exactly when their
// hashes are equal, so both options are applied before hashing:
//   IgnoreBlanks - every tab and space is removed wherever it stands ("a b" hashes like "ab");
//   IgnoreCase   - the text is lower-cased first.
// The hash is the CRC-32 of IEEE 802.3 / zlib of the UTF-8 bytes; the empty line hashes to 0.
uint32_t HashLine(const QString &line, bool IgnoreCase, bool IgnoreBlanks);

// Same hash for a line given as UTF-8 bytes (no terminator); equal to the QString form for the
// same text. Lines that are pure ASCII never leave the byte level; bytes that are not valid
// UTF-8 are hashed as they are (only their ASCII capitals folded).
uint32_t HashLine(QByteArrayView utf8Line, bool IgnoreCase, bool IgnoreBlanks);

// Plain CRC-32 (reflected polynomial 0xEDB88320, preset and final complement).
uint32_t Crc32(const void *data, size_t length);
