#include "tvFileSearch.h"

#include "tvFolderWalker.h"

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
    if (const TResult<void> compiled = searcher.SetPattern(m_job.Pattern); !compiled) {
        summary.PatternError = compiled.error();
        return summary;
    }
    for (int i = 0; i < m_job.Texts.size(); ++i) {
        if (AbortRequested())
            break;
        searchOne(searcher, m_job.Texts[i].FileName, &m_job.Texts[i].Text, i, summary);
    }
    if (!m_job.Folder.isEmpty() && !AbortRequested()) {
        TFolderWalker::Walk(m_job.Folder, m_job.Filter, m_job.Recurse, [&](const QString &path) {
            if (AbortRequested())
                return false;
            searchOne(searcher, path, nullptr, -1, summary);
            return !AbortRequested();
        });
    }
    summary.Aborted = AbortRequested();
    return summary;
}

bool TFileSearch::searchOne(TSearcher &searcher, const QString &fileName, const QByteArray *text, int source,
                            TFileSearchSummary &summary)
{
    if (m_onFile)
        m_onFile(fileName, summary.FilesSearched);
    // Every visit starts its own group: a file reached through two masks is listed twice.
    TSearchResults group;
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
    ++summary.FilesSearched;
    if (!searched) {
        // Matches before a binary chunk are dropped with the file: a skipped file lists nothing.
        if (searcher.BinaryFile())
            summary.BinaryFiles << fileName;
        else
            summary.UnreadableFiles << searched.error();
        return false;
    }
    if (!group.Items.isEmpty()) {
        ++summary.FilesWithMatches;
        summary.Matches += int(group.Items.size());
        if (m_onGroup)
            m_onGroup(std::move(group));
    }
    return true;
}
