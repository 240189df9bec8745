#include "text/TQueryString.h"

#include "text/TCodePage.h"

QString TQueryString::UrlEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // The bytes of the system code page (UTF-8), as browsers send the fields of a UTF-8 page.
    for (const char ch : TCodePage::System().EncodeLossy(text)) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == ' ')
            out += QLatin1Char('+');
        else if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            out += QLatin1Char(char(b));
        else
        {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        }
    }
    return out;
}

QString TQueryString::Build(const QStringList &parameters, int requestMethod)
{
    QString result;
    for (const QString &line : parameters) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        // The value stored for the name: that of its first line, as a name occurs once.
        QString value;
        for (const QString &other : parameters)
            if (other.section(QLatin1Char('='), 0, 0) == name) {
                value = other.contains(QLatin1Char('=')) ? other.section(QLatin1Char('='), 1) : QString();
                break;
            }
        result += QStringLiteral("&%1=%2").arg(UrlEncode(name), UrlEncode(value));
    }
    if (result.isEmpty())
        return result;
    if (requestMethod == 0)
        result[0] = QLatin1Char('?');
    else
        result.remove(0, 1);
    return result;
}

QByteArray TQueryString::PostData(const QStringList &parameters)
{
    // Only the text: a trailing zero byte would become part of the last value the script reads.
    return Build(parameters, 1).toLatin1();
}
