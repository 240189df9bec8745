/*
 * Manages a folder of recovery journals shared by running instances, each instance owning the
 * journals whose names start with its tag. Claim makes a tag and holds its lock file; JournalPath
 * names this instance's journals from it, and TagOf recovers the tag from a journal's name.
 * TakeOverLeftJournals locks the tags whose owners are gone and returns their readable journals,
 * ordered by written time. Those locks stay held until ReleaseTakenOver or destruction, so another
 * instance cannot take the same journals meanwhile.
 */
#include "recovery/TRecoveryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace {

const QString cLockSuffix = QStringLiteral(".lock");

std::unique_ptr<QLockFile> makeLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale, never its age: an instance may run for weeks.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

TRecoveryFolder::TRecoveryFolder(const QString &folder)
    : m_folder(QDir::cleanPath(folder) + QLatin1Char('/'))
{
    // The folder is made when missing and limited to its owner: read, write and enter.
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TRecoveryFolder::~TRecoveryFolder()
{
    // Taken-over locks are released before this instance's own lock.
    ReleaseTakenOver();
    if (m_own)
        m_own->unlock();
}

TResult<void> TRecoveryFolder::Claim()
{
    // A second Claim keeps the tag already held.
    if (m_own)
        return {};
    // The process id keeps tags apart between running instances; the random part keeps a later
    // process that got the same id from mistaking old journals for its own.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A tag is the process id and 8 hex digits, such as "4711-0000beef".
        const QString tag = QStringLiteral("%1-%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // A tag whose lock file exists, even a stale one, is never reused, so journals left under
        // it stay apart from this instance's.
        if (QFileInfo::exists(m_folder + tag + cLockSuffix))
            continue;
        auto lock = makeLock(m_folder + tag + cLockSuffix);
        // tryLock(0) does not wait; a failed attempt draws a new random part, up to 8 times.
        if (lock->tryLock(0)) {
            m_own = std::move(lock);
            m_tag = tag;
            return {};
        }
    }
    return TFailure(QStringLiteral("Unable to create a lock file in %1").arg(QDir::toNativeSeparators(m_folder)));
}

QString TRecoveryFolder::JournalPath(quint64 number) const
{
    // Tag "4711-0000beef" and number 3 give the folder + "4711-0000beef-3" + the journal suffix.
    return QStringLiteral("%1%2-%3%4").arg(m_folder, m_tag).arg(number).arg(TRecoveryJournal::cSuffix);
}

QString TRecoveryFolder::TagOf(const QString &journalPath)
{
    const QString name = QFileInfo(journalPath).fileName();
    if (!name.endsWith(TRecoveryJournal::cSuffix))
        return {};
    const QString stem = name.chopped(TRecoveryJournal::cSuffix.size());
    const qsizetype dash = stem.lastIndexOf(QLatin1Char('-'));
    // The tag holds a dash of its own, so only the last one separates the number:
    // "4711-0000beef-3" gives "4711-0000beef". A stem without a dash, or starting with one, gives
    // empty.
    return dash > 0 ? stem.left(dash) : QString();
}

QList<TRecoveryFolder::TLeftJournal> TRecoveryFolder::TakeOverLeftJournals(QStringList *unreadable)
{
    QHash<QString, bool> ended; // tag -> its owner is gone (and its lock is now ours)
    QList<TLeftJournal> left;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QLatin1Char('*') + TRecoveryJournal::cSuffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        const QString tag = TagOf(file.filePath());
        // Names without a tag and this instance's own journals are skipped.
        if (tag.isEmpty() || tag == m_tag)
            continue;
        // Each tag's lock is tried once; the answer is kept for that tag's other journals.
        if (!ended.contains(tag)) {
            // A lock held by a live process cannot be taken; a dead owner's lock is stale and is.
            auto lock = makeLock(m_folder + tag + cLockSuffix);
            const bool taken = lock->tryLock(0);
            ended.insert(tag, taken);
            if (taken)
                m_takenOver << std::shared_ptr<QLockFile>(lock.release());
        }
        if (!ended.value(tag))
            continue;
        TResult<TJournalDocument> header = TRecoveryJournal::Read(file.filePath(), false);
        // A journal that cannot be read is reported through unreadable when given and left out,
        // but not removed.
        if (!header) {
            if (unreadable)
                *unreadable << header.error();
            continue;
        }
        TLeftJournal journal;
        journal.Path = file.filePath();
        journal.Header = header.value();
        journal.Size = file.size();
        if (journal.Header.Kind == TJournalDocument::jkLocal) {
            const QFileInfo disk(journal.Header.FileName);
            journal.DiskMissing = !disk.isFile();
            // Changed means a modification time at least 1 ms away from the recorded one; an
            // invalid recorded time never counts as changed.
            journal.DiskChanged = !journal.DiskMissing && journal.Header.DiskTime.isValid()
                                  && qAbs(disk.lastModified().msecsTo(journal.Header.DiskTime)) >= 1;
        }
        left << journal;
    }
    // Orders by the time recorded in each journal; the sort is stable, so equal times keep
    // file-time order.
    std::stable_sort(left.begin(), left.end(), [](const TLeftJournal &a, const TLeftJournal &b) {
        return a.Header.Written < b.Header.Written;
    });
    return left;
}

bool TRecoveryFolder::Discard(const QString &journalPath)
{
    // A file already gone counts as discarded; false only when it still exists after the removal
    // failed.
    return QFile::remove(journalPath) || !QFileInfo::exists(journalPath);
}

void TRecoveryFolder::ReleaseTakenOver()
{
    for (const auto &lock : m_takenOver)
        lock->unlock();
    // Clearing drops the lock objects as well.
    m_takenOver.clear();
}
