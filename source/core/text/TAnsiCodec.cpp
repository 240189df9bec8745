#include "TAnsiCodec.h"

#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <iconv.h>

namespace {

QMutex g_lock;
QString g_codePage = QStringLiteral("windows-1252");

QString codePage()
{
    QMutexLocker lock(&g_lock);
    return g_codePage;
}

// One conversion descriptor for one call: iconv state is not shareable between threads.
class Converter
{
public:
    Converter(const QByteArray &to, const QByteArray &from) : m_cd(iconv_open(to.constData(), from.constData())) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts everything; an input sequence that cannot be converted is skipped (skipLength tells how
    // many bytes) and replaced by the replacement bytes.
    template <typename SkipLength>
    QByteArray convert(const QByteArray &input, const QByteArray &replacement, SkipLength skipLength)
    {
        QByteArray out;
        if (!valid())
            return out;
        out.reserve(input.size() * 2 + 16);
        char *in = const_cast<char *>(input.constData());
        size_t inLeft = size_t(input.size());
        char buffer[4096];
        while (inLeft > 0) {
            char *o = buffer;
            size_t oLeft = sizeof buffer;
            const size_t r = iconv(m_cd, &in, &inLeft, &o, &oLeft);
            out.append(buffer, qsizetype(sizeof buffer - oLeft));
            if (r == size_t(-1)) {
                if (errno == E2BIG)
                    continue;
                // EILSEQ or EINVAL (a cut sequence at the end): replace and go on.
                const size_t skip = std::min(inLeft, std::max<size_t>(1, skipLength(static_cast<unsigned char>(*in))));
                out.append(replacement);
                in += skip;
                inLeft -= skip;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t m_cd;
};

size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

namespace TAnsiCodec {

QString CodePage() { return codePage(); }

bool SetCodePage(const QString &name)
{
    Converter probe(name.toLatin1(), QByteArrayLiteral("UTF-8"));
    if (name.isEmpty() || !probe.valid())
        return false;
    QMutexLocker lock(&g_lock);
    g_codePage = name;
    return true;
}

QByteArray FromUnicode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    Converter cv(codePage().toLatin1(), QByteArrayLiteral("UTF-8"));
    return cv.convert(text.toUtf8(), QByteArrayLiteral("?"), utf8Length);
}

QString ToUnicode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    Converter cv(QByteArrayLiteral("UTF-8"), codePage().toLatin1());
    // Bytes the code page leaves undefined become U+FFFD.
    return QString::fromUtf8(cv.convert(bytes, QByteArrayLiteral("\xEF\xBF\xBD"), [](unsigned char) { return size_t(1); }));
}

} // namespace TAnsiCodec
