/*
 * Implements the remote session over SFTP with libssh, keeping every blocking libssh call off the
 * caller's thread. Each public call builds a TCommand and appends it to m_queue. StartNext takes
 * one at a time, arms a watchdog timer and posts Run to the worker thread together with the shared
 * TWorker, which holds the SSH and SFTP handles and the remote current folder. The worker fills
 * the command's result fields and posts progress pieces and the finished command back through the
 * application object. There, Chunk and Finished update the session's state and emit the signals.
 * Time-outs and Abort end a stuck call by shutting down the socket.
 */
#include "ftp/TSftpSession.h"

#include "ftp/TFtpTransferLog.h"
#include "util/tvPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

// The operations a TCommand can carry; background commands and keep-alives are queued as Noop.
enum class TKind { Connect, Cwd, Cdup, Pwd, List, Size, Get, Put, Remove, RemoveDirectory, MakeDirectory, Rename, Chmod, Noop, Quit };

// Put sends its data in synchronous 64 KiB writes.
constexpr qint64 cWriteChunk = 64 * 1024;
// Each asynchronous read asks for 64 KiB; with 16 outstanding, at most 1 MiB is requested ahead of
// what has arrived.
constexpr uint32_t cReadChunk = 64 * 1024;
constexpr int cReadsInFlight = 16;

QString Seconds(int ms)
{
    // Milliseconds as seconds with up to three significant digits: 30000 gives "30", 1500 gives
    // "1.5".
    return QString::number(ms / 1000.0, 'g', 3);
}

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

QString PermissionText(uint32_t mode)
{
    // Tests the nine permission bits from owner read (0400) down to other execute (01): 0755 gives
    // "rwxr-xr-x". File type bits above them are ignored.
    static const char letters[] = "rwxrwxrwx";
    QString text;
    for (int i = 0; i < 9; ++i)
        text += (mode & (0400u >> i)) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return text;
}

// The explorer's mode numbers are the octal digits written as a decimal number (755).
mode_t ModeFromDigits(int digits)
{
    // Each decimal digit stands for one octal digit: 755 gives 7*64 + 5*8 + 5 = 493, which is
    // 0755. Only the last three digits count, so 1755 acts as 755.
    return mode_t(((digits / 100) % 10) * 64 + ((digits / 10) % 10) * 8 + (digits % 10));
}

bool HasBadCharacter(const QString &text)
{
    // Names with CR, LF or NUL are refused in StartNext before anything reaches the worker.
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

} // namespace

// State owned by the worker thread and shared through a shared_ptr, so it outlives a session
// deleted while a command runs. It holds the libssh handles and the remote current folder, plus
// two atomics the session's thread touches: the socket for ShutDownSocket and the cancel flag that
// the transfer loops poll.
struct TSftpSession::TWorker
{
    ssh_session Ssh = nullptr;
    sftp_session Sftp = nullptr;
    // Set after ssh_connect and reset to -1 by Disconnect; read from the session's thread, hence
    // atomic.
    std::atomic<int> Fd{-1};
    std::atomic<bool> Cancel{false};
    QString Cwd;

    ~TWorker() { Disconnect(); }

    void Disconnect()
    {
        // The SFTP channel is freed before the SSH session it runs on.
        if (Sftp) {
            sftp_free(Sftp);
            Sftp = nullptr;
        }
        if (Ssh) {
            ssh_disconnect(Ssh);
            ssh_free(Ssh);
            Ssh = nullptr;
        }
        Fd = -1;
    }
    // Makes a blocking libssh call on the worker return (the connection is lost for good).
    void ShutDownSocket()
    {
        // Only shuts the socket down, never closes it: the descriptor still belongs to libssh,
        // which releases it in Disconnect.
        const int fd = Fd.load();
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Also false once libssh notices that the socket was shut down or the peer has gone.
    bool IsUp() const { return Ssh && Sftp && ssh_is_connected(Ssh); }

    // An empty path means the current folder. An absolute path is cleaned ("/a/./b/.." gives
    // "/a"), and a relative one is joined to Cwd first, so ".." from "/home/u" gives "/home".
    QString Resolve(const QString &path) const
    {
        if (path.isEmpty())
            return Cwd;
        if (path.startsWith(QLatin1Char('/')))
            return QDir::cleanPath(path);
        return QDir::cleanPath(Cwd + QLatin1Char('/') + path);
    }
};

// One queued operation. Its inputs are set on the session's thread before it is posted, and its
// results are written by the worker and read by Finished after the posted return, so one thread
// uses it at a time.
struct TSftpSession::TCommand
{
    int Id = 0;
    TKind Kind = TKind::Noop;
    QString Path;
    QString Path2;
    int Mode = 0;
    QByteArray Data;
    QString LocalPath;
    bool Resume = false;
    bool ToDevice = false; // Get: chunks go to the session's target device
    qint64 Total = -1;
    bool Background = false;
    // Set by ListIfExists: a missing path gives an empty, successful listing.
    bool EmptyOnRefusal = false;
    TFtpConnectionSettings Settings;
    QString KnownHostsFile;
    // StartNext overwrites it from the connect time-out before the command runs.
    int TimeoutSeconds = 30;

    // Results, filled on the worker thread.
    bool Ok = false;
    // The server answered with an error while the connection stayed up; Finished keeps the session
    // connected for such a failure.
    bool Refused = false;
    bool Connected = false;
    QString Error;
    QString Cwd;
    qint64 Size = -1;
    TFtpListing Listing;
    QString ListingText;
    TPeerIdentity Identity;
    // Status lines gathered on the worker and emitted by Finished on the session's thread.
    QStringList Log;
};

namespace {

using TWorker = TSftpSession::TWorker;
using TCommand = TSftpSession::TCommand;
using TProgress = std::function<void(const QByteArray &chunk, qint64 done, qint64 total)>;

// Turns a failed SFTP call into c.Error. A connection that is down gives "connection lost" with
// Refused left false, so Finished treats the session as gone. Otherwise the SFTP status code picks
// the reason, and the failure counts as a refusal.
void Fail(TWorker &w, TCommand &c, const QString &what)
{
    c.Ok = false;
    if (!w.IsUp()) {
        c.Error = QStringLiteral("%1: the connection to the server was lost").arg(what);
        return;
    }
    const int code = sftp_get_error(w.Sftp);
    QString reason;
    switch (code) {
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
        reason = QStringLiteral("no such file or folder");
        break;
    case SSH_FX_PERMISSION_DENIED:
        reason = QStringLiteral("permission denied");
        break;
    case SSH_FX_FILE_ALREADY_EXISTS:
        reason = QStringLiteral("it already exists");
        break;
    case SSH_FX_WRITE_PROTECT:
        reason = QStringLiteral("the file system is read-only");
        break;
    case SSH_FX_OP_UNSUPPORTED:
        reason = QStringLiteral("the server does not support this");
        break;
    default:
        // Status codes without a sentence of their own show libssh's error text.
        reason = QStringLiteral("the server refused (%1)").arg(QString::fromUtf8(ssh_get_error(w.Ssh)));
        break;
    }
    c.Refused = true;
    c.Error = QStringLiteral("%1: %2").arg(what, reason);
}

// Builds a list entry from SFTP attributes, which the caller frees. A symbolic link costs one
// extra round trip to read its target, and a failed readlink leaves LinkTarget empty.
TFtpListItem ItemFrom(TWorker &w, const QString &folder, sftp_attributes a)
{
    TFtpListItem item;
    item.Name = QString::fromUtf8(a->name);
    item.Size = qint64(a->size);
    item.Permissions = PermissionText(a->permissions);
    item.Date = QDateTime::fromSecsSinceEpoch(a->mtime);
    // longname is the server's "ls -l" style line when it sends one; otherwise the bare name
    // stands in.
    item.Text = a->longname ? QString::fromUtf8(a->longname) : item.Name;
    if (a->type == SSH_FILEXFER_TYPE_DIRECTORY) {
        item.Kind = TFtpItemKind::ikFolder;
    } else if (a->type == SSH_FILEXFER_TYPE_SYMLINK) {
        item.Kind = TFtpItemKind::ikLink;
        const QByteArray full = Utf8(folder + QLatin1Char('/') + item.Name);
        if (char *target = sftp_readlink(w.Sftp, full.constData())) {
            item.LinkTarget = QString::fromUtf8(target);
            ssh_string_free_char(target);
        }
    }
    return item;
}

// Reads the folder entry by entry. EntryCount counts every entry the server returned, "." and ".."
// and filtered-out names included, while Items and ListingText hold only the names that are shown.
void ListFolder(TWorker &w, TCommand &c, const QString &folder, const QString &pattern)
{
    sftp_dir dir = sftp_opendir(w.Sftp, Utf8(folder).constData());
    if (!dir) {
        Fail(w, c, QStringLiteral("Cannot list %1").arg(folder));
        return;
    }
    // A wildcard such as "*.txt" becomes an anchored regular expression matched against each whole
    // name.
    const QRegularExpression filter = pattern.isEmpty()
                                          ? QRegularExpression()
                                          : QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern));
    while (sftp_attributes a = sftp_readdir(w.Sftp, dir)) {
        const QString name = QString::fromUtf8(a->name);
        ++c.Listing.EntryCount;
        if (name != QLatin1String(".") && name != QLatin1String("..")
            && (pattern.isEmpty() || filter.match(name).hasMatch())) {
            TFtpListItem item = ItemFrom(w, folder, a);
            c.ListingText += item.Text + QLatin1Char('\n');
            c.Listing.Items.append(item);
        }
        sftp_attributes_free(a);
    }
    // readdir returns null both at the end and on an error; only the end-of-directory flag tells
    // them apart.
    const bool complete = sftp_dir_eof(dir);
    sftp_closedir(dir);
    if (!complete) {
        Fail(w, c, QStringLiteral("Cannot list %1").arg(folder));
        return;
    }
    c.Ok = true;
}

// Lists the current folder, a named folder, a single file, or the names in a folder that match a
// wildcard in the last path part.
void RunList(TWorker &w, TCommand &c)
{
    // FTP's LIST takes options and wildcards; here a wildcard in the last part filters the names.
    QString argument = c.Path.trimmed();
    // An argument such as "-la" is an ls option rather than a path; it is dropped, so the current
    // folder is listed.
    if (argument.startsWith(QLatin1Char('-')))
        argument.clear();
    QString folder = w.Resolve(argument);
    QString pattern;
    if (argument.contains(QLatin1Char('*')) || argument.contains(QLatin1Char('?'))) {
        pattern = QFileInfo(folder).fileName();
        folder = QFileInfo(folder).path();
    }
    // A named path without wildcards is first checked with stat, which follows links, to tell a
    // folder from a file.
    if (pattern.isEmpty() && !argument.isEmpty()) {
        sftp_attributes a = sftp_stat(w.Sftp, Utf8(folder).constData());
        if (!a) {
            // Only a no-such-file status on a live connection counts as absent for ListIfExists;
            // permission denied and other errors still fail.
            if (c.EmptyOnRefusal && w.IsUp() && sftp_get_error(w.Sftp) == SSH_FX_NO_SUCH_FILE) {
                c.Ok = true;
                return;
            }
            Fail(w, c, QStringLiteral("Cannot list %1").arg(folder));
            return;
        }
        const bool isFolder = a->type == SSH_FILEXFER_TYPE_DIRECTORY;
        if (!isFolder) {
            // A file lists as its own entry, as "ls -l file" does.
            const QString parent = QFileInfo(folder).path();
            sftp_attributes_free(a);
            // lstat describes the entry itself, so a link to a file lists as a link rather than as
            // its target.
            a = sftp_lstat(w.Sftp, Utf8(folder).constData());
            if (!a) {
                Fail(w, c, QStringLiteral("Cannot list %1").arg(folder));
                return;
            }
            // The name in the attributes of a stat is empty: take it from the path.
            TFtpListItem item = ItemFrom(w, parent, a);
            item.Name = QFileInfo(folder).fileName();
            // The line is rebuilt from the permissions and the name, since the attributes of a
            // stat carry no name.
            item.Text = item.Permissions + QLatin1Char(' ') + item.Name;
            c.Listing.Items.append(item);
            // Exactly one entry, however many the parent folder holds.
            c.Listing.EntryCount = 1;
            c.ListingText = item.Text + QLatin1Char('\n');
            sftp_attributes_free(a);
            c.Ok = true;
            return;
        }
        sftp_attributes_free(a);
    }
    ListFolder(w, c, folder, pattern);
}

// Opens a fresh SSH session, verifies the host key, logs in and starts SFTP, blocking on the
// worker thread at each step. Any failure leaves the worker disconnected with c.Error set, and
// only full success sets Connected.
void RunConnect(TWorker &w, TCommand &c)
{
    // A new connect first drops any connection still held.
    w.Disconnect();
    const TFtpConnectionSettings &s = c.Settings;
    const QString where = QStringLiteral("%1:%2").arg(s.Host).arg(s.Port);
    w.Ssh = ssh_new();
    if (!w.Ssh) {
        c.Error = QStringLiteral("Cannot start an SSH session");
        return;
    }
    const QByteArray host = Utf8(s.Host);
    const unsigned int port = s.Port;
    // The libssh time-out in seconds, which StartNext derives from the connect time-out (at least
    // 1).
    const long timeout = c.TimeoutSeconds;
    bool processConfig = false; // the account says everything; ~/.ssh/config would change it
    // Without it every synchronous write waits out the peer's delayed acknowledgement.
    int noDelay = 1;
    // The application's own known-hosts file is checked and updated; the user's ~/.ssh/known_hosts
    // is consulted as the global file.
    const QByteArray known = QFile::encodeName(c.KnownHostsFile);
    const QByteArray global = QFile::encodeName(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
    ssh_options_set(w.Ssh, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(w.Ssh, SSH_OPTIONS_PORT, &port);
    ssh_options_set(w.Ssh, SSH_OPTIONS_TIMEOUT, &timeout);
    ssh_options_set(w.Ssh, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(w.Ssh, SSH_OPTIONS_NODELAY, &noDelay);
    ssh_options_set(w.Ssh, SSH_OPTIONS_KNOWNHOSTS, known.constData());
    ssh_options_set(w.Ssh, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, global.constData());
    if (!s.User.isEmpty())
        ssh_options_set(w.Ssh, SSH_OPTIONS_USER, Utf8(s.User).constData());
    c.Log << QStringLiteral("Connecting to %1").arg(where);
    if (ssh_connect(w.Ssh) != SSH_OK) {
        c.Error = QStringLiteral("Cannot connect to %1: %2").arg(where, QString::fromUtf8(ssh_get_error(w.Ssh)));
        w.Disconnect();
        return;
    }
    // From here on, ShutDownSocket can interrupt the blocking calls that follow.
    w.Fd = ssh_get_fd(w.Ssh);

    // The host key.
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(w.Ssh, &key) != SSH_OK) {
        c.Error = QStringLiteral("%1 sent no host key").arg(where);
        w.Disconnect();
        return;
    }
    unsigned char *hash = nullptr;
    size_t hashLength = 0;
    QString fingerprint;
    // The OpenSSH "SHA256:" text is normalized the same way as the account's trusted fingerprint,
    // so the two compare as equals. If hashing fails, the fingerprint stays empty.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) == SSH_OK) {
        if (char *text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength)) {
            fingerprint = NormalizeFingerprint(QString::fromLatin1(text));
            ssh_string_free_char(text);
        }
        ssh_clean_pubkey_hash(&hash);
    }
    TPeerIdentity id;
    id.Kind = TPeerIdentity::TKind::HostKey;
    id.Host = s.Host;
    id.Port = s.Port;
    id.KeyType = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
    id.Fingerprint = fingerprint;
    ssh_key_free(key);
    // A known, matching key goes on. A changed key is refused as untrustable. An unknown key is
    // accepted only when it matches the account's trusted fingerprint, which also records it. An
    // error reading the files fails without an identity.
    switch (ssh_session_is_known_server(w.Ssh)) {
    case SSH_KNOWN_HOSTS_OK:
        break;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        // A changed key is never trustable, so the caller cannot accept it from a prompt.
        id.Trustable = false;
        id.Problems << QStringLiteral("The server's host key is not the one remembered for this host. Someone may be "
                                      "intercepting the connection, or the server's key was replaced; if the administrator "
                                      "confirms a new key, remove the old entry from %1 or ~/.ssh/known_hosts.")
                           .arg(c.KnownHostsFile);
        c.Identity = id;
        c.Error = QStringLiteral("The host key of %1 has changed: connection refused").arg(where);
        w.Disconnect();
        return;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        // Only a non-empty trusted fingerprint can match. Otherwise the connect stops here, and
        // the caller gets the identity to show and possibly trust.
        if (!s.TrustedFingerprint.isEmpty() && NormalizeFingerprint(s.TrustedFingerprint) == fingerprint) {
            // Failing to record the key is only logged: the key was already trusted for this
            // connect.
            if (ssh_session_update_known_hosts(w.Ssh) != SSH_OK)
                c.Log << QStringLiteral("Cannot remember the host key in %1: %2").arg(c.KnownHostsFile, QString::fromUtf8(ssh_get_error(w.Ssh)));
            else
                c.Log << QStringLiteral("Host key %1 accepted and remembered.").arg(fingerprint);
            break;
        }
        id.Problems << QStringLiteral("The host key of this server is not known yet.");
        if (!s.TrustedFingerprint.isEmpty())
            id.Problems << QStringLiteral("It is not the fingerprint given to trust (%1).").arg(s.TrustedFingerprint);
        c.Identity = id;
        c.Error = QStringLiteral("The host key of %1 is not known: %2 %3").arg(where, id.KeyType, fingerprint);
        w.Disconnect();
        return;
    case SSH_KNOWN_HOSTS_ERROR:
        c.Error = QStringLiteral("Cannot check the host key of %1: %2").arg(where, QString::fromUtf8(ssh_get_error(w.Ssh)));
        w.Disconnect();
        return;
    }

    // The log-in.
    int auth = SSH_AUTH_ERROR;
    QString how;
    switch (s.Auth) {
    case TSftpAuth::saPassword:
        how = QStringLiteral("password");
        auth = ssh_userauth_password(w.Ssh, nullptr, Utf8(s.Password).constData());
        break;
    case TSftpAuth::saKeyFile: {
        how = QStringLiteral("key %1").arg(s.KeyFile);
        ssh_key privateKey = nullptr;
        const QByteArray phrase = Utf8(s.Passphrase);
        // Checked first, so a missing file gets its own message instead of the passphrase one
        // below.
        if (!QFileInfo::exists(s.KeyFile)) {
            c.Error = QStringLiteral("The private key file %1 does not exist").arg(s.KeyFile);
            w.Disconnect();
            return;
        }
        // An empty passphrase is passed as null.
        if (ssh_pki_import_privkey_file(QFile::encodeName(s.KeyFile).constData(), phrase.isEmpty() ? nullptr : phrase.constData(),
                                        nullptr, nullptr, &privateKey)
            != SSH_OK) {
            c.Error = s.Passphrase.isEmpty()
                          ? QStringLiteral("Cannot read the private key %1: it needs a passphrase, or it is no private key").arg(s.KeyFile)
                          : QStringLiteral("Cannot read the private key %1: wrong passphrase, or it is no private key").arg(s.KeyFile);
            w.Disconnect();
            return;
        }
        auth = ssh_userauth_publickey(w.Ssh, nullptr, privateKey);
        ssh_key_free(privateKey);
        break;
    }
    case TSftpAuth::saAgent:
        how = QStringLiteral("the ssh-agent's keys");
        // Without SSH_AUTH_SOCK there is no agent to ask, so no log-in is tried.
        if (qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK")) {
            c.Error = QStringLiteral("No ssh-agent is running (SSH_AUTH_SOCK is not set)");
            w.Disconnect();
            return;
        }
        auth = ssh_userauth_agent(w.Ssh, nullptr);
        break;
    }
    if (auth != SSH_AUTH_SUCCESS) {
        // An authentication error on a dropped connection is reported as lost; any other result is
        // reported as the server refusing this method for this user.
        c.Error = auth == SSH_AUTH_ERROR && !ssh_is_connected(w.Ssh)
                      ? QStringLiteral("Log-in failed: the connection to %1 was lost").arg(where)
                      : QStringLiteral("Log-in failed: %1 refused %2 for user %3").arg(where, how, s.User);
        w.Disconnect();
        return;
    }
    w.Sftp = sftp_new(w.Ssh);
    if (!w.Sftp || sftp_init(w.Sftp) != SSH_OK) {
        c.Error = QStringLiteral("%1 offers no SFTP service: %2").arg(where, QString::fromUtf8(ssh_get_error(w.Ssh)));
        w.Disconnect();
        return;
    }
    // The server resolves "." to the log-in folder, which becomes the current folder; when it
    // cannot, the root is used.
    if (char *home = sftp_canonicalize_path(w.Sftp, ".")) {
        w.Cwd = QString::fromUtf8(home);
        ssh_string_free_char(home);
    } else {
        w.Cwd = QStringLiteral("/");
    }
    c.Cwd = w.Cwd;
    c.Connected = true;
    c.Ok = true;
}

// Downloads into a local file (GetFile) or, piece by piece, to the session's target device (Get).
// Resume appends to a non-empty local file and starts the remote read at its size. For example, a
// 1000-byte partial file seeks to remote offset 1000, and done starts at 1000.
void RunGet(TWorker &w, TCommand &c, const TProgress &progress)
{
    const QString path = w.Resolve(c.Path);
    std::unique_ptr<QFile> local;
    qint64 offset = 0;
    if (!c.ToDevice) {
        local = std::make_unique<QFile>(c.LocalPath);
        const QFileInfo info(c.LocalPath);
        // Resume applies only when the local file exists and is not empty; otherwise the file is
        // truncated and filled from the start.
        const bool append = c.Resume && info.exists() && info.size() > 0;
        if (!local->open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
            c.Error = QStringLiteral("Cannot write %1: %2").arg(c.LocalPath, local->errorString());
            return;
        }
        offset = append ? info.size() : 0;
    }
    sftp_file file = sftp_open(w.Sftp, Utf8(path).constData(), O_RDONLY, 0);
    if (!file) {
        Fail(w, c, QStringLiteral("Cannot download %1").arg(path));
        return;
    }
    qint64 total = -1;
    // The remote size, when the server gives it, becomes the progress total and the final check;
    // otherwise total stays -1 and no check is made.
    if (sftp_attributes a = sftp_fstat(file)) {
        total = qint64(a->size);
        sftp_attributes_free(a);
    }
    if (offset > 0 && sftp_seek64(file, uint64_t(offset)) < 0)
        offset = 0;
    // Reads are pipelined: several requests are out before the first answer is awaited, so the
    // transfer does not stop for a round trip per piece.
    std::deque<int> requests;
    qint64 done = offset;
    bool eof = false;
    QByteArray buffer(int(cReadChunk), Qt::Uninitialized);
    // Each round tops up to 16 outstanding requests, then waits for the oldest. Answers are taken
    // in request order, so the bytes arrive in file order.
    while (!eof || !requests.empty()) {
        while (!eof && int(requests.size()) < cReadsInFlight) {
            const int id = sftp_async_read_begin(file, cReadChunk);
            // A request that cannot be sent stops new ones; the requests already out are still
            // drained.
            if (id < 0) {
                eof = true;
                break;
            }
            requests.push_back(id);
        }
        if (requests.empty())
            break;
        const int id = requests.front();
        requests.pop_front();
        const int n = sftp_async_read(file, buffer.data(), cReadChunk, uint32_t(id));
        // A read error or a cancel (from Abort or the destructor) ends the download. Fail reports
        // a lost connection when the socket was shut down.
        if (n < 0 || w.Cancel) {
            sftp_close(file);
            Fail(w, c, QStringLiteral("Cannot download %1").arg(path));
            return;
        }
        if (n == 0) {
            eof = true;
            continue;
        }
        const QByteArray chunk(buffer.constData(), n);
        // A short local write, for example on a full disk, stops the download.
        if (local && local->write(chunk) != n) {
            sftp_close(file);
            c.Error = QStringLiteral("Cannot write %1: %2").arg(c.LocalPath, local->errorString());
            return;
        }
        done += n;
        // With a local file, progress carries no bytes; for Get, the piece itself travels to the
        // session's thread, where Chunk writes it to the device.
        progress(local ? QByteArray() : chunk, done, total);
        // A piece shorter than requested marks the end. For example, a 70,000-byte file gives
        // 65,536 and then 4,464 bytes; no more requests are sent, and those still out are drained.
        if (uint32_t(n) < cReadChunk)
            eof = true; // the rest of the requests answer with the end of the file
    }
    sftp_close(file);
    // A size mismatch, such as a file that changed during the transfer, fails the command even
    // though every read succeeded.
    if (total >= 0 && done != total) {
        c.Error = QStringLiteral("Cannot download %1: got %2 of %3 bytes").arg(path).arg(done).arg(total);
        return;
    }
    // flush only hands Qt's buffer to the operating system; the QFile closes when local goes out
    // of scope.
    if (local && !local->flush()) {
        c.Error = QStringLiteral("Cannot write %1: %2").arg(c.LocalPath, local->errorString());
        return;
    }
    c.Ok = true;
}

// Uploads the in-memory data, creating or truncating the remote file and asking for mode 0644.
void RunPut(TWorker &w, TCommand &c, const TProgress &progress)
{
    const QString path = w.Resolve(c.Path);
    sftp_file file = sftp_open(w.Sftp, Utf8(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!file) {
        Fail(w, c, QStringLiteral("Cannot upload %1").arg(path));
        return;
    }
    const qint64 total = c.Data.size();
    qint64 done = 0;
    // Writes are synchronous, one 64 KiB piece at a time, and progress reports counts only. An
    // empty upload writes nothing but still creates or empties the file.
    while (done < total) {
        const qint64 n = std::min(cWriteChunk, total - done);
        const ssize_t written = sftp_write(file, c.Data.constData() + done, size_t(n));
        // On a connection that is down, the handle is not closed: there is no channel left to send
        // the close on.
        if (written <= 0 || w.Cancel) {
            Fail(w, c, QStringLiteral("Cannot upload %1").arg(path));
            if (w.IsUp())
                sftp_close(file);
            return;
        }
        done += written;
        progress(QByteArray(), done, total);
    }
    // A failed close also fails the upload.
    if (sftp_close(file) != SSH_NO_ERROR) {
        Fail(w, c, QStringLiteral("Cannot upload %1 (closing the file)").arg(path));
        return;
    }
    c.Ok = true;
}

// Renames, replacing an existing target file. When the target is missing or is a folder, the
// rename fails and nothing is changed.
void RunRename(TWorker &w, TCommand &c)
{
    const QByteArray from = Utf8(w.Resolve(c.Path));
    const QByteArray to = Utf8(w.Resolve(c.Path2));
    if (sftp_rename(w.Sftp, from.constData(), to.constData()) == SSH_OK) {
        c.Ok = true;
        return;
    }
    // SFTP version 3 does not rename over an existing file. The old file steps aside first and
    // is removed only once the new one has its name; any failure puts it back.
    sftp_attributes existing = w.IsUp() ? sftp_lstat(w.Sftp, to.constData()) : nullptr;
    // No target in the way, so the first failure had another cause, or a folder as target: give
    // up, nothing has been changed.
    if (!existing || existing->type == SSH_FILEXFER_TYPE_DIRECTORY) {
        if (existing)
            sftp_attributes_free(existing);
        Fail(w, c, QStringLiteral("Cannot rename %1 to %2").arg(c.Path, c.Path2));
        return;
    }
    sftp_attributes_free(existing);
    // The old target moves to a name beside it, formed by adding a fixed suffix.
    const QByteArray aside = to + ".ambrix-old~";
    if (sftp_rename(w.Sftp, to.constData(), aside.constData()) != SSH_OK) {
        Fail(w, c, QStringLiteral("Cannot rename %1 to %2").arg(c.Path, c.Path2));
        return;
    }
    // If the move fails, the old file is renamed back under its name, as long as the connection is
    // still up.
    if (sftp_rename(w.Sftp, from.constData(), to.constData()) != SSH_OK) {
        Fail(w, c, QStringLiteral("Cannot rename %1 to %2").arg(c.Path, c.Path2));
        if (w.IsUp())
            sftp_rename(w.Sftp, aside.constData(), to.constData());
        return;
    }
    // The rename has already succeeded, so the result of removing the old copy is not checked.
    sftp_unlink(w.Sftp, aside.constData());
    c.Ok = true;
}

// Runs one command on the worker thread. Connect and Quit work without a live connection. Every
// other command first needs one; otherwise it fails as not connected or lost and drops what is
// left of the old session.
void Run(TWorker &w, TCommand &c, const TProgress &progress)
{
    if (c.Kind == TKind::Connect) {
        RunConnect(w, c);
        return;
    }
    if (c.Kind == TKind::Quit) {
        w.Disconnect();
        c.Ok = true;
        return;
    }
    if (!w.IsUp()) {
        c.Error = w.Ssh ? QStringLiteral("The connection to the server was lost") : QStringLiteral("Not connected");
        w.Disconnect();
        return;
    }
    // Resolved against the current folder as it stands before this command.
    const QByteArray path = Utf8(w.Resolve(c.Path));
    switch (c.Kind) {
    case TKind::Cwd:
    case TKind::Cdup: {
        const QString target = c.Kind == TKind::Cdup ? w.Resolve(QStringLiteral("..")) : w.Resolve(c.Path);
        // stat follows links, so a link to a folder can be entered; the path is kept as given, not
        // its resolved target.
        sftp_attributes a = sftp_stat(w.Sftp, Utf8(target).constData());
        if (!a) {
            Fail(w, c, QStringLiteral("Cannot change to %1").arg(target));
            break;
        }
        const bool folder = a->type == SSH_FILEXFER_TYPE_DIRECTORY;
        sftp_attributes_free(a);
        if (!folder) {
            c.Refused = true;
            c.Error = QStringLiteral("Cannot change to %1: it is not a folder").arg(target);
            break;
        }
        // Only the worker's own folder changes here; the session learns it through c.Cwd in
        // Finished.
        w.Cwd = target;
        c.Ok = true;
        break;
    }
    // Nothing to ask the server: the folder is already known and is returned through c.Cwd.
    case TKind::Pwd:
        c.Ok = true;
        break;
    case TKind::List:
        RunList(w, c);
        break;
    case TKind::Size: {
        sftp_attributes a = sftp_stat(w.Sftp, path.constData());
        if (!a) {
            Fail(w, c, QStringLiteral("Cannot get the size of %1").arg(c.Path));
            break;
        }
        // stat follows links, so a link reports its target's size.
        c.Size = qint64(a->size);
        sftp_attributes_free(a);
        c.Ok = true;
        break;
    }
    case TKind::Get:
        RunGet(w, c, progress);
        break;
    case TKind::Put:
        RunPut(w, c, progress);
        break;
    case TKind::Remove:
        if (sftp_unlink(w.Sftp, path.constData()) == SSH_OK)
            c.Ok = true;
        else
            Fail(w, c, QStringLiteral("Cannot delete %1").arg(c.Path));
        break;
    case TKind::RemoveDirectory:
        if (sftp_rmdir(w.Sftp, path.constData()) == SSH_OK)
            c.Ok = true;
        else
            Fail(w, c, QStringLiteral("Cannot remove the folder %1").arg(c.Path));
        break;
    case TKind::MakeDirectory:
        // New folders are requested with mode 0755.
        if (sftp_mkdir(w.Sftp, path.constData(), 0755) == SSH_OK)
            c.Ok = true;
        else
            Fail(w, c, QStringLiteral("Cannot create the folder %1").arg(c.Path));
        break;
    case TKind::Rename:
        RunRename(w, c);
        break;
    case TKind::Chmod:
        if (sftp_chmod(w.Sftp, path.constData(), ModeFromDigits(c.Mode)) == SSH_OK)
            c.Ok = true;
        else
            Fail(w, c, QStringLiteral("Cannot change the permissions of %1").arg(c.Path));
        break;
    case TKind::Noop: {
        // Something harmless that needs an answer: the current folder's attributes.
        sftp_attributes a = sftp_stat(w.Sftp, Utf8(w.Cwd).constData());
        if (a) {
            sftp_attributes_free(a);
            c.Ok = true;
        } else {
            Fail(w, c, QStringLiteral("Keep-alive"));
        }
        break;
    }
    default:
        break;
    }
    // Every command that gets this far reports the current folder, failed ones too, so the
    // session's copy follows the worker's.
    c.Cwd = w.Cwd;
}

} // namespace

// ---- the session's side ----

TSftpSession::TSftpSession(QObject *parent)
    : TRemoteSession(parent), m_knownHostsFile(DefaultKnownHostsFile()), m_worker(std::make_shared<TWorker>())
{
    // One worker thread per session, started at once; commands posted to it run one after another.
    m_thread = new QThread(this); // see the destructor
    m_thread->setObjectName(QStringLiteral("SFTP"));
    m_thread->start();
    // The watchdog bounds each wait: StartNext arms it per command, Chunk rearms it per piece, and
    // Finished stops it.
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, &TSftpSession::OnWatchdog);
}

TSftpSession::~TSftpSession()
{
    // Pending commands are dropped and the running one is told to stop: the cancel flag ends a
    // transfer loop, and the socket shut-down ends a blocking call.
    m_queue.clear();
    m_worker->Cancel = true;
    m_worker->ShutDownSocket();
    // Never waits: a connect in progress can only end by its own time-out, and the window that
    // closes must not hang on it. The thread ends after its last command and then deletes
    // itself; the command's results find no session and are dropped.
    m_thread->quit();
    // A thread still busy is detached from the session, so the session's deletion does not destroy
    // it while it runs; it deletes itself once it finishes.
    if (!m_thread->wait(0)) {
        m_thread->setParent(nullptr);
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    }
}

// A known_hosts file in the application's user folder, separate from the user's
// ~/.ssh/known_hosts.
QString TSftpSession::DefaultKnownHostsFile()
{
    return UserFolder() + QStringLiteral("known_hosts");
}

// Ids count up per session. The id is returned before the command runs, because StartNext only
// runs from the event loop.
int TSftpSession::Enqueue(std::unique_ptr<TCommand> command)
{
    command->Id = m_nextId++;
    const int id = command->Id;
    m_queue.push_back(std::move(command));
    ScheduleNext();
    return id;
}

// At most one StartNext is posted at a time, however many commands are queued in one go; it runs
// once control returns to the event loop.
void TSftpSession::ScheduleNext()
{
    if (m_startScheduled)
        return;
    m_startScheduled = true;
    QMetaObject::invokeMethod(this, &TSftpSession::StartNext, Qt::QueuedConnection);
}

namespace {

std::unique_ptr<TCommand> Make(TKind kind, const QString &path = QString(), const QString &path2 = QString())
{
    auto c = std::make_unique<TCommand>();
    c->Kind = kind;
    c->Path = path;
    c->Path2 = path2;
    return c;
}

} // namespace

int TSftpSession::ConnectToHost(const TFtpConnectionSettings &settings)
{
    auto c = Make(TKind::Connect);
    c->Settings = settings;
    return Enqueue(std::move(c));
}

int TSftpSession::Cwd(const QString &path) { return Enqueue(Make(TKind::Cwd, path)); }
int TSftpSession::Cdup() { return Enqueue(Make(TKind::Cdup)); }
int TSftpSession::Pwd() { return Enqueue(Make(TKind::Pwd)); }
int TSftpSession::List(const QString &argument) { return Enqueue(Make(TKind::List, argument)); }

int TSftpSession::ListIfExists(const QString &path)
{
    // An empty path becomes "." so that RunList's stat step always runs and can turn a missing
    // path into an empty listing.
    auto c = Make(TKind::List, path.isEmpty() ? QStringLiteral(".") : path);
    c->EmptyOnRefusal = true;
    return Enqueue(std::move(c));
}

int TSftpSession::Size(const QString &path) { return Enqueue(Make(TKind::Size, path)); }

int TSftpSession::Get(const QString &remotePath, QIODevice *target, qint64 expectedSize)
{
    auto c = Make(TKind::Get, remotePath);
    c->ToDevice = true;
    c->Total = expectedSize;
    const int id = Enqueue(std::move(c));
    // The device stays on this thread; the worker hands its pieces over (see Chunk).
    m_targets[id] = target;
    return id;
}

int TSftpSession::GetFile(const QString &remotePath, const QString &localPath, bool resume, qint64 expectedSize)
{
    auto c = Make(TKind::Get, remotePath);
    c->LocalPath = localPath;
    c->Resume = resume;
    c->Total = expectedSize;
    return Enqueue(std::move(c));
}

int TSftpSession::Put(const QByteArray &data, const QString &remotePath)
{
    auto c = Make(TKind::Put, remotePath);
    // The command holds its own copy of the data until the worker has written it.
    c->Data = data;
    c->Total = data.size();
    return Enqueue(std::move(c));
}

int TSftpSession::Remove(const QString &path) { return Enqueue(Make(TKind::Remove, path)); }
int TSftpSession::RemoveDirectory(const QString &path) { return Enqueue(Make(TKind::RemoveDirectory, path)); }
int TSftpSession::MakeDirectory(const QString &path) { return Enqueue(Make(TKind::MakeDirectory, path)); }
int TSftpSession::Rename(const QString &from, const QString &to) { return Enqueue(Make(TKind::Rename, from, to)); }

int TSftpSession::Chmod(int mode, const QString &path)
{
    auto c = Make(TKind::Chmod, path);
    c->Mode = mode;
    return Enqueue(std::move(c));
}

int TSftpSession::Noop() { return Enqueue(Make(TKind::Noop)); }

int TSftpSession::BackgroundCommand(const QString &)
{
    // Over SFTP a background command runs as a keep-alive: a stat of the current folder.
    auto c = Make(TKind::Noop);
    c->Background = true;
    return Enqueue(std::move(c));
}

int TSftpSession::BackgroundList()
{
    auto c = Make(TKind::Noop);
    c->Background = true;
    return Enqueue(std::move(c));
}

int TSftpSession::Quit() { return Enqueue(Make(TKind::Quit)); }

// Drops every queued command and, if one is running, forces it to fail with "Cancelled". With
// nothing running, it only clears the queue and leaves the connection open.
void TSftpSession::Abort()
{
    m_queue.clear();
    m_targets.clear();
    if (m_running) {
        m_failOverride = QStringLiteral("Cancelled");
        m_worker->Cancel = true;
        // Finished then replaces the worker's error with "Cancelled"; since that is no refusal,
        // the session is marked disconnected.
        m_worker->ShutDownSocket();
    }
}

void TSftpSession::Arm(int ms, const QString &message)
{
    // The message is kept for OnWatchdog, and each Arm restarts the single-shot timer with the new
    // interval.
    m_watchdogMessage = message;
    m_watchdog->start(ms);
}

void TSftpSession::OnWatchdog()
{
    // A time-out left over from a command that has already finished is ignored.
    if (!m_running)
        return;
    // This message replaces whatever error the worker reports after the socket is shut down, and
    // the command then fails as a lost connection.
    m_failOverride = m_watchdogMessage;
    emit LogLine(TFtpTransferLog::StatusLine(m_watchdogMessage));
    m_worker->ShutDownSocket();
}

// Starts the head of the queue when nothing is running. It resets the per-command state, takes the
// Get target for this id, checks the names, arms the watchdog and posts the work.
void TSftpSession::StartNext()
{
    m_startScheduled = false;
    if (m_running || m_queue.empty())
        return;
    // Ownership moves into a shared_ptr, so the worker lambda and the posted Finished call can
    // share the command.
    std::shared_ptr<TCommand> c(m_queue.front().release());
    m_queue.pop_front();
    m_running = true;
    m_runningId = c->Id;
    m_error.clear();
    m_refused = false;
    m_failOverride.clear();
    m_worker->Cancel = false;
    emit CommandStarted(c->Id);

    const auto target = m_targets.find(c->Id);
    // Only a command queued through Get has a target; the others run with none.
    m_runningTarget = target != m_targets.end() ? target->second : nullptr;
    if (target != m_targets.end())
        m_targets.erase(target);

    bool bad = HasBadCharacter(c->Path) || HasBadCharacter(c->Path2);
    if (c->Kind == TKind::Connect) {
        m_settings = c->Settings;
        m_peerIdentity = TPeerIdentity();
        c->KnownHostsFile = m_knownHostsFile;
        // Milliseconds become whole seconds for libssh: 30000 gives 30, and 500 gives 1.
        c->TimeoutSeconds = std::max(1, m_timeouts.ConnectMs / 1000);
        bad = bad || HasBadCharacter(c->Settings.Host) || HasBadCharacter(c->Settings.User);
        // The watchdog allows the connect time-out plus one reply time-out, so libssh's own
        // connect time-out has the first chance to end the attempt.
        Arm(m_timeouts.ConnectMs + m_timeouts.ReplyMs,
            QStringLiteral("Connecting to %1:%2 timed out after %3 seconds").arg(c->Settings.Host).arg(c->Settings.Port).arg(Seconds(m_timeouts.ConnectMs)));
    } else {
        // Transfers get the data time-out and everything else the reply time-out.
        Arm(c->Kind == TKind::Get || c->Kind == TKind::Put ? m_timeouts.DataMs : m_timeouts.ReplyMs,
            QStringLiteral("The server did not answer within %1 seconds")
                .arg(Seconds(c->Kind == TKind::Get || c->Kind == TKind::Put ? m_timeouts.DataMs : m_timeouts.ReplyMs)));
    }
    if (bad) {
        c->Error = QStringLiteral("A name sent to the server may not contain a line break or a NUL character");
        c->Refused = m_connected; // nothing was sent; the connection is as it was
        // Finished is posted rather than called, so it runs from the event loop, as it does for a
        // command that reached the worker.
        QMetaObject::invokeMethod(this, [this, c]() mutable { Finished(std::make_unique<TCommand>(std::move(*c))); }, Qt::QueuedConnection);
        return;
    }
    if (c->Kind == TKind::Get || c->Kind == TKind::Put)
        emit TransferBegin();

    // The copied worker pointer and command keep both alive on the worker thread even if the
    // session is deleted meanwhile.
    const std::shared_ptr<TWorker> worker = m_worker;
    const int id = c->Id;
    // The command runs on the worker thread; its pieces and its end come back queued.
    auto *runner = new QObject;
    runner->moveToThread(m_thread);
    // The answers go through the application object: the session may be gone by then (QPointer
    // is read on the session's thread only, inside the posted calls).
    QObject *home = QCoreApplication::instance();
    const QPointer<TSftpSession> self(this);
    QMetaObject::invokeMethod(runner, [self, home, worker, c, id, runner] {
        // Each piece and the end are posted to the application object, and self is checked only
        // inside those posted calls.
        const TProgress progress = [self, home, id](const QByteArray &chunk, qint64 done, qint64 total) {
            QMetaObject::invokeMethod(home, [self, id, chunk, done, total] {
                if (self)
                    self->Chunk(id, chunk, done, total);
            }, Qt::QueuedConnection);
        };
        Run(*worker, *c, progress);
        QMetaObject::invokeMethod(home, [self, c]() mutable {
            if (self)
                self->Finished(std::make_unique<TCommand>(std::move(*c)));
        }, Qt::QueuedConnection);
        runner->deleteLater();
    }, Qt::QueuedConnection);
}

// Ignores pieces of a command that has already finished or is no longer the running one. For Get,
// it writes the bytes to the target on this thread. Each piece rearms the watchdog with the idle
// time-out.
void TSftpSession::Chunk(int id, const QByteArray &bytes, qint64 done, qint64 total)
{
    if (!m_running || id != m_runningId)
        return;
    // Empty for GetFile and Put, which only report progress.
    if (!bytes.isEmpty() && m_runningTarget)
        m_runningTarget->write(bytes);
    emit TransferProgress(done, total);
    Arm(m_timeouts.DataMs, QStringLiteral("The transfer was idle for more than %1 seconds").arg(Seconds(m_timeouts.DataMs)));
}

// Applies a command's results on the session's thread. It emits the log lines, TransferEnd,
// ConnectedChanged and CommandFinished, then either Done or schedules the next command.
void TSftpSession::Finished(std::unique_ptr<TCommand> c)
{
    m_watchdog->stop();
    m_running = false;
    m_runningTarget = nullptr;
    for (const QString &line : std::as_const(c->Log))
        emit LogLine(TFtpTransferLog::StatusLine(line));
    if (c->Kind == TKind::Get || c->Kind == TKind::Put)
        emit TransferEnd();
    bool error = !c->Ok;
    // A watchdog or Abort message wins over the worker's error and counts as a lost connection,
    // not a refusal.
    if (error && !m_failOverride.isEmpty()) {
        c->Error = m_failOverride;
        c->Refused = false;
    }
    const bool wasConnected = m_connected;
    if (c->Kind == TKind::Connect) {
        m_connected = c->Connected;
        m_peerIdentity = c->Identity;
        if (m_connected)
            m_currentDirectory = c->Cwd;
    } else if (c->Kind == TKind::Quit) {
        m_connected = false;
    } else if (error && !c->Refused) {
        m_connected = false; // lost, timed out or cancelled: the connection is gone
    }
    // The folder is updated only while connected, so a lost session keeps the last folder it had.
    if (!c->Cwd.isEmpty() && m_connected)
        m_currentDirectory = c->Cwd;
    if (c->Ok) {
        // Background commands never replace what LastListing returns.
        if (c->Kind == TKind::List && !c->Background) {
            m_lastListing = c->Listing;
            m_lastListingText = c->ListingText;
        }
        if (c->Kind == TKind::Size)
            m_lastSize = c->Size;
    } else if (c->Kind == TKind::Size) {
        m_lastSize = -1;
    }
    // A background command that fails on a connection still up is no error, and the queue stays.
    if (error && c->Background && m_connected)
        error = false;
    if (error) {
        m_error = c->Error;
        // A refusal only counts as one while the connection is still up.
        m_refused = c->Refused && m_connected;
        // Any error drops the rest of the queue and the pending Get targets.
        m_queue.clear();
        m_targets.clear();
        emit LogLine(TFtpTransferLog::StatusLine(m_error));
    }
    if (c->Kind == TKind::Connect && m_connected)
        emit LogLine(TFtpTransferLog::StatusLine(QStringLiteral("Logged in.")));
    if (wasConnected != m_connected)
        emit ConnectedChanged(m_connected);
    // Done(true) follows every error, and Done(false) comes only once the queue has drained;
    // otherwise the next command is scheduled.
    emit CommandFinished(c->Id, error);
    if (error)
        emit Done(true);
    else if (m_queue.empty())
        emit Done(false);
    else
        ScheduleNext();
}
