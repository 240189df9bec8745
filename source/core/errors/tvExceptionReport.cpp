/*
 * Builds the texts of the error report shown after an exception: a summary for the user, a details
 * block in a head and a tail, a log-file entry and a mailto link carrying the whole report. All
 * parts use CRLF line ends. The summary and both details parts pass through MaskSecrets, which
 * hides log-in data in URLs, FTP log-in commands, the caller's known secrets and the application
 * key before the text is shown or saved.
 */
#include "errors/tvExceptionReport.h"

#include "security/tvSecurity.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString cCrLf = QStringLiteral("\r\n");
const QString cMask = QStringLiteral("***");

// Upper-case hex padded to at least eight digits; 0x1f gives "0000001F".
QString hex(quintptr value) { return QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0')); }

QString stamp(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

void appendStack(QStringList &lines, const QString &title, const TExceptionReport::TStack &stack)
{
    // An empty stack adds nothing, not even its title.
    if (stack.Lines.isEmpty())
        return;
    lines << title << QStringLiteral("Stack list, generated %1").arg(stamp(stack.Taken)) << stack.Lines
          << TExceptionReport::Separator();
}

} // namespace

QString TExceptionReport::Separator() { return QString(cSeparatorWidth, QLatin1Char('-')); }

QString TExceptionReport::ToCrLf(const QString &text)
{
    QString result = text;
    // CRLF is folded to LF before lone CRs are converted, so "a\r\nb" does not gain an extra line;
    // then every LF becomes CRLF.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    result.replace(QLatin1Char('\n'), cCrLf);
    return result;
}

QString TExceptionReport::NormalizeMessage(const QString &message)
{
    QString result = ToCrLf(message);
    // "Disk full" becomes "Disk full.", while a message already ending in "." is left unchanged.
    if (!result.endsWith(QLatin1Char('.')))
        result += QLatin1Char('.');
    return result;
}

QString TExceptionReport::Summary(const QString &message, const QString &className, bool hasMessage,
                                  const QStringList &knownSecrets)
{
    return QStringLiteral("There was an error during the execution of this program.\r\n"
                          "The application might become unstable and even useless.\r\n"
                          "It's recommended that you save your work and close this application.\r\n\r\n")
        + MaskSecrets(hasMessage ? NormalizeMessage(message) : className, knownSecrets);
}

QString TExceptionReport::DetailsHead(const TDetails &d)
{
    QStringList lines;
    lines << Separator()
          << QStringLiteral("Exception log with detailed tech info. Generated on %1.\r\n"
                            "You may send it to the application vendor, helping him to understand what had happened.\r\n"
                            " Application title: %2\r\n"
                            " Application file: %3")
                 .arg(stamp(d.Generated), d.ApplicationTitle, d.ApplicationFile)
          << Separator() << QStringLiteral("Exception class: %1").arg(d.ClassName);
    if (d.HasMessage)
        lines << QStringLiteral("Exception message: %1").arg(NormalizeMessage(d.Message));
    // A thread description takes the place of the exception address; the address is shown only
    // when it is nonzero and no thread is described.
    if (!d.ThreadDescription.isEmpty())
        lines << QStringLiteral("Thread: %1").arg(d.ThreadDescription);
    else if (d.Address)
        lines << QStringLiteral("Exception address: %1").arg(hex(d.Address));
    lines << Separator();
    return MaskSecrets(lines.join(cCrLf), d.KnownSecrets);
}

QString TExceptionReport::DetailsTail(const TDetails &d)
{
    QStringList lines;
    lines << QStringLiteral("Main thread ID = %1").arg(d.MainThreadId)
          << QStringLiteral("Exception thread ID = %1").arg(d.ExceptionThreadId) << Separator();
    appendStack(lines, QStringLiteral("Exception stack"), d.ExceptionStack);
    appendStack(lines, QStringLiteral("Call stack for main thread"), d.MainStack);
    // The system, module and focus sections appear only when they have lines, each closed by a
    // separator.
    if (!d.SystemLines.isEmpty())
        lines << d.SystemLines << Separator();
    if (!d.ModuleLines.isEmpty())
        lines << QStringLiteral("List of loaded modules:") << d.ModuleLines << Separator();
    if (!d.FocusChain.isEmpty())
        lines << QStringLiteral("Active Controls hierarchy:") << d.FocusChain << Separator();
    return MaskSecrets(lines.join(cCrLf), d.KnownSecrets);
}

QString TExceptionReport::FullReport(const QString &summary, const QString &details)
{
    // Adds no masking of its own; the summary and details are masked where they are built.
    return summary + cCrLf + details;
}

QString TExceptionReport::MaskSecrets(const QString &text, const QStringList &knownSecrets)
{
    QString result = text;
    // Everything between "scheme://" and the last "@" before the next blank is log-in data. A
    // password holding "/" or "@" would end a narrower match early and leave part of it visible,
    // so this errs on the side of hiding a little of the host part too.
    static const QRegularExpression userInfo(QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.\\-]*://)[^\\s]*@"));
    result.replace(userInfo, QStringLiteral("\\1") + cMask + QLatin1Char('@'));
    // FTP traffic quoted in an error: the log-in commands carry the user name and the password.
    static const QRegularExpression ftpLogin(QStringLiteral("\\b(USER|PASS)[ \\t]+[^\\r\\n]+"));
    // The command word stays and the rest of its line is masked: "PASS secret" becomes "PASS ***".
    result.replace(ftpLogin, QStringLiteral("\\1 ") + cMask);

    QStringList secrets = knownSecrets;
    const QByteArray key = ApplicationKey();
    if (!key.isEmpty()) {
        // The application key is masked both in its hex form and as raw text.
        secrets << QString::fromLatin1(key.toHex()) << QString::fromLatin1(key);
    }
    for (const QString &secret : std::as_const(secrets))
        if (secret.size() >= 3)
            result.replace(secret, cMask, Qt::CaseInsensitive);
    return result;
}

QString TExceptionReport::ProposedLogName(const QString &applicationFile, const QDate &date)
{
    return QFileInfo(applicationFile).fileName() + QStringLiteral("-exception-")
        + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

QByteArray TExceptionReport::LogEntry(const QString &report, const QDateTime &when)
{
    // leftJustified pads the line with "=" up to cSeparatorWidth and never truncates a longer one.
    const QString line = QStringLiteral("==== %1 ").arg(stamp(when)).leftJustified(cSeparatorWidth, QLatin1Char('='));
    return (line + cCrLf + report + cCrLf).toUtf8();
}

QUrl TExceptionReport::MailUrl(const QString &address, const QString &report)
{
    // Every reserved character of the body is escaped ("&", "=", "+", "#" would cut or change it).
    const QByteArray link = "mailto:" + QUrl::toPercentEncoding(address, "@") + "?subject="
        + QUrl::toPercentEncoding(QStringLiteral("bug report")) + "&body=" + QUrl::toPercentEncoding(report);
    // In StrictMode, fromEncoded returns an invalid QUrl for a malformed link instead of repairing
    // it.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}
