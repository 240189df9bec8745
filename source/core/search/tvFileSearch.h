#pragma once

#include "TSearcher.h"
#include "tvSearchResults.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Where find in files looks, in the order of the dialog's choices.
enum TFindWhere { fwCurrentFile, fwOpenedFiles, fwActiveProject, fwDirectories };

// What the user asked for in the find-in-files dialog.
struct TFindInFilesCriteria
{
    QString Pattern;
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool Recurse = false;
    TFindWhere Where = fwDirectories;
    QString Directory;
    QString Filter;

    TSearchOptions Options() const;
    // The masks a folder walk uses: the filter, or the choice's default when it is blank.
    QString WalkFilter() const;
};

// A text searched from memory instead of from disk (an open document as it is in its editor).
struct TSearchText
{
    QString FileName;
    QByteArray Text;
};

// One search run, ready to go: the texts first, in order, then the folder walk when Folder is set.
struct TFileSearchJob
{
    QString Pattern;
    TSearchOptions Options = 0;
    QList<TSearchText> Texts;
    QString Folder; // empty: no walk (never the file system's root by accident)
    QString Filter;
    bool Recurse = false;
    int Jobs = 0; // threads searching the walk's files; 0: one per core. Results keep the walk's order.
};

struct TFileSearchSummary
{
    int FilesSearched = 0;
    int FilesWithMatches = 0;
    int Matches = 0;
    QStringList BinaryFiles;     // skipped: a full chunk without a line feed
    QStringList UnreadableFiles; // skipped: the messages, which name the files
    QString PatternError;        // the pattern was refused; nothing was searched
    bool Aborted = false;
};

// Runs a find-in-files job from the calling thread: the texts there, the files of the walk on
// Jobs threads, with every handler called on the calling thread in walk order, as if one thread
// had searched them. A file that cannot be read or looks binary is passed over and named in the
// summary; the search goes on with the next file. Abort() may be called from any thread and takes
// effect before the next file.
class TFileSearch
{
public:
    static constexpr int cBufSize = 30000;

    // A file with matches, with Source set for texts; called on the running thread.
    using GroupHandler = std::function<void(TSearchResults &&group)>;
    // Before each file; filesSearched counts the files already done.
    using FileHandler = std::function<void(const QString &fileName, int filesSearched)>;

    explicit TFileSearch(TFileSearchJob job);

    void SetOnGroup(GroupHandler handler) { m_onGroup = std::move(handler); }
    void SetOnFile(FileHandler handler) { m_onFile = std::move(handler); }

    TFileSearchSummary Run();
    void Abort() { m_abort.store(true, std::memory_order_relaxed); }
    bool AbortRequested() const { return m_abort.load(std::memory_order_relaxed); }

private:
    // What searching one file gave.
    struct FileOutcome
    {
        TSearchResults group;
        bool binary = false;
        bool unreadable = false;
        QString message; // why it could not be read
    };
    static FileOutcome searchFile(TSearcher &searcher, const QString &fileName, const QByteArray *text, int source);
    void count(const QString &fileName, FileOutcome &&outcome, TFileSearchSummary &summary);
    void walkParallel(int jobs, TFileSearchSummary &summary);

    TFileSearchJob m_job;
    GroupHandler m_onGroup;
    FileHandler m_onFile;
    std::atomic_bool m_abort{false};
};
