#pragma once

#include "ftp/TFtpTypes.h"

#include <QList>

// One command of a log-in. A password step is sent only when the USER before it was answered
// with 331; a 230 there means the server needs no password and the step is skipped.
struct TFtpLoginStep
{
    QString Command;
    bool IsPassword = false;
    bool operator==(const TFtpLoginStep &other) const = default;
};

// The host (and port, when not 21) named to a proxy, e.g. "ftp.example.com" or "ftp.example.com:2121".
QString FtpProxyTarget(const TFtpConnectionSettings &settings);

// The commands that log in through the settings' proxy mode (or directly).
QList<TFtpLoginStep> FtpLoginSequence(const TFtpConnectionSettings &settings);

// Where the control connection goes: the proxy unless the mode is a direct connection.
QString FtpControlHost(const TFtpConnectionSettings &settings);
quint16 FtpControlPort(const TFtpConnectionSettings &settings);

// Connection settings from an account's values: an unset user name becomes "anonymous" and an
// unset password "guestuser@"; the proxy applies only when the account asks for it.
TFtpConnectionSettings MakeFtpConnectionSettings(const QString &host, int port, const QString &user,
                                                 const QString &password, bool passive, bool useProxy,
                                                 const TFtpProxySettings &proxy);
