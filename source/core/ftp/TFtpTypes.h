#pragma once

#include <QString>

// The proxy modes in the order of the proxy type setting.
enum class TFtpProxyType {
    ptNone = 0,        // direct connection
    ptUserSite = 1,    // USER user@host
    ptSite = 2,        // SITE host
    ptOpen = 3,        // OPEN host
    ptUserPass = 4,    // USER user@proxy-user@host, PASS password@proxy-password
    ptTransparent = 5, // USER user after the proxy log-in
};

// The proxy as the settings hold it (user and password already deciphered).
struct TFtpProxySettings
{
    TFtpProxyType Type = TFtpProxyType::ptNone;
    QString Host;
    quint16 Port = 21;
    QString User;
    QString Password;
};

// Everything a connection needs; filled from an account (see tvAccountManager) or by hand.
struct TFtpConnectionSettings
{
    QString Host;
    quint16 Port = 21;
    QString User;      // as sent: the anonymous defaults are applied by whoever fills this
    QString Password;
    bool Passive = true;
    TFtpProxySettings Proxy; // ptNone when the account does not use the proxy
};

// Every wait of the client ends; a dead or silent server gives an error instead of a hang.
struct TFtpTimeouts
{
    int ConnectMs = 30000; // control and data connections
    int ReplyMs = 60000;   // from a command to the end of its reply
    int DataMs = 60000;    // longest pause in a running transfer
};

enum class TFtpTransferType { ttAscii, ttBinary };
