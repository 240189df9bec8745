/*
 * Runs the "serve" command: it parses options and a document root, configures a THttpModule,
 * starts it, and blocks the main thread until SIGINT or SIGTERM, then stops the server. Each
 * finished request that produced script error output is printed to stderr through a request
 * observer, with the output grouped under the request line.
 */
#include "CliCommand.h"
#include "util/tvPaths.h"

#include "http/tvHttpModule.h"
#include "http/TidCGIRunner2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace {

constexpr const char *cServeUsage =
    "serve [--port N] [--perl PATH] [--timeout SECONDS] [--index NAMES] [--masks MASKS] DOCROOT";

// Every serve error exits with code 2.
int fail(const QString &message)
{
    std::fprintf(stderr, "ambrix-cli serve: %s\n", qPrintable(message));
    return 2;
}

// A script's warnings and errors, under the request that caused them:
//   GET /form.pl?x=1 HTTP/1.1 → 500, 35 ms
//     Died at /srv/www/form.pl line 12.
void printScriptErrors(const THttpRequestRecord &record)
{
    // Requests whose scripts wrote nothing to stderr print nothing.
    if (record.StandardError.isEmpty())
        return;
    QByteArray text = record.RequestLine() + " \xe2\x86\x92 " + QByteArray::number(record.Status) + ", "
                      + QByteArray::number(record.DurationMs) + " ms\n";
    for (const QString &line : record.StandardError)
        text += "  " + line.toUtf8() + '\n';
    static QMutex lock; // requests end on threads of their own; their blocks must not interleave
    QMutexLocker guard(&lock);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

int serve(const QStringList &args)
{
    int port = cDefaultHttpPort;
    // The default interpreter is the perl found on PATH, which may be empty if none is installed.
    QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    int timeoutSeconds = 30;
    QString index = QString::fromLatin1(cDefaultIndexFiles);
    QString masks = QString::fromLatin1(cDefaultPerlMasks);
    QString root;

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args.at(++i);
            return true;
        };
        QString text;
        bool ok = true;
        if (arg == QLatin1String("--port")) {
            ok = value(text);
            // A missing value leaves text empty, so toInt fails and ok ends false. Port 0 passes
            // the range check.
            port = text.toInt(&ok);
            ok = ok && port >= 0 && port <= 65535;
        } else if (arg == QLatin1String("--perl")) {
            ok = value(perl);
        } else if (arg == QLatin1String("--timeout")) {
            ok = value(text);
            timeoutSeconds = text.toInt(&ok);
            ok = ok && timeoutSeconds > 0 && timeoutSeconds <= 4000000;
        } else if (arg == QLatin1String("--index")) {
            ok = value(index);
        } else if (arg == QLatin1String("--masks")) {
            ok = value(masks);
        } else if (arg.startsWith(QLatin1String("--")) || !root.isEmpty()) {
            return fail(QStringLiteral("unexpected argument '%1'\nusage: ambrix-cli %2").arg(arg, QLatin1String(cServeUsage)));
        } else {
            root = arg;
        }
        if (!ok)
            return fail(QStringLiteral("bad value for %1\nusage: ambrix-cli %2").arg(arg, QLatin1String(cServeUsage)));
    }
    if (root.isEmpty())
        return fail(QStringLiteral("no document root given\nusage: ambrix-cli %1").arg(QLatin1String(cServeUsage)));
    if (!QFileInfo(root).isDir())
        return fail(QStringLiteral("'%1' is not a folder").arg(root));

    // The signals are taken by sigwait below; blocking them before the server's threads exist
    // keeps every one of those threads from being picked to receive them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    THttpModule server;
    THttpModule *module = &server;
    module->SetDataFolder(DataFolder());
    // The root is made absolute so that it does not depend on the current directory.
    module->Settings().SetDocumentRoot(QFileInfo(root).absoluteFilePath());
    module->Settings().SetInterpreterPath(perl);
    module->Settings().SetIndexFilesCommaText(index);
    module->Settings().SetPerlMasks(masks);
    module->SetCgiTimeOutMs(timeoutSeconds * 1000);
    module->SetDefaultPort(port);
    module->SetRequestObserver(&printScriptErrors);
    // RestartServer(true) starts the server; a failure message is shown as it is.
    if (const TResult<void> started = module->RestartServer(true); !started)
        return fail(started.error());

    std::printf("http://127.0.0.1:%u/\n", static_cast<unsigned>(module->DefaultPort()));
    std::fflush(stdout);

    int received = 0;
    // Blocks until one of the two masked signals arrives, then RestartServer(false) stops the
    // server before exit.
    sigwait(&stopSignals, &received);
    module->RestartServer(false);
    return 0;
}

} // namespace

AMBRIX_CLI_COMMAND(serve, "serve", cServeUsage, serve);
