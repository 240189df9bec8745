#pragma once

#include "base/TResult.h"
#include "recovery/TRecoveryJournal.h"

#include <QList>
#include <QLockFile>
#include <QString>

#include <memory>

// The folder of the recovery journals ("Recovery/" in the user folder, readable by the owner only)
// and which running instance owns which journal. Each instance holds a lock file "<tag>.lock"
// with its process id while it runs and names its journals "<tag>-<number>.journal". Journals
// whose lock is not held by a live process were left by a run that ended without cleaning up;
// those of an instance still running (another graphical session) are never offered.
class TRecoveryFolder
{
public:
    // Creates the folder when needed and restricts it to its owner.
    explicit TRecoveryFolder(const QString &folder);
    ~TRecoveryFolder();
    TRecoveryFolder(const TRecoveryFolder &) = delete;
    TRecoveryFolder &operator=(const TRecoveryFolder &) = delete;

    QString Folder() const { return m_folder; } // ends with "/"
    // Takes this instance's lock; journal names are valid only afterwards.
    TResult<void> Claim();
    bool Claimed() const { return m_own != nullptr; }
    QString Tag() const { return m_tag; }
    QString JournalPath(quint64 number) const;

    // A journal left by an ended run: its header (no text), the file, its size and, for a local
    // file, whether the file on disk changed after the journal's document last read or saved it.
    struct TLeftJournal
    {
        QString Path;
        TJournalDocument Header;
        qint64 Size = 0;
        bool DiskChanged = false;
        bool DiskMissing = false; // a local file that no longer exists
    };
    // The journals no live instance owns, oldest first. Their owners' locks are taken over until
    // they are released (Release or the destructor), so that two starts do not offer the same
    // journals at once. Unreadable journal files are listed in `unreadable`.
    QList<TLeftJournal> TakeOverLeftJournals(QStringList *unreadable = nullptr);
    // Removes a journal file.
    static bool Discard(const QString &journalPath);
    // Gives the locks taken over back (the lock files go; journals not discarded stay for the
    // next start).
    void ReleaseTakenOver();

    // "<tag>" of "<folder>/<tag>-<number>.journal"; empty for other names.
    static QString TagOf(const QString &journalPath);

private:
    QString m_folder;
    QString m_tag;
    std::unique_ptr<QLockFile> m_own;
    QList<std::shared_ptr<QLockFile>> m_takenOver;
};
