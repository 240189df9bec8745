#include "tvSecurity.h"

#include "text/TCodePage.h"

#include <QMutex>
#include <QMutexLocker>

#include <nettle/md5.h>
#include <nettle/serpent.h>

#include <cstring>

namespace {

// The built-in application key: 32 arbitrary bytes. Changing it makes every stored user name and
// password unreadable, so it stays as it is; a setting can name another key (see ApplicationKey).
constexpr unsigned char cBuiltInKey[32] = {
    0x5A, 0x0E, 0xC3, 0x91, 0x7D, 0x28, 0xB4, 0x66, 0xF1, 0x03, 0x9A, 0x4C, 0xE7, 0x52, 0x1B, 0xD8,
    0x36, 0xA9, 0x70, 0x2F, 0xCB, 0x84, 0x19, 0xE5, 0x4B, 0xD2, 0x67, 0x0A, 0x9F, 0x31, 0xBE, 0x58,
};

QMutex g_keyLock;
QByteArray g_key;

// Serpent keyed with MD5(application key) running 8-bit cipher feedback from IV = E(0^16).
// The key schedule lives on the stack of one call and is wiped when the call ends.
class Cfb8
{
public:
    explicit Cfb8(const QByteArray &applicationKey)
    {
        md5_ctx md5;
        md5_init(&md5);
        md5_update(&md5, size_t(applicationKey.size()), reinterpret_cast<const uint8_t *>(applicationKey.constData()));
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&md5, sizeof digest, digest);
        serpent_set_key(&m_ctx, sizeof digest, digest);
        explicit_bzero(digest, sizeof digest);
        explicit_bzero(&md5, sizeof md5);
        std::memset(m_register, 0, sizeof m_register);
        serpent_encrypt(&m_ctx, SERPENT_BLOCK_SIZE, m_register, m_register);
    }
    ~Cfb8()
    {
        explicit_bzero(&m_ctx, sizeof m_ctx);
        explicit_bzero(m_register, sizeof m_register);
    }
    Cfb8(const Cfb8 &) = delete;
    Cfb8 &operator=(const Cfb8 &) = delete;

    void run(QByteArray &data, bool encrypt)
    {
        uint8_t keystream[SERPENT_BLOCK_SIZE];
        for (char &ch : data) {
            serpent_encrypt(&m_ctx, SERPENT_BLOCK_SIZE, keystream, m_register);
            const uint8_t in = uint8_t(ch);
            const uint8_t out = in ^ keystream[0];
            std::memmove(m_register, m_register + 1, SERPENT_BLOCK_SIZE - 1);
            m_register[SERPENT_BLOCK_SIZE - 1] = encrypt ? out : in; // the ciphertext byte feeds back
            ch = char(out);
        }
        explicit_bzero(keystream, sizeof keystream);
    }

private:
    serpent_ctx m_ctx;
    uint8_t m_register[SERPENT_BLOCK_SIZE];
};

} // namespace

QByteArray DefaultApplicationKey()
{
    return QByteArray(reinterpret_cast<const char *>(cBuiltInKey), sizeof cBuiltInKey);
}

void SetApplicationKey(const QByteArray &key32)
{
    QMutexLocker lock(&g_keyLock);
    g_key = key32.size() == 32 ? key32 : QByteArray();
}

QByteArray ApplicationKey()
{
    QMutexLocker lock(&g_keyLock);
    return g_key.isEmpty() ? DefaultApplicationKey() : g_key;
}

QString EncryptText(const QString &plainText)
{
    if (plainText.isEmpty())
        return QString();
    QByteArray bytes = TCodePage::Secrets().EncodeLossy(plainText);
    Cfb8 cipher(ApplicationKey());
    cipher.run(bytes, true);
    return QString::fromLatin1(bytes.toBase64());
}

QString DecryptText(const QString &storedText)
{
    if (storedText.isEmpty())
        return QString();
    QByteArray bytes = QByteArray::fromBase64(storedText.toLatin1());
    Cfb8 cipher(ApplicationKey());
    cipher.run(bytes, false);
    return TCodePage::Secrets().ToUnicode(bytes);
}
