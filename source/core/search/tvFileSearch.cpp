/*
 * Turns dialog criteria into search options and walk masks, and runs one search job. Run compiles
 * the pattern once, then searches the in-memory texts in order, then walks the folder. The walk
 * runs either on the calling thread with the same searcher or through TOrderedSearch with one
 * searcher per worker. Each file goes through searchFile, which collects raw matched lines into a
 * group or marks the file as binary or unreadable. count then tallies the summary and hands groups
 * to OnGroup. The abort flag is checked between files.
 */
#include "tvFileSearch.h"

#include "tvFolderWalker.h"
#include "tvOrderedSearch.h"

#include <QThread>

TSearchOptions TFindInFilesCriteria::Options() const
{
    TSearchOptions options = 0;
    if (CaseSensitive)
        options |= soCaseSensitive;
    if (WholeWords)
        options |= soWholeWord;
    return options; // never soRegEx: what the user types is matched literally
}

QString TFindInFilesCriteria::WalkFilter() const
{
    if (!Filter.trimmed().isEmpty())
        return Filter;
    // A blank filter means every file for the active project and *.php for every other choice.
    return Where == fwActiveProject ? QStringLiteral("*.*") : QStringLiteral("*.php");
}

TFileSearch::TFileSearch(TFileSearchJob job)
    : m_job(std::move(job))
{
}

TFileSearchSummary TFileSearch::Run()
{
    TFileSearchSummary summary;
    TSearcher searcher;
    searcher.SetBufSize(cBufSize);
    searcher.SetOptions(m_job.Options);
    // A refused pattern ends the run before any file is searched, so the summary holds only the
    // error.
    if (const TResult<void> compiled = searcher.SetPattern(m_job.Pattern); !compiled) {
        summary.PatternError = compiled.error();
        return summary;
    }
    // A text's index becomes its group's Source; walked files get -1.
    for (int i = 0; i < m_job.Texts.size(); ++i) {
        if (AbortRequested())
            break;
        if (m_onFile)
            m_onFile(m_job.Texts[i].FileName, summary.FilesSearched);
        count(m_job.Texts[i].FileName, searchFile(searcher, m_job.Texts[i].FileName, &m_job.Texts[i].Text, i), summary);
    }
    // Jobs of 0 or less means one thread per core. A single thread walks on this thread with the
    // searcher already compiled.
    const int jobs = m_job.Jobs > 0 ? m_job.Jobs : QThread::idealThreadCount();
    if (!m_job.Folder.isEmpty() && !AbortRequested()) {
        if (jobs > 1) {
            walkParallel(jobs, summary);
        } else {
            TFolderWalker::Walk(m_job.Folder, m_job.Filter, m_job.Recurse, [&](const QString &path) {
                if (AbortRequested())
                    return false;
                if (m_onFile)
                    m_onFile(path, summary.FilesSearched);
                count(path, searchFile(searcher, path, nullptr, -1), summary);
                return !AbortRequested();
            });
        }
    }
    // This reports whether abort was requested at the end, even if it came after the last file.
    summary.Aborted = AbortRequested();
    return summary;
}

void TFileSearch::walkParallel(int jobs, TFileSearchSummary &summary)
{
    const TFileSearchJob &job = m_job;
    // The first lambda prepares each worker's searcher. The second searches one path on a worker,
    // and the third takes a path with its outcome and tallies it, returning false to stop.
    TOrderedSearch<FileOutcome> parallel(
        jobs,
        [&job](TSearcher &worker) {
            worker.SetBufSize(cBufSize);
            worker.SetOptions(job.Options);
            (void)worker.SetPattern(job.Pattern); // compiled once on the calling thread already
        },
        [this](TSearcher &worker, const QString &path) {
            // After an abort an empty outcome is returned without reading the file.
            if (AbortRequested())
                return FileOutcome{};
            return searchFile(worker, path, nullptr, -1);
        },
        [&](const QString &path, FileOutcome &&outcome) {
            if (AbortRequested())
                return false;
            if (m_onFile)
                m_onFile(path, summary.FilesSearched);
            count(path, std::move(outcome), summary);
            return !AbortRequested();
        });
    // Finish runs only when the walk returns true.
    if (TFolderWalker::Walk(m_job.Folder, m_job.Filter, m_job.Recurse, [&](const QString &path) {
            return !AbortRequested() && parallel.Add(path);
        }))
        parallel.Finish();
}

TFileSearch::FileOutcome TFileSearch::searchFile(TSearcher &searcher, const QString &fileName, const QByteArray *text,
                                                 int source)
{
    FileOutcome outcome;
    // Every visit starts its own group: a file reached through two masks is listed twice.
    TSearchResults &group = outcome.group;
    group.FileName = fileName;
    group.Source = source;
    // The list shows the line as the user wrote it, not the folded copy the matcher worked on.
    searcher.SetOnFound([&group](TSearcher &sender, int lineNo, QByteArrayView, int sPos, int ePos) {
        group.Items.append(TSearchResult{sender.RawLine().toByteArray(), lineNo, sPos, ePos});
    });
    TResult<void> searched;
    if (text)
        searcher.SetText(fileName, *text);
    else
        searched = searcher.SetFileName(fileName);
    if (searched)
        searched = searcher.Execute();
    // The handler refers to this call's local group, so it is cleared before the group goes out of
    // scope.
    searcher.SetOnFound({});
    if (!searched) {
        // Matches before a binary chunk are dropped with the file: a skipped file lists nothing.
        group.Items.clear();
        // The searcher's binary flag decides which list the skipped file joins; any other failure
        // counts as unreadable.
        if (searcher.BinaryFile())
            outcome.binary = true;
        else
            outcome.unreadable = true;
        outcome.message = searched.error();
    }
    return outcome;
}

void TFileSearch::count(const QString &fileName, FileOutcome &&outcome, TFileSearchSummary &summary)
{
    // Skipped files count as searched too.
    ++summary.FilesSearched;
    if (outcome.binary) {
        summary.BinaryFiles << fileName;
        return;
    }
    if (outcome.unreadable) {
        summary.UnreadableFiles << outcome.message;
        return;
    }
    // A file without matches produces no group and no call to OnGroup.
    if (!outcome.group.Items.isEmpty()) {
        ++summary.FilesWithMatches;
        summary.Matches += int(outcome.group.Items.size());
        if (m_onGroup)
            m_onGroup(std::move(outcome.group));
    }
}
