/*
 * Reads and writes one INI file through a TIniDocument cached in Private and guarded by a
 * per-object mutex. Each read locks, calls refresh, which parses the file again only when its stat
 * stamp or the process-wide generation for its path has changed, and then queries the document.
 * Each write goes through edit, which applies a TIniDocument change to a copy and hands it to
 * store and replaceFile, which replace the file through a temporary file and rename. Between
 * BeginUpdate and the outermost EndUpdate, edits change only the cached document and mark it
 * pending until EndUpdate stores it. The typed readers and writers convert values to text and go
 * through ReadString and WriteString.
 */
#include "TIniFileEx.h"

#include "TIniDocument.h"
#include "TIniValues.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What identifies one version of the file on disk. Atomic replacement gives every version a new
// inode, and size and change times catch writers that rewrite in place.
struct FileStamp
{
    // False when stat fails; the other fields then stay zero, so two stamps of a missing file
    // compare equal and refresh does not parse it again.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    // Nanoseconds are compared too, so two writes within one second still differ where the
    // filesystem keeps sub-second times.
    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size
               && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec
               && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// stat follows symbolic links, so the stamp describes the file a link points at.
FileStamp stampOf(const QByteArray &path)
{
    FileStamp s;
    struct stat st;
    if (::stat(path.constData(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
        s.ctime = st.st_ctim;
    }
    return s;
}

// Writes made through any object of this process bump the file's generation, so that other objects
// on the same file reload even when the kernel's time stamps are too coarse to tell two writes apart.
QMutex g_generationLock;
// Keyed by the cleaned absolute path each constructor builds; a path not yet written by this
// process reads as generation 0.
QHash<QString, quint64> g_generations;

quint64 generationOf(const QString &path)
{
    QMutexLocker lock(&g_generationLock);
    return g_generations.value(path);
}

quint64 bumpGeneration(const QString &path)
{
    QMutexLocker lock(&g_generationLock);
    // operator[] inserts 0 for a new path, so the first write returns 1, unlike the 0 that
    // generationOf gives before any write.
    return ++g_generations[path];
}

QString errnoText(const QString &what, int err)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    // write may take fewer bytes than asked; the loop moves past what it took and retries a call
    // interrupted by a signal. Any other error returns false with errno left for the caller.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

struct TIniFileEx::Private
{
    QString fileName;
    int createMode = 0;
    mutable QMutex lock;
    // Cache of the file's text; this member and the mutable ones after it are changed by refresh,
    // which const readers call.
    mutable TIniDocument doc;
    mutable FileStamp stamp;
    mutable quint64 generation = 0;
    mutable bool loaded = false;
    QString lastError; // of the last write, for UpdateFile; empty when it reached the file
    // Count of BeginUpdate calls not yet matched by EndUpdate; while it is above zero, edits touch
    // only doc.
    int updateDepth = 0;
    bool pending = false; // changes made inside BeginUpdate/EndUpdate not yet on disk

    QByteArray localPath() const { return QFile::encodeName(fileName); }

    // Brings the cached text up to date with the file; called with the lock held.
    void refresh() const
    {
        if (pending)
            return; // our own unsaved changes are the current text
        const FileStamp now = stampOf(localPath());
        const quint64 gen = generationOf(fileName);
        // Parse again only when nothing is loaded yet, when the file on disk changed, or when
        // another object of this process wrote it.
        if (loaded && now == stamp && gen == generation)
            return;
        QByteArray bytes;
        // A missing or unopenable file parses as an empty document, so reads fall back to their
        // defaults instead of failing.
        if (now.exists) {
            QFile file(fileName);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
        doc = TIniDocument::Parse(bytes);
        stamp = now;
        generation = gen;
        loaded = true;
    }

    // Writes the new text and keeps the outcome for UpdateFile.
    TResult<void> store(const TIniDocument &next)
    {
        TResult<void> stored = replaceFile(next);
        // Also overwritten after a successful write, so it always describes the latest store.
        lastError = stored.error();
        return stored;
    }

    // Replaces the file with the new text: a temporary file beside it, written, flushed to disk and
    // renamed over the target, so that a crash leaves either the old or the new file, never a torn one.
    TResult<void> replaceFile(const TIniDocument &next)
    {
        // Write through a symbolic link to the file it points at, instead of replacing the link.
        QString target = fileName;
        const QFileInfo info(fileName);
        // canonicalFilePath is empty for a dangling link; the link path is then kept and the
        // rename replaces the link itself.
        if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
            target = info.canonicalFilePath();
        const QByteArray targetPath = QFile::encodeName(target);
        const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
        // Hidden and in the target's own folder, so the rename stays within one filesystem.
        // /data/a.ini gives "/data/.a.ini.XXXXXX", with the six X filled in by mkstemp.
        QByteArray tmpl = dir + "/." + QFile::encodeName(QFileInfo(target).fileName()) + ".XXXXXX";

        mode_t mode;
        struct stat st;
        if (::stat(targetPath.constData(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else if (createMode > 0) {
            mode = mode_t(createMode);
        } else {
            // umask can only be read by setting it, so it is set to 0 and restored at once.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }

        const int fd = ::mkstemp(tmpl.data());
        if (fd < 0)
            return TFailure(errnoText(QStringLiteral("Cannot create a temporary file beside %1").arg(target), errno));
        const QByteArray bytes = next.Serialize();
        // fchmod is needed because mkstemp creates the file with owner-only permissions; fsync
        // puts the bytes on disk before the rename makes them visible. The && chain stops at the
        // first failure.
        bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
        // Saved before close, which could change errno.
        const int err = errno;
        // close runs in every case, and a failing close fails the write as well.
        ok = (::close(fd) == 0) && ok;
        if (ok && ::rename(tmpl.constData(), targetPath.constData()) != 0) {
            const int renameError = errno;
            ::unlink(tmpl.constData());
            return TFailure(errnoText(QStringLiteral("Cannot replace %1").arg(target), renameError));
        }
        if (!ok) {
            ::unlink(tmpl.constData());
            return TFailure(errnoText(QStringLiteral("Cannot write %1").arg(target), err));
        }
        // The cache becomes the text just written and the stamp is taken from the new file, so
        // this object does not parse its own write again; the bumped generation makes other
        // objects on the path parse it.
        doc = next;
        generation = bumpGeneration(fileName);
        stamp = stampOf(localPath());
        loaded = true;
        return {};
    }

    template <typename Edit>
    TResult<void> edit(Edit &&change)
    {
        QMutexLocker guard(&lock);
        // Refreshed first so the edit lands on top of what other objects have written.
        refresh();
        if (updateDepth > 0) {
            // change is evaluated before the ||, so it runs even when pending is already true.
            pending = change(doc) || pending;
            return {};
        }
        // Outside a group the edit works on a copy, so a failed store leaves doc as the text still
        // on disk.
        TIniDocument next = doc;
        if (!change(next)) {
            // A change that alters nothing counts as success for UpdateFile.
            lastError.clear();
            return {}; // nothing to change: the file already says so
        }
        return store(next);
    }
};

TIniFileEx::TIniFileEx(const QString &fileName) : TIniFileEx(fileName, 0) {}

TIniFileEx::TIniFileEx(const QString &fileName, int createMode) : d(std::make_unique<Private>())
{
    // "x/../b.ini" with working directory /data becomes "/data/b.ini"; this string keys the
    // generation table.
    d->fileName = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    d->createMode = createMode;
}

TIniFileEx::~TIniFileEx() = default;

const QString &TIniFileEx::FileName() const { return d->fileName; }

void TIniFileEx::SetCreateMode(int createMode)
{
    QMutexLocker guard(&d->lock);
    d->createMode = createMode;
}

QString TIniFileEx::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QMutexLocker guard(&d->lock);
    d->refresh();
    QString value;
    // A key that is present with an empty value returns "", not the default.
    return d->doc.Find(section, key, &value) ? value : defaultValue;
}

int TIniFileEx::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    // A missing key arrives as an empty string; the default is used whenever ParseInteger yields
    // nullopt for the text.
    return IniValues::ParseInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool TIniFileEx::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    const std::optional<int> v = IniValues::ParseInteger(ReadString(section, key, QString()));
    return v ? *v != 0 : defaultValue;
}

double TIniFileEx::ReadFloat(const QString &section, const QString &key, double defaultValue) const
{
    return IniValues::ParseFloat(ReadString(section, key, QString())).value_or(defaultValue);
}

TResult<void> TIniFileEx::WriteString(const QString &section, const QString &key, const QString &value)
{
    return d->edit([&](TIniDocument &doc) { return doc.Set(section, key, value); });
}

TResult<void> TIniFileEx::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

TResult<void> TIniFileEx::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TResult<void> TIniFileEx::WriteFloat(const QString &section, const QString &key, double value)
{
    return WriteString(section, key, IniValues::FormatFloat(value));
}

QStringList TIniFileEx::ReadCommaList(const QString &section, const QString &key, const QStringList &defaultValue) const
{
    // The default goes through its own comma text, so a missing key and a stored value are both
    // parsed by FromCommaText.
    const QString text = ReadString(section, key, IniValues::ToCommaText(defaultValue));
    return IniValues::FromCommaText(text);
}

TResult<void> TIniFileEx::WriteCommaList(const QString &section, const QString &key, const QStringList &items)
{
    return WriteString(section, key, IniValues::ToCommaText(items));
}

bool TIniFileEx::ValueExists(const QString &section, const QString &key) const
{
    QMutexLocker guard(&d->lock);
    d->refresh();
    return d->doc.Find(section, key, nullptr);
}

bool TIniFileEx::SectionExists(const QString &section) const
{
    QMutexLocker guard(&d->lock);
    d->refresh();
    return d->doc.SectionExists(section);
}

QStringList TIniFileEx::ReadSections() const
{
    QMutexLocker guard(&d->lock);
    d->refresh();
    return d->doc.Sections();
}

QStringList TIniFileEx::ReadSection(const QString &section) const
{
    QMutexLocker guard(&d->lock);
    d->refresh();
    return d->doc.Keys(section);
}

QStringList TIniFileEx::ReadSectionValues(const QString &section) const
{
    QMutexLocker guard(&d->lock);
    d->refresh();
    return d->doc.SectionValues(section);
}

TResult<void> TIniFileEx::EraseSection(const QString &section)
{
    return d->edit([&](TIniDocument &doc) { return doc.EraseSection(section); });
}

TResult<void> TIniFileEx::DeleteKey(const QString &section, const QString &key)
{
    return d->edit([&](TIniDocument &doc) { return doc.DeleteKey(section, key); });
}

void TIniFileEx::BeginUpdate()
{
    QMutexLocker guard(&d->lock);
    ++d->updateDepth;
}

TResult<void> TIniFileEx::EndUpdate()
{
    QMutexLocker guard(&d->lock);
    // An unmatched EndUpdate (depth 0) does nothing, inner ends only decrement, and the outermost
    // end writes only when an edit in the group changed the text.
    if (d->updateDepth == 0 || --d->updateDepth > 0 || !d->pending)
        return {};
    // Cleared before storing so that refresh stops keeping doc in place of the file.
    d->pending = false;
    // A copy, since replaceFile assigns doc from its argument on success.
    const TIniDocument next = d->doc;
    TResult<void> stored = d->store(next);
    if (!stored)
        d->loaded = false; // the file still holds the old text: read it again
    return stored;
}

TResult<void> TIniFileEx::UpdateFile()
{
    QMutexLocker guard(&d->lock);
    if (d->lastError.isEmpty())
        return {};
    return TFailure(d->lastError);
}

void TIniFileEx::ReadFont(const QString &section, const QString &key, TFontInfo &font) const
{
    // The font's own text is the default, so a missing key parses back to the font unchanged.
    const QString value = ReadString(section, key, FontToString(font));
    if (TResult<TFontInfo> parsed = StringToFont(value))
        font = parsed.value();
}

TResult<void> TIniFileEx::WriteFont(const QString &section, const QString &key, const TFontInfo &font)
{
    return WriteString(section, key, FontToString(font));
}

QString TIniFileEx::FontToString(const TFontInfo &font) { return IniValues::FontToString(font); }

TResult<TFontInfo> TIniFileEx::StringToFont(const QString &text) { return IniValues::StringToFont(text); }

TColor TIniFileEx::ReadColor(const QString &section, const QString &key, TColor defaultValue) const
{
    const QString value = ReadString(section, key, ColorToString(defaultValue));
    return StringToColor(value).value_or(defaultValue);
}

TResult<void> TIniFileEx::WriteColor(const QString &section, const QString &key, TColor color)
{
    return WriteString(section, key, ColorToString(color));
}

QUuid TIniFileEx::ReadGUID(const QString &section, const QString &key, const QUuid &defaultValue) const
{
    const QString value = ReadString(section, key, GUIDToString(defaultValue));
    // A missing key yields the default's registry text, which parses back to it; a present
    // malformed value gives the null QUuid.
    return StringToGUID(value).value_or(QUuid());
}

TResult<void> TIniFileEx::WriteGUID(const QString &section, const QString &key, const QUuid &guid)
{
    return WriteString(section, key, GUIDToString(guid));
}

QString GUIDToString(const QUuid &guid) { return guid.toString(QUuid::WithBraces).toUpper(); }

std::optional<QUuid> StringToGUID(const QString &text)
{
    // 38 characters: two braces, 32 hex digits and four dashes.
    if (text.size() != 38 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
        return std::nullopt;
    for (qsizetype i = 1; i < 37; ++i) {
        const QChar c = text[i];
        // Dashes follow the 8, 4, 4 and 4 digit groups, at indexes 9, 14, 19 and 24; the group of
        // 12 ends at index 36.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        // Characters above 127 are rejected whatever toLatin1 turns them into.
        if (dash ? c != QLatin1Char('-') : !isxdigit(c.toLatin1()) || c.unicode() > 127)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}
