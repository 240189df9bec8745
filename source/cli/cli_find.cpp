/*
 * Implements the find sub-command. It parses the options and checks the pattern and folder, then
 * compiles the pattern once so a bad one is reported before any file is read. It then walks the
 * folder with TFolderWalker. With one job, a single TSearcher searches each file inside the walk's
 * callback. With more, TOrderedSearch gives files to worker searchers and returns each file's
 * FileOutput in walk order. Both paths collect lines in one buffer that is flushed to stdout near
 * 1 MiB, record the first error with its file, and stop the walk by returning false. The exit
 * status is 0 if anything matched, 1 if nothing matched and 2 on any error.
 */
#include "CliCommand.h"

#include "search/tvFolderWalker.h"
#include "search/tvOrderedSearch.h"
#include "search/TSearcher.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <string>

// Searches a folder the way the find-in-files window does ("Search in Directories") and prints
// FILE:LINE:SPOS-EPOS:LINE-TEXT for every match. Like the window, the first error (a bad pattern,
// an unreadable or binary file) ends the run; the matches printed before it stay. Files are
// searched on --jobs threads (all cores unless given); the output is the same as with one.
namespace {

constexpr int kFindBufSize = 30000; // the chunk size the find-in-files window uses

int findUsage(const char *message)
{
    std::fprintf(stderr, "ambrix-cli find: %s\nusage: ambrix-cli find [--case] [--words] [--recurse] "
                         "[--filter MASKS] [--jobs N] PATTERN DIR\n", message);
    return 2;
}

// One file's lines of output, or the error that ends the run there.
struct FileOutput
{
    std::string text;
    bool found = false;
    // This is set only when SetFileName or Execute fails for this file; its matches are still
    // printed before the run stops.
    QString error;
};

void appendMatch(std::string &out, const QByteArray &path, TSearcher &sender, int lineNo, int sPos, int ePos)
{
    const QByteArrayView line = sender.RawLine(); // as written, not folded
    char numbers[64];
    const int n = std::snprintf(numbers, sizeof numbers, ":%d:%d-%d:", lineNo, sPos, ePos);
    out.append(path.constData(), size_t(path.size()));
    out.append(numbers, size_t(n));
    out.append(line.data(), size_t(line.size()));
    out.push_back('\n');
}

int runFind(const QStringList &args)
{
    TSearchOptions options = 0;
    bool recurse = false;
    // Defaults to the thread count QThread reports; --jobs overrides it.
    int jobs = QThread::idealThreadCount();
    QString filter;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--case")) {
            options |= soCaseSensitive;
        } else if (a == QLatin1String("--words")) {
            options |= soWholeWord;
        } else if (a == QLatin1String("--recurse")) {
            recurse = true;
        } else if (a == QLatin1String("--filter")) {
            // The value is the next argument, even if that argument starts with "--".
            if (++i >= args.size())
                return findUsage("--filter needs a value");
            filter = args[i];
        } else if (a.startsWith(QLatin1String("--filter="))) {
            // "--filter=" is 9 characters long, so the rest of the argument is the mask list.
            filter = a.mid(9);
        } else if (a == QLatin1String("--jobs") || a.startsWith(QLatin1String("--jobs="))) {
            QString value;
            if (a == QLatin1String("--jobs")) {
                if (++i >= args.size())
                    return findUsage("--jobs needs a value");
                value = args[i];
            } else {
                // "--jobs=" is 7 characters long.
                value = a.mid(7);
            }
            bool ok = false;
            jobs = value.toInt(&ok);
            if (!ok || jobs < 1)
                return findUsage("--jobs needs a whole number of at least 1");
        } else if (a == QLatin1String("--")) {
            // Everything after a bare "--" is positional, so a pattern that starts with "--" can
            // still be given.
            positional += args.mid(i + 1);
            break;
        } else if (a.startsWith(QLatin1String("--"))) {
            return findUsage(qPrintable(QStringLiteral("unknown option %1").arg(a)));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2)
        return findUsage("expected PATTERN and DIR");
    const QString &pattern = positional[0];
    const QString &folder = positional[1];
    if (pattern.isEmpty())
        return findUsage("the pattern is empty");
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "ambrix-cli find: no such folder: %s\n", qPrintable(folder));
        return 2;
    }
    // An empty or blank filter searches only *.php files.
    if (filter.trimmed().isEmpty())
        filter = QStringLiteral("*.php");

    TSearcher searcher;
    searcher.SetBufSize(kFindBufSize);
    searcher.SetOptions(options);
    // Compiling here reports a bad pattern before the walk starts, and before any output.
    if (const TResult<void> compiled = searcher.SetPattern(pattern); !compiled) {
        std::fprintf(stderr, "ambrix-cli find: %s\n", qPrintable(compiled.error()));
        return 2;
    }

    std::string out;
    out.reserve(1 << 20);
    QByteArray currentPath;
    bool found = false;
    // Writes the buffer to stdout and empties it; it runs whenever the buffer nears 1 MiB and once
    // at the end.
    auto flush = [&out] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    QString error;

    if (jobs <= 1) {
        // The callback uses currentPath, so the path has to be set before each Execute.
        searcher.SetOnFound([&](TSearcher &sender, int lineNo, QByteArrayView, int sPos, int ePos) {
            found = true;
            appendMatch(out, currentPath, sender, lineNo, sPos, ePos);
            // Flushing once the buffer is within 4 KiB of 1 MiB sends output out while a long
            // search is still running.
            if (out.size() > (1 << 20) - 4096)
                flush();
        });
        TFolderWalker::Walk(folder, filter, recurse, [&](const QString &path) {
            // currentPath also serves the error message after the walk, if this file fails.
            currentPath = QFile::encodeName(path);
            TResult<void> searched = searcher.SetFileName(path);
            if (searched)
                searched = searcher.Execute();
            if (!searched) {
                error = searched.error();
                // Returning false ends the walk at the first file that fails.
                return false;
            }
            return true;
        });
    } else {
        // The walk goes on here; the workers search, and their output is written in walk order.
        TOrderedSearch<FileOutput> parallel(
            jobs,
            [&](TSearcher &worker) {
                // Each worker searcher is set up like the main one; the pattern already compiled
                // once above, so the result is not checked.
                worker.SetBufSize(kFindBufSize);
                worker.SetOptions(options);
                (void)worker.SetPattern(pattern); // compiled once above already
            },
            [](TSearcher &worker, const QString &path) {
                FileOutput result;
                const QByteArray encoded = QFile::encodeName(path);
                // The callback captures this call's result and encoded path, so each file's
                // matches go only into its own output.
                worker.SetOnFound([&](TSearcher &sender, int lineNo, QByteArrayView, int sPos, int ePos) {
                    result.found = true;
                    appendMatch(result.text, encoded, sender, lineNo, sPos, ePos);
                });
                TResult<void> searched = worker.SetFileName(path);
                if (searched)
                    searched = worker.Execute();
                if (!searched)
                    result.error = searched.error();
                return result;
            },
            [&](const QString &path, FileOutput &&result) {
                // A failing file's matches are added before its error stops the run, as in the
                // one-job path, where they are printed as found.
                found = found || result.found;
                out += result.text;
                if (out.size() > (1 << 20) - 4096)
                    flush();
                if (!result.error.isEmpty()) {
                    currentPath = QFile::encodeName(path);
                    error = result.error;
                    return false;
                }
                return true;
            });
        // Add's result is the walk's continue flag, so a stop from the consumer ends the walk;
        // Finish runs only when Walk returns true.
        if (TFolderWalker::Walk(folder, filter, recurse, [&](const QString &path) { return parallel.Add(path); }))
            parallel.Finish();
    }
    // Pending output is flushed before the error goes to stderr, so the matches found before the
    // failing file come first.
    flush();
    std::fflush(stdout);
    if (!error.isEmpty()) {
        // In both paths currentPath names the file whose search failed.
        std::fprintf(stderr, "ambrix-cli find: %s: %s\n", currentPath.constData(), qPrintable(error));
        return 2;
    }
    // A run with no error exits with 0 when at least one match was printed and 1 when there was
    // none.
    return found ? 0 : 1;
}

} // namespace

AMBRIX_CLI_COMMAND(find, "find", "find [--case] [--words] [--recurse] [--filter MASKS] [--jobs N] PATTERN DIR",
                   runFind);
