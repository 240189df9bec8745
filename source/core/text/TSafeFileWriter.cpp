/*
 * Writes a file through a hidden temporary file next to the resolved target. It creates the
 * temporary with mkstemp, copies the target's mode and, where allowed, its owner, writes all
 * bytes, calls fsync and closes it. It then renames it over the target and calls fsync on the
 * folder. TTempFileGuard owns the descriptor and path through every early return, so a failure
 * closes and unlinks the temporary; only after a successful rename is it told to keep the file.
 */
#include "text/TSafeFileWriter.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Closes and removes the temporary file unless it has been renamed into place.
struct TTempFileGuard
{
    int fd = -1;
    QByteArray path;
    bool keep = false;
    ~TTempFileGuard()
    {
        if (fd >= 0)
            ::close(fd);
        if (!keep && !path.isEmpty())
            ::unlink(path.constData());
    }
};

// Retries on EINTR and on short writes until all bytes are out; each write call is capped at 1
// GiB.
bool WriteAll(int fd, const char *data, qsizetype size, int *error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin<qsizetype>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QString TSafeFileWriter::ResolveTarget(const QString &fileName)
{
    QString path = QFileInfo(fileName).absoluteFilePath();
    // A bounded walk: a link loop is left to fail at write time like any unwritable name.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        const QString target = info.symLinkTarget(); // absolute, even for relative link text
        if (target.isEmpty())
            break;
        path = target;
    }
    return QDir::cleanPath(path);
}

TResult<void> TSafeFileWriter::Write(const QString &fileName, const QByteArray &data)
{
    const QString target = ResolveTarget(fileName);
    const QByteArray targetPath = QFile::encodeName(target);
    const QString folder = QFileInfo(target).absolutePath();
    auto fail = [&](const QString &what, int error) {
        return TFailure(QStringLiteral("Unable to save \"%1\": %2 (%3)").arg(fileName, what, ErrnoText(error)));
    };

    struct stat existing {};
    const bool exists = ::stat(targetPath.constData(), &existing) == 0;
    // A directory, device or other non-regular target is refused before anything is created.
    if (exists && !S_ISREG(existing.st_mode))
        return fail(QStringLiteral("not a regular file"), EINVAL);

    TTempFileGuard temp;
    // Kept in the same folder so the rename replaces the target in one step. mkstemp replaces the
    // six X's, giving for example ".notes.txt.a1B2c3".
    temp.path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1Char('.')
                                  + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    temp.fd = ::mkstemp(temp.path.data());
    if (temp.fd < 0) {
        const int error = errno;
        // Clearing the path stops the guard from unlinking a name that mkstemp never created.
        temp.path.clear();
        return fail(QStringLiteral("cannot create a temporary file in \"%1\"").arg(folder), error);
    }

    mode_t mode;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and restored at once. A new file
        // gets 0666 without the mask bits, so mask 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        // Keep the owner where we may (root, or a group we belong to); failure is harmless.
        if (::fchown(temp.fd, existing.st_uid, existing.st_gid) != 0
            && ::fchown(temp.fd, ::geteuid(), existing.st_gid) != 0) {
            // the file becomes ours; its content and mode are still kept
        }
    }
    // Sets the kept or default mode on the temporary file before any data goes in.
    if (::fchmod(temp.fd, mode) != 0)
        return fail(QStringLiteral("cannot set permissions"), errno);

    int error = 0;
    if (!WriteAll(temp.fd, data.constData(), data.size(), &error))
        return fail(QStringLiteral("write failed"), error);
    if (::fsync(temp.fd) != 0)
        return fail(QStringLiteral("flush to disk failed"), errno);
    if (::close(temp.fd) != 0) {
        // The descriptor is already released, so the guard must not close it again.
        temp.fd = -1;
        return fail(QStringLiteral("write failed"), errno);
    }
    temp.fd = -1;

    if (::rename(temp.path.constData(), targetPath.constData()) != 0)
        return fail(QStringLiteral("cannot replace the file"), errno);
    // The temporary name now is the target, so the guard must leave it in place.
    temp.keep = true;

    // Make the rename itself durable.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}
