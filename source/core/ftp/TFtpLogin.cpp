/*
 * Builds the control-connection target and the ordered log-in commands for each proxy mode. Each
 * sequence ends with a USER/PASS pair that carries the account's user name. Except in ptNone and
 * ptUserPass, a proxy USER/PASS pair comes first when a proxy user is set, and ptSite and ptOpen
 * then name the target with SITE or OPEN. FtpControlHost and FtpControlPort send the connection to
 * the proxy in every mode but ptNone.
 */
#include "ftp/TFtpLogin.h"

#include "ftp/tvFtpPaths.h"

namespace {

void AddUserPass(QList<TFtpLoginStep> &steps, const QString &user, const QString &password)
{
    steps.append({QStringLiteral("USER ") + user, false});
    steps.append({QStringLiteral("PASS ") + password, true});
}

} // namespace

QString FtpProxyTarget(const TFtpConnectionSettings &settings)
{
    // A proxy that is only told the host name connects to port 21; any other port must travel
    // with the name or the log-in would reach the wrong service.
    if (settings.Port == 21)
        return settings.Host;
    return QStringLiteral("%1:%2").arg(settings.Host).arg(settings.Port);
}

QList<TFtpLoginStep> FtpLoginSequence(const TFtpConnectionSettings &s)
{
    QList<TFtpLoginStep> steps;
    const TFtpProxySettings &p = s.Proxy;
    const bool proxyLogin = !p.User.isEmpty();
    switch (p.Type) {
    case TFtpProxyType::ptNone:
        AddUserPass(steps, s.User, s.Password);
        break;
    case TFtpProxyType::ptUserSite:
        if (proxyLogin)
            AddUserPass(steps, p.User, p.Password);
        AddUserPass(steps, s.User + QLatin1Char('@') + FtpProxyTarget(s), s.Password);
        break;
    case TFtpProxyType::ptSite:
        if (proxyLogin)
            AddUserPass(steps, p.User, p.Password);
        steps.append({QStringLiteral("SITE ") + FtpProxyTarget(s), false});
        AddUserPass(steps, s.User, s.Password);
        break;
    case TFtpProxyType::ptOpen:
        if (proxyLogin)
            AddUserPass(steps, p.User, p.Password);
        steps.append({QStringLiteral("OPEN ") + FtpProxyTarget(s), false});
        AddUserPass(steps, s.User, s.Password);
        break;
    case TFtpProxyType::ptUserPass:
        // A single pair carries all three names: user "bob", proxy user "px" and a host on port 21
        // give "USER bob@px@host". PASS is "secret@pxpass", or just "secret" when the proxy
        // password is empty.
        AddUserPass(steps, QStringLiteral("%1@%2@%3").arg(s.User, p.User, FtpProxyTarget(s)),
                    p.Password.isEmpty() ? s.Password : s.Password + QLatin1Char('@') + p.Password);
        break;
    case TFtpProxyType::ptTransparent:
        if (proxyLogin)
            AddUserPass(steps, p.User, p.Password);
        AddUserPass(steps, s.User, s.Password);
        break;
    }
    return steps;
}

QString FtpControlHost(const TFtpConnectionSettings &settings)
{
    return settings.Proxy.Type == TFtpProxyType::ptNone ? settings.Host : settings.Proxy.Host;
}

quint16 FtpControlPort(const TFtpConnectionSettings &settings)
{
    return settings.Proxy.Type == TFtpProxyType::ptNone ? settings.Port : settings.Proxy.Port;
}

TFtpConnectionSettings MakeFtpConnectionSettings(const QString &host, int port, const QString &user,
                                                 const QString &password, bool passive, bool useProxy,
                                                 const TFtpProxySettings &proxy)
{
    TFtpConnectionSettings s;
    s.Host = host;
    // Ports outside 1 to 65535, including 0 and negative values, fall back to 21, so the quint16
    // cast never wraps.
    s.Port = quint16(port > 0 && port < 65536 ? port : 21);
    s.User = user.isEmpty() ? QString::fromLatin1(cAnonymousUser) : user;
    s.Password = password.isEmpty() ? QString::fromLatin1(cAnonymousPassword) : password;
    s.Passive = passive;
    if (useProxy)
        s.Proxy = proxy;
    return s;
}
