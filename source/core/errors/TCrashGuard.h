#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the program still does when it crashes (a fatal signal, or an error that escapes
// everything and ends in std::terminate): it writes an error report into a crash file, which the
// next start shows. The text that does not depend on the crash is formatted when the guard is
// installed; the signal handler only opens the file and writes it, with the signal's name and the
// call stack, using calls that are safe in a signal handler. The document journals are already
// on disk by then.
class TCrashGuard
{
public:
    TCrashGuard() = delete;

    // Handlers for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL (on a stack of their own, so that a
    // stack overflow is caught too), and the terminate handler. `heading` starts the report
    // ("Ambrix 1.2.0"). Installing again replaces the file and heading.
    static void Install(const QString &crashFile, const QString &heading);
    static void Uninstall();

    struct TCrashReport
    {
        QString File;
        QDateTime When;
        QString Summary;    // "Ambrix 1.2.0 ended unexpectedly: segmentation fault (SIGSEGV)."
        QString What;       // the signal's name or the type of the error
        QStringList Lines;  // the rest: message, call stack
    };
    // Reads a crash file written by the guard.
    static TCrashReport Parse(const QString &file, const QByteArray &text);
    // The crash files matching "*.crash" in the folder, oldest first; each read and removed.
    static QList<TCrashReport> TakeReports(const QString &folder);

    // Writes the report of an error that escaped as the handler does (for the terminate handler
    // and for tests); false when the file could not be written.
    static bool WriteReport(const QString &what, const QString &message, const QStringList &stack);
};
