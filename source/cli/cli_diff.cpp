/*
 * Implements the diff sub-command. Both files are read whole, one after the other, and each is
 * reduced to one hash per line, so only the two hash vectors reach TDiff. The options affect only
 * the hashing through HashLine, so lines that differ only in case or blanks can get equal hashes.
 * The change records are built into one string and written at once. The exit status is 0 for no
 * changes, 1 for differences and 2 for any error.
 */
#include "CliCommand.h"

#include "diff/TDiff.h"
#include "diff/HashUnit.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Compares two files line by line and prints the change records, one per line:
// KIND INDEX1 INDEX2 COUNT (0-based line indexes, KIND add, delete or modify).
namespace {

int diffUsage(const char *message)
{
    std::fprintf(stderr, "ambrix-cli diff: %s\nusage: ambrix-cli diff [--ignore-case] [--ignore-blanks] FILE1 FILE2\n",
                 message);
    return 2;
}

// Lines end at LF, CR LF or a lone CR; a final terminator does not start another line.
std::vector<uint32_t> hashLines(const QByteArray &data, bool ignoreCase, bool ignoreBlanks)
{
    std::vector<uint32_t> hashes;
    const char *p = data.constData();
    const char *end = p + data.size();
    // A single scan picks the splitting method: with no CR anywhere, memchr jumps from LF to LF;
    // otherwise a byte loop stops at either terminator.
    const bool hasCr = std::memchr(p, '\r', size_t(data.size())) != nullptr;
    // The reserve guesses one line per 32 bytes plus 16, e.g. 3200 bytes reserve 116 hashes.
    hashes.reserve(size_t(data.size() / 32 + 16));
    while (p < end) {
        const char *t;
        if (hasCr) {
            t = p;
            while (t < end && *t != '\n' && *t != '\r')
                ++t;
        } else {
            t = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!t)
                t = end;
        }
        hashes.push_back(HashLine(QByteArrayView(p, t - p), ignoreCase, ignoreBlanks));
        // CR followed by LF counts as one terminator: "a\r\nb" stops at the CR, steps over the LF
        // and gives two lines, not three.
        if (t < end && *t == '\r' && t + 1 < end && t[1] == '\n')
            ++t;
        p = t + 1;
    }
    return hashes;
}

bool readWhole(const QString &name, QByteArray &data)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ambrix-cli diff: cannot open %s: %s\n", qPrintable(name), qPrintable(file.errorString()));
        return false;
    }
    data = file.readAll();
    // readAll reports failure only through error(), so a read error after a successful open is
    // caught here.
    if (file.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "ambrix-cli diff: cannot read %s: %s\n", qPrintable(name), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

int runDiff(const QStringList &args)
{
    bool ignoreCase = false;
    bool ignoreBlanks = false;
    QStringList files;
    for (const QString &a : args) {
        // Options may come before or after the file names; any argument that does not start with
        // "--" counts as a file.
        if (a == QLatin1String("--ignore-case"))
            ignoreCase = true;
        else if (a == QLatin1String("--ignore-blanks"))
            ignoreBlanks = true;
        else if (a.startsWith(QLatin1String("--")))
            return diffUsage(qPrintable(QStringLiteral("unknown option %1").arg(a)));
        else
            files << a;
    }
    if (files.size() != 2)
        return diffUsage("expected FILE1 and FILE2");

    // Only the hashes take part in the comparison: one text is held at a time.
    QByteArray text;
    if (!readWhole(files[0], text))
        return 2;
    const std::vector<uint32_t> hashes1 = hashLines(text, ignoreCase, ignoreBlanks);
    text = QByteArray();
    if (!readWhole(files[1], text))
        return 2;
    const std::vector<uint32_t> hashes2 = hashLines(text, ignoreCase, ignoreBlanks);
    text = QByteArray();

    TDiff diff;
    // Compare returns false when the input exceeds TDiff's limit, and the message reports that
    // limit.
    if (!diff.Compare(hashes1, hashes2)) {
        std::fprintf(stderr, "ambrix-cli diff: the files are too large to compare (more than %d lines)\n",
                     TDiff::MaxDiagonals);
        return 2;
    }
    // Kind indexes this array directly, so the values 0, 1 and 2 print as add, delete and modify.
    static const char *const kinds[] = {"add", "delete", "modify"};
    std::string out;
    for (const TDiffChange &c : diff.Changes()) {
        char line[96];
        // 96 bytes hold the longest record: "modify", three numbers of up to 11 characters each,
        // the separators and the newline.
        const int n = std::snprintf(line, sizeof line, "%s %d %d %d\n", kinds[c.Kind], c.Index1, c.Index2, c.LineCount);
        out.append(line, size_t(n));
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return diff.Count() == 0 ? 0 : 1;
}

} // namespace

AMBRIX_CLI_COMMAND(diff, "diff", "diff [--ignore-case] [--ignore-blanks] FILE1 FILE2", runDiff);
