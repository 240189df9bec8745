#include "tvFolderWalker.h"

#include "util/TStringUtils.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct Entry
{
    QByteArray name;
    bool folder = false;     // a real folder, to be entered
    bool folderLink = false; // a link to a folder: neither entered nor searched
};

// Only regular files (also through a link) are searched: a FIFO would block the read for ever,
// and a dangling link or a device is no text file, so they are passed over rather than ending
// the whole run with an open error.
std::vector<Entry> listFolder(const QByteArray &folder)
{
    std::vector<Entry> entries;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return entries;
    while (const dirent *d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        Entry e;
        e.name = QByteArray(d->d_name);
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat((folder + e.name).constData(), &st) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_LNK) {
            struct stat st {};
            if (::stat((folder + e.name).constData(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                e.folderLink = true;
            else if (!S_ISREG(st.st_mode))
                continue;
        } else if (type == DT_DIR) {
            e.folder = true;
        } else if (type != DT_REG) {
            continue;
        }
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return entries;
}

} // namespace

QStringList TFolderWalker::SplitFilter(const QString &filter)
{
    QStringList masks;
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    for (const QString &part : filter.toUpper().split(separators)) {
        const QString mask = part.trimmed();
        if (!mask.isEmpty())
            masks << mask;
    }
    return masks;
}

bool TFolderWalker::Walk(const QString &folder, const QString &filter, bool recurse, const Visitor &visit)
{
    QByteArray start = QFile::encodeName(folder);
    if (!start.endsWith('/'))
        start += '/';
    return walkFolder(start, SplitFilter(filter), recurse, visit);
}

bool TFolderWalker::walkFolder(const QByteArray &folder, const QStringList &masks, bool recurse, const Visitor &visit)
{
    const std::vector<Entry> entries = listFolder(folder);
    if (recurse) {
        for (const Entry &e : entries) {
            if (e.folder && !walkFolder(folder + e.name + '/', masks, recurse, visit))
                return false;
        }
    }
    const QString folderText = QFile::decodeName(folder);
    for (const QString &mask : masks) {
        // "*.*" lists every file, also those without a dot in their name.
        const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
        for (const Entry &e : entries) {
            if (e.folder || e.folderLink)
                continue;
            const QString name = QFile::decodeName(e.name);
            if (TStringUtils::MatchesMaskList(name, pattern) && !visit(folderText + name))
                return false;
        }
    }
    return true;
}
