/*
 * Runs the "remote" command: it parses options and a URL, builds connection settings from the URL
 * plus environment variables or a stored account, then performs one operation. ls, rm and mkdir go
 * through RunSession, which queues connect, the command and quit on one TRemoteSession and spins a
 * local event loop until Done. get and put go through TRemoteFileService, whose callbacks set the
 * exit status and quit their loop. Usage and local problems exit with 2, and failures reported by
 * the remote side exit with 1.
 */
#include "CliCommand.h"

#include "ftp/TFtpAccountManager.h"
#include "ftp/TFtpLogin.h"
#include "ftp/TRemoteFileService.h"
#include "ftp/TRemoteSession.h"
#include "ftp/tvFtpPaths.h"
#include "util/tvPaths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

constexpr const char *cRemoteUsage =
    "remote ls|get|put|rm|mkdir [--account NAME] [--trust FINGERPRINT] [--identity FILE] URL [LOCAL]\n"
    "      URL: ftp://, ftps:// (explicit TLS) or sftp://[user@]host[:port]/path; the password comes from\n"
    "      AMBRIX_PASSWORD or the stored account NAME, a key's passphrase from AMBRIX_PASSPHRASE";

// Exit code 2 marks a usage error; the full usage text follows the message so the user sees the
// accepted forms.
int Usage(const QString &message)
{
    std::fprintf(stderr, "ambrix-cli remote: %s\nusage: ambrix-cli %s\n", qPrintable(message), cRemoteUsage);
    return 2;
}

// Exit code 1 marks a remote failure; the peer's description is printed only for a valid identity,
// and the --trust hint only when that identity is trustable.
int Refused(const QString &message, const TPeerIdentity &identity = TPeerIdentity())
{
    std::fprintf(stderr, "ambrix-cli remote: %s\n", qPrintable(message));
    if (identity.IsValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(identity.Describe()));
        if (identity.Trustable)
            std::fprintf(stderr, "To accept it, run again with --trust %s\n", qPrintable(identity.Fingerprint));
    }
    return 1;
}

// Filled by Remote: Verb, Url and Local come from the positional words, the rest from options; an
// empty string means not given.
struct TOptions
{
    QString Verb;
    QString Url;
    QString Local;
    QString Account;
    QString Trust;
    QString Identity;
};

// The connection settings for the URL, filled from the environment or a stored account.
std::optional<TFtpConnectionSettings> SettingsFor(const TOptions &o, const QUrl &url, QString *error)
{
    const std::optional<TRemoteProtocol> protocol = RemoteProtocolFromScheme(url.scheme());
    // An invalid URL, a scheme with no known protocol or a URL without a host are all refused
    // before anything else is read.
    if (!url.isValid() || !protocol || url.host().isEmpty()) {
        *error = QStringLiteral("%1 is no ftp://, ftps:// or sftp:// URL with a host").arg(o.Url);
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("a password in the URL would show in the process list; use AMBRIX_PASSWORD");
        return std::nullopt;
    }
    TFtpAccount account;
    account.Protocol = *protocol;
    account.Host = url.host();
    // A port in the URL wins; otherwise the protocol's default is used.
    account.Port = url.port(DefaultRemotePort(*protocol));
    account.User = url.userName();
    account.Pass = qEnvironmentVariable("AMBRIX_PASSWORD");
    // Without AMBRIX_PASSWORD the session falls back to agent authentication; a stored account or
    // --identity below replaces this choice.
    account.Auth = account.Pass.isEmpty() ? TSftpAuth::saAgent : TSftpAuth::saPassword;
    if (!o.Account.isEmpty()) {
        TFtpAccountManager store(UserFolder() + QStringLiteral("accounts.dat"));
        QUuid found;
        // A linear scan by name; if several accounts share the name, the last one listed wins
        // because found is overwritten on each match.
        for (const TFtpAccountListEntry &entry : store.ListAccounts())
            if (entry.Name == o.Account)
                found = entry.Guid;
        if (found.isNull()) {
            *error = QStringLiteral("there is no stored account named \"%1\"").arg(o.Account);
            return std::nullopt;
        }
        const TFtpAccount stored = store.ReadAccount(found);
        // The URL's user and the environment password take precedence over the stored ones; the
        // other fields come from the account unconditionally.
        if (account.User.isEmpty())
            account.User = stored.User;
        if (account.Pass.isEmpty())
            account.Pass = stored.Pass;
        account.Auth = stored.Auth;
        account.KeyFile = stored.KeyFile;
        account.Passphrase = stored.Passphrase;
        account.TrustedCertificate = stored.TrustedCertificate;
        account.Pasv = stored.Pasv;
    }
    // --identity overrides both the default and the stored account's key settings, and the
    // passphrase is taken from AMBRIX_PASSPHRASE even when that is empty.
    if (!o.Identity.isEmpty()) {
        if (!QFileInfo::exists(o.Identity)) {
            *error = QStringLiteral("the key file %1 does not exist").arg(o.Identity);
            return std::nullopt;
        }
        account.Auth = TSftpAuth::saKeyFile;
        account.KeyFile = o.Identity;
        account.Passphrase = qEnvironmentVariable("AMBRIX_PASSPHRASE");
    }
    TFtpConnectionSettings s = MakeConnectionSettings(account, TFtpProxySettings());
    // An explicit --trust fingerprint replaces whatever MakeConnectionSettings derived from the
    // account.
    if (!o.Trust.isEmpty())
        s.TrustedFingerprint = NormalizeFingerprint(o.Trust);
    return s;
}

// Runs one command on a fresh session: connect, the command, log out.
int RunSession(const TOptions &o, const TFtpConnectionSettings &settings, const QString &path)
{
    std::unique_ptr<TRemoteSession> session(CreateRemoteSession(settings.Protocol));
    session->SetTransferType(TFtpTransferType::ttBinary);
    QEventLoop loop;
    int failedId = 0;
    QString error;
    // Only the first failed command is kept, so the reported error belongs to the step that broke,
    // not to later queued ones such as quit.
    QObject::connect(session.get(), &TRemoteSession::CommandFinished, &loop, [&](int id, bool failed) {
        if (failed && !failedId) {
            failedId = id;
            error = session->ErrorString();
        }
    });
    QObject::connect(session.get(), &TRemoteSession::Done, &loop, [&loop](bool) { loop.quit(); });
    const int connectId = session->ConnectToHost(settings);
    int commandId = 0;
    // Remote only sends ls, rm and mkdir here, so every other verb means mkdir.
    if (o.Verb == QLatin1String("ls"))
        commandId = session->List(path);
    else if (o.Verb == QLatin1String("rm"))
        commandId = session->Remove(path);
    else
        commandId = session->MakeDirectory(path);
    // Quit is queued before the loop starts; Done then arrives after the whole queue, which is
    // what ends the loop.
    session->Quit();
    loop.exec();
    // When the connect step itself failed, the peer identity is printed so the user can inspect
    // the fingerprint and rerun with --trust.
    if (failedId == connectId)
        return Refused(error, session->PeerIdentity());
    if (failedId)
        return Refused(error);
    // One line per item: permissions or nine dashes, the size right-aligned in 12 columns, the
    // date or 16 blanks, and the name with "/" appended for folders.
    if (commandId && o.Verb == QLatin1String("ls")) {
        for (const TFtpListItem &item : session->LastListing().Items) {
            const QString line = QStringLiteral("%1 %2 %3 %4%5\n")
                                     .arg(item.Permissions.isEmpty() ? QStringLiteral("---------") : item.Permissions)
                                     .arg(item.Size, 12)
                                     .arg(item.Date.isValid() ? item.Date.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("                "))
                                     .arg(item.Name, item.Kind == TFtpItemKind::ikFolder ? QStringLiteral("/") : QString());
            std::fputs(line.toUtf8().constData(), stdout);
        }
    }
    return 0;
}

int Remote(const QStringList &args)
{
    TOptions o;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Consumes the next argument as the option's value; returns false when the option is the
        // last word.
        auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args.at(++i);
            return true;
        };
        if (arg == QLatin1String("--account")) {
            if (!value(o.Account))
                return Usage(QStringLiteral("--account needs a name"));
        } else if (arg == QLatin1String("--trust")) {
            if (!value(o.Trust))
                return Usage(QStringLiteral("--trust needs a fingerprint"));
        } else if (arg == QLatin1String("--identity")) {
            if (!value(o.Identity))
                return Usage(QStringLiteral("--identity needs a key file"));
        } else if (arg.startsWith(QLatin1String("--"))) {
            return Usage(QStringLiteral("unknown option %1").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty())
        return Usage(QStringLiteral("no command"));
    o.Verb = positional.takeFirst();
    static const QStringList verbs = {QStringLiteral("ls"), QStringLiteral("get"), QStringLiteral("put"), QStringLiteral("rm"),
                                      QStringLiteral("mkdir")};
    if (!verbs.contains(o.Verb))
        return Usage(QStringLiteral("unknown command %1").arg(o.Verb));
    // wanted is the exact positional count: put needs 2, ls, rm and mkdir need 1, and -1 lets get
    // take 1 or 2. For example "get URL" passes, while "ls URL X" fails because 2 is not 1.
    const qsizetype wanted = o.Verb == QLatin1String("put") ? 2 : o.Verb == QLatin1String("get") ? -1 : 1;
    if (positional.isEmpty() || (wanted > 0 && positional.size() != wanted) || positional.size() > 2)
        return Usage(QStringLiteral("%1 takes %2").arg(o.Verb, o.Verb == QLatin1String("put") ? QStringLiteral("URL LOCAL")
                                                             : o.Verb == QLatin1String("get") ? QStringLiteral("URL [LOCAL]")
                                                                                               : QStringLiteral("URL")));
    o.Url = positional.at(0);
    o.Local = positional.value(1);
    const QUrl url(o.Url, QUrl::StrictMode);
    QString error;
    const std::optional<TFtpConnectionSettings> settings = SettingsFor(o, url, &error);
    // Bad settings are reported as a usage error, exit code 2.
    if (!settings)
        return Usage(error);
    // An empty URL path means the root folder.
    const QString path = url.path(QUrl::FullyDecoded).isEmpty() ? QStringLiteral("/") : url.path(QUrl::FullyDecoded);

    if (o.Verb == QLatin1String("ls") || o.Verb == QLatin1String("rm") || o.Verb == QLatin1String("mkdir"))
        return RunSession(o, *settings, path);

    TFtpAccountManager accounts(UserFolder() + QStringLiteral("accounts.dat")); // not used with explicit settings
    TRemoteFileService service(accounts);
    QEventLoop loop;
    TPeerIdentity identity;
    // The identity is stored so that a later failure callback can print it through Refused.
    QObject::connect(&service, &TRemoteFileService::PeerNotVerified, &loop,
                     [&identity](int, const QUuid &, const TPeerIdentity &peer) { identity = peer; });
    QObject::connect(&service, &TRemoteFileService::Warning, &loop,
                     [](int, const QString &text) { std::fprintf(stderr, "ambrix-cli remote: warning: %s\n", qPrintable(text)); });
    int status = 0;
    if (o.Verb == QLatin1String("get")) {
        // Without LOCAL the name part of the remote path is used; when that is empty the command
        // is refused.
        const QString local = o.Local.isEmpty() ? RemoteNamePart(path) : o.Local;
        if (local.isEmpty())
            return Usage(QStringLiteral("%1 names no file").arg(o.Url));
        // "-" writes the downloaded bytes to standard output.
        if (local == QLatin1String("-")) {
            service.DownloadWith(*settings, path, [&](const TResult<QByteArray> &bytes) {
                if (!bytes)
                    status = Refused(bytes.error(), identity);
                else
                    std::fwrite(bytes->constData(), 1, size_t(bytes->size()), stdout);
                loop.quit();
            });
        } else {
            // Whole or not at all: the bytes go to LOCAL.part (removed on failure), renamed at the end.
            const QString part = local + QStringLiteral(".part");
            // local and part are captured by value; the other captures are by reference, which
            // holds because loop.exec below keeps this frame alive until the callback runs.
            service.DownloadWithTo(*settings, path, part, [&, local, part](const TResult<void> &result) {
                if (!result) {
                    status = Refused(result.error(), identity);
                } else {
                    // The old file is removed first because QFile::rename does not overwrite an
                    // existing target.
                    QFile::remove(local);
                    if (!QFile::rename(part, local)) {
                        std::fprintf(stderr, "ambrix-cli remote: cannot write %s\n", qPrintable(local));
                        QFile::remove(part);
                        status = 2;
                    }
                }
                loop.quit();
            });
        }
    } else {
        // The whole local file is read into memory before the upload starts.
        QFile in(o.Local);
        if (!in.open(QIODevice::ReadOnly))
            return Usage(QStringLiteral("cannot read %1: %2").arg(o.Local, in.errorString()));
        const QByteArray bytes = in.readAll();
        service.UploadWith(*settings, path, bytes, [&](const TResult<void> &result) {
            if (!result)
                status = Refused(result.error(), identity);
            loop.quit();
        });
    }
    // Both get and put wait here; status is only set inside their callbacks.
    loop.exec();
    return status;
}

} // namespace

// Registers the command with the name-keyed table in main.cpp during static initialisation.
AMBRIX_CLI_COMMAND(remote, "remote", cRemoteUsage, Remote);
