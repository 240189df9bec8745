#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The query parameters of a document as sent to a script: GET appends them to the URL,
// POST sends them as a form-encoded request body.
class TQueryString
{
public:
    TQueryString() = delete;

    // Each byte of the text in the system code page: blank -> "+", letters and digits kept,
    // everything else "%XX" with upper-case digits.
    static QString UrlEncode(const QString &text);
    // parameters are "name=value" lines; requestMethod 0 = GET ("?a=1&b=2"), 1 = POST ("a=1&b=2").
    static QString Build(const QStringList &parameters, int requestMethod);
    // The POST body: the bytes of Build(parameters, POST).
    static QByteArray PostData(const QStringList &parameters);
};
