/*
 * Converts the protocol and SFTP log-in enums to and from display names, URL schemes, default
 * ports and stored keys. It also prepares fingerprints and unverified peer identities for
 * comparison and display. Readers of schemes and stored keys ignore case. Stored keys also ignore
 * surrounding whitespace, and an unknown key falls back to FTP or password, while an unknown
 * scheme gives no value. NormalizeFingerprint produces the form the sessions compare, and Describe
 * shows it through FingerprintForDisplay.
 */
#include "ftp/TRemoteTypes.h"

#include <QLocale>
#include <QRegularExpression>

QString RemoteProtocolName(TRemoteProtocol protocol)
{
    // rpFtp breaks out to the shared return below, so every value, a cast-in unlisted one too,
    // ends with "FTP".
    switch (protocol) {
    case TRemoteProtocol::rpFtps:
        return QStringLiteral("FTP with TLS");
    case TRemoteProtocol::rpSftp:
        return QStringLiteral("SFTP");
    case TRemoteProtocol::rpFtp:
        break;
    }
    return QStringLiteral("FTP");
}

int DefaultRemotePort(TRemoteProtocol protocol)
{
    return protocol == TRemoteProtocol::rpSftp ? 22 : 21;
}

QString RemoteProtocolScheme(TRemoteProtocol protocol)
{
    switch (protocol) {
    case TRemoteProtocol::rpFtps:
        return QStringLiteral("ftps");
    case TRemoteProtocol::rpSftp:
        return QStringLiteral("sftp");
    case TRemoteProtocol::rpFtp:
        break;
    }
    return QStringLiteral("ftp");
}

std::optional<TRemoteProtocol> RemoteProtocolFromScheme(const QString &scheme)
{
    // Case is ignored, so "SFTP" and "sftp" both give rpSftp; unlike the stored key, the text is
    // not trimmed, so " ftp" gives no value.
    const QString s = scheme.toLower();
    if (s == QLatin1String("ftp"))
        return TRemoteProtocol::rpFtp;
    if (s == QLatin1String("ftps"))
        return TRemoteProtocol::rpFtps;
    if (s == QLatin1String("sftp"))
        return TRemoteProtocol::rpSftp;
    return std::nullopt;
}

QString RemoteProtocolKey(TRemoteProtocol protocol)
{
    switch (protocol) {
    case TRemoteProtocol::rpFtps:
        return QStringLiteral("FTPS");
    case TRemoteProtocol::rpSftp:
        return QStringLiteral("SFTP");
    case TRemoteProtocol::rpFtp:
        break;
    }
    return QStringLiteral("FTP");
}

TRemoteProtocol RemoteProtocolFromKey(const QString &key)
{
    // Trimmed and upper-cased, so " sftp " reads as SFTP; an empty or unknown key falls through to
    // rpFtp.
    const QString k = key.trimmed().toUpper();
    if (k == QLatin1String("FTPS"))
        return TRemoteProtocol::rpFtps;
    if (k == QLatin1String("SFTP"))
        return TRemoteProtocol::rpSftp;
    return TRemoteProtocol::rpFtp;
}

QString SftpAuthKey(TSftpAuth auth)
{
    switch (auth) {
    case TSftpAuth::saKeyFile:
        return QStringLiteral("key");
    case TSftpAuth::saAgent:
        return QStringLiteral("agent");
    case TSftpAuth::saPassword:
        break;
    }
    return QStringLiteral("password");
}

TSftpAuth SftpAuthFromKey(const QString &key)
{
    // Same rules as the protocol key, lower-cased: " Agent " gives saAgent, anything unknown the
    // password.
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("key"))
        return TSftpAuth::saKeyFile;
    if (k == QLatin1String("agent"))
        return TSftpAuth::saAgent;
    return TSftpAuth::saPassword;
}

QString NormalizeFingerprint(const QString &fingerprint)
{
    const QString trimmed = fingerprint.trimmed();
    // The prefix is matched in any case and rewritten as "SHA256:", while the base64 body keeps
    // its case and loses its '=' padding: "sha256:abc=" becomes "SHA256:abc".
    if (trimmed.startsWith(QLatin1String("SHA256:"), Qt::CaseInsensitive)) {
        QString body = trimmed.mid(7);
        while (body.endsWith(QLatin1Char('=')))
            body.chop(1);
        return QStringLiteral("SHA256:") + body;
    }
    // Anything else is taken as hex: "AB:cd 01" becomes "abcd01".
    QString hex = trimmed.toLower();
    hex.remove(QRegularExpression(QStringLiteral("[:\\s]")));
    return hex;
}

QString FingerprintForDisplay(const QString &normalizedHex)
{
    if (normalizedHex.startsWith(QLatin1String("SHA256:")))
        return normalizedHex;
    QStringList pairs;
    // Two characters per group: "abcd01" gives "AB:CD:01"; an odd length leaves one character in
    // the last group.
    for (qsizetype i = 0; i < normalizedHex.size(); i += 2)
        pairs << normalizedHex.mid(i, 2).toUpper();
    return pairs.join(QLatin1Char(':'));
}

QString TPeerIdentity::Describe() const
{
    QStringList lines;
    // Host and port as "host:port", shown in the headline of either kind.
    const QString where = QStringLiteral("%1:%2").arg(Host).arg(Port);
    if (Kind == TKind::Certificate) {
        lines << QStringLiteral("The certificate of %1 could not be verified.").arg(where);
        // One line per reason, between the headline and the details.
        lines << Problems;
        lines << QStringLiteral("Subject: %1").arg(Subject);
        lines << QStringLiteral("Issuer: %1").arg(Issuer);
        // The C locale and UTC keep the dates in the same form whatever the user's locale and time
        // zone.
        const QLocale c = QLocale::c();
        lines << QStringLiteral("Valid from %1 to %2")
                     .arg(c.toString(NotBefore.toUTC(), QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")),
                          c.toString(NotAfter.toUTC(), QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")));
        lines << QStringLiteral("SHA-256 fingerprint: %1").arg(FingerprintForDisplay(Fingerprint));
    } else if (Kind == TKind::HostKey) {
        lines << QStringLiteral("The host key of %1 could not be verified.").arg(where);
        lines << Problems;
        // A host key shows its type and the OpenSSH fingerprint as stored, without regrouping.
        lines << QStringLiteral("%1 key fingerprint: %2").arg(KeyType, Fingerprint);
    }
    // An identity of kind None gives an empty string.
    return lines.join(QLatin1Char('\n'));
}
