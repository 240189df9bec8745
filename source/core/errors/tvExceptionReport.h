#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

// The texts of the error report: the summary the user reads first, the technical details below it,
// the log entry a save appends and the mail a send prepares. Everything the report shows passes
// through MaskSecrets, because error texts quote URLs and FTP traffic that may carry log-in data.
class TExceptionReport
{
public:
    TExceptionReport() = delete;

    static constexpr int cSeparatorWidth = 78;

    // A list of stack lines with the moment it was taken.
    struct TStack
    {
        QDateTime Taken;
        QStringList Lines;
    };

    // What the details say, in the order they say it. Empty parts are left out.
    struct TDetails
    {
        QDateTime Generated;
        QString ApplicationTitle;
        QString ApplicationFile;
        QString ClassName;
        QString Message;          // used when HasMessage
        bool HasMessage = true;   // false for an error that is not of the error base class
        QString ThreadDescription; // set for errors of worker threads
        quintptr Address = 0;     // 0: not known, the line is left out
        qint64 MainThreadId = 0;
        qint64 ExceptionThreadId = 0;
        TStack ExceptionStack;    // where the error was raised, when that was recorded
        TStack MainStack;         // the user-interface thread when the report was made
        QStringList SystemLines;  // system, processor, memory and display
        QStringList ModuleLines;  // already formatted; empty when the list could not be read
        QStringList FocusChain;   // "Class \"name\"" from the focused control up to its window
        QStringList KnownSecrets; // stored log-in data to hide wherever it shows up
    };

    static QString Separator();
    // "." added unless the text ends with one; every line break becomes CR LF.
    static QString NormalizeMessage(const QString &message);
    static QString ToCrLf(const QString &text);
    // The fixed introduction followed by the message (or the class name for foreign errors).
    static QString Summary(const QString &message, const QString &className, bool hasMessage,
                           const QStringList &knownSecrets = {});
    // The part known before the dialog shows (up to the first thread lines).
    static QString DetailsHead(const TDetails &details);
    // The part completed once the dialog is visible.
    static QString DetailsTail(const TDetails &details);
    // Summary, CR LF, details: what Ctrl+C copies and a mail carries.
    static QString FullReport(const QString &summary, const QString &details);

    // Log-in data (user and password in URLs, FTP USER/PASS lines), the cipher key and any of
    // `knownSecrets` (three characters or more) are replaced by "***".
    static QString MaskSecrets(const QString &text, const QStringList &knownSecrets = {});

    // "<program file name>-exception-yyyy-MM-dd.log".
    static QString ProposedLogName(const QString &applicationFile, const QDate &date);
    // A time-stamp line 78 characters wide, then the report; what one save appends to the log.
    static QByteArray LogEntry(const QString &report, const QDateTime &when);
    // The compose link for the user's mail program: subject "bug report", the report as body.
    static QUrl MailUrl(const QString &address, const QString &report);
};
