#pragma once

#include "base/TResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TFtpReply
{
    int Code = 0;
    QStringList Lines; // every line as received, without the line break
    QString Text() const { return Lines.join(QLatin1Char('\n')); }
};

// Assembles control-connection replies from the bytes as they arrive: "123-" opens a
// multi-line reply that ends with a line starting "123 ". Lines end in CR LF or LF.
class TFtpReplyReader
{
public:
    static constexpr qsizetype cMaxLineLength = 8192;

    // Adds bytes; fails when a line grew too long or a reply did not start with a code (the
    // connection is then unusable).
    TResult<void> Feed(const QByteArray &bytes);
    bool HasReply() const { return !m_replies.isEmpty(); }
    TFtpReply TakeReply() { return m_replies.takeFirst(); }
    void Reset();

private:
    TResult<void> AddLine(const QString &line);

    QByteArray m_buffer;
    TFtpReply m_current;
    bool m_inMultiLine = false;
    QList<TFtpReply> m_replies;
};

// Reply helpers.
std::optional<quint16> ParsePasvPort(const QString &reply);  // 227 "(h1,h2,h3,h4,p1,p2)"
std::optional<quint16> ParseEpsvPort(const QString &reply);  // 229 "(|||port|)"
QString ParsePwdReply(const QString &reply);                 // 257 "\"/dir\" is current"; "" doubles "
