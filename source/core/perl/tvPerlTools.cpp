/*
 * Builds the command lines for perltidy and perlcritic, finds those programs and their profiles,
 * and turns what they print into Output lines and violations. A caller locates a program with
 * FindTool and a profile with FindRcFile, runs the TToolCommand it gets from TidyCommand or
 * CriticCommand, then hands the output to TidyErrorLines, KeepFinalBreak or ParseCriticOutput.
 * CriticOutputLine writes the "file:line:column: [" form that ParseOutputReference reads back when
 * an Output line is followed. MapLines keeps marks on their lines after perltidy rewrote a text:
 * first by a diff that ignores blanks, then by common prefixes inside the gaps the diff leaves.
 */
#include "perl/tvPerlTools.h"

#include "diff/HashUnit.h"
#include "diff/TDiff.h"
#include "diff/tvCompareRows.h"
#include "run/tvSyntaxCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdint>
#include <vector>

QString TPerlTools::ProgramName(TPerlTool tool)
{
    // The switch names every enumerator; a value outside the enum falls through to the empty
    // string below.
    switch (tool) {
    case TPerlTool::Tidy:
        return QStringLiteral("perltidy");
    case TPerlTool::Critic:
        return QStringLiteral("perlcritic");
    case TPerlTool::Doc:
        return QStringLiteral("perldoc");
    }
    return QString();
}

QString TPerlTools::PackageName(TPerlTool tool)
{
    switch (tool) {
    case TPerlTool::Tidy:
        return QStringLiteral("perltidy");
    case TPerlTool::Critic:
        return QStringLiteral("libperl-critic-perl");
    case TPerlTool::Doc:
        return QStringLiteral("perl-doc");
    }
    return QString();
}

QString TPerlTools::MissingToolMessage(TPerlTool tool)
{
    // Both %2 take the package name, so for Critic the text ends "package libperl-critic-perl
    // (apt-get install libperl-critic-perl)."
    return QStringLiteral("%1 was found neither beside the Perl interpreter nor on the search path. "
                          "Install the Debian package %2 (apt-get install %2).")
        .arg(ProgramName(tool), PackageName(tool));
}

QString TPerlTools::FindTool(TPerlTool tool, const QString &interpreter, const QString &pathList)
{
    const QString name = ProgramName(tool);
    if (!interpreter.isEmpty()) {
        // For an interpreter "/opt/perl/bin/perl" this looks at "/opt/perl/bin/perltidy"; only a
        // regular, executable file counts, otherwise the search path is tried.
        const QString beside = QFileInfo(interpreter).absoluteDir().filePath(name);
        const QFileInfo info(beside);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    // An empty pathList means the process's PATH; empty entries such as the one in "a::b" are
    // dropped, and findExecutable returns empty when no folder holds the program.
    const QString path = pathList.isEmpty() ? qEnvironmentVariable("PATH") : pathList;
    return QStandardPaths::findExecutable(name, path.split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

QString TPerlTools::FindRcFile(const QString &rcName, const QString &chosen, const QString &projectFolder,
                               const QString &homeFolder)
{
    // A chosen file that does not exist gives empty, without falling back to the project or home
    // folder.
    if (!chosen.isEmpty())
        return QFileInfo(chosen).isFile() ? QFileInfo(chosen).absoluteFilePath() : QString();
    // The project folder wins over the home folder; an empty folder is skipped rather than looked
    // up in the current directory.
    for (const QString &folder : {projectFolder, homeFolder}) {
        if (folder.isEmpty())
            continue;
        const QFileInfo info(QDir(folder).filePath(rcName));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

TToolCommand TPerlTools::TidyCommand(const QString &perltidy, const QString &rcFile)
{
    // -st/-se keep every result off the disk (no .tdy, .ERR or .LOG files beside anything).
    QStringList arguments{QStringLiteral("-st"), QStringLiteral("-se")};
    // -npro turns perltidy's own profile search off; a profile is passed as the single argument
    // "--profile=path".
    arguments << (rcFile.isEmpty() ? QStringLiteral("-npro") : QStringLiteral("--profile=") + rcFile);
    return {perltidy, arguments};
}

QList<TOutputLine> TPerlTools::TidyErrorLines(const QByteArray &errorOutput, const QString &documentName,
                                              int firstLine)
{
    // perltidy names input lines as "<stdin>:N:"; what follows that prefix becomes the message.
    static const QRegularExpression numbered(QStringLiteral("^<stdin>:(\\d+):"));
    QList<TOutputLine> lines;
    for (const QString &raw : TSyntaxCheck::SplitOutput(errorOutput)) {
        if (raw.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = numbered.match(raw);
        if (match.hasMatch()) {
            const int line = match.captured(1).toInt() + firstLine;
            lines << TOutputLine{QStringLiteral("%1:%2:%3").arg(documentName).arg(line).arg(raw.mid(match.capturedLength())),
                                 olcError, line, 0};
        } else {
            QString text = raw;
            if (text.startsWith(QLatin1String("<stdin>")))
                text.replace(0, 7, documentName);
            lines << TOutputLine{text, olcOther, 0, 0};
        }
    }
    return lines;
}

QString TPerlTools::KeepFinalBreak(const QString &original, const QString &tidied)
{
    QString result = tidied;
    // Only an original without a final break changes anything: then every trailing break goes, so
    // "x;\n\n" becomes "x;". An original ending in a break gets tidied back unchanged.
    if (!original.endsWith(QLatin1Char('\n')))
        while (result.endsWith(QLatin1Char('\n')))
            result.chop(1);
    return result;
}

TToolCommand TPerlTools::CriticCommand(const QString &perlcritic, int severity, const QString &rcFile,
                                       const QString &file)
{
    // The severity is clamped, so 0 becomes 1 and 9 becomes 5; the --verbose format prints line,
    // column, severity, policy and message in the form ParseCriticLine matches.
    QStringList arguments{QStringLiteral("--nocolor"), QStringLiteral("--severity"),
                          QString::number(qBound(1, severity, 5)), QStringLiteral("--verbose"),
                          QStringLiteral("%l:%c:%s: [%p] %m\\n")};
    // --noprofile keeps perlcritic from looking for a profile of its own when none was found.
    if (rcFile.isEmpty())
        arguments << QStringLiteral("--noprofile");
    else
        arguments << QStringLiteral("--profile") << rcFile;
    // "--" ends the options, so a file name starting with "-" is not read as one.
    arguments << QStringLiteral("--") << file;
    return {perlcritic, arguments};
}

std::optional<TCriticViolation> TPerlTools::ParseCriticLine(const QString &line)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+):(\\d+):(\\d):\\s+\\[([^\\]]+)\\]\\s*(.*)$"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    TCriticViolation violation;
    violation.Line = match.captured(1).toInt();
    violation.Column = match.captured(2).toInt();
    violation.Severity = match.captured(3).toInt();
    violation.Policy = match.captured(4);
    violation.Message = match.captured(5).trimmed();
    // A line number of 0 passes the pattern but is rejected here.
    if (violation.Line <= 0)
        return std::nullopt;
    return violation;
}

QList<TCriticViolation> TPerlTools::ParseCriticOutput(const QByteArray &output)
{
    QList<TCriticViolation> violations;
    // Any line the pattern does not match is dropped.
    for (const QString &line : TSyntaxCheck::SplitOutput(output))
        if (const auto violation = ParseCriticLine(line))
            violations << *violation;
    return violations;
}

QString TPerlTools::CriticOutputLine(const QString &file, const TCriticViolation &violation)
{
    // Severity is left out; ParseOutputReference reads this form back.
    return QStringLiteral("%1:%2:%3: [%4] %5")
        .arg(file)
        .arg(violation.Line)
        .arg(violation.Column)
        .arg(violation.Policy, violation.Message);
}

std::optional<TPerlTools::TReference> TPerlTools::ParseOutputReference(const QString &line)
{
    // The file is everything up to the last ":line:column: [" so that a name holding colons stays whole.
    static const QRegularExpression pattern(QStringLiteral("^(.*):(\\d+):(\\d+): \\["));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool lineOk = false;
    bool columnOk = false;
    // toInt fails on a number too large for int, which the ok flags catch along with a line of 0.
    TReference reference{match.captured(1), match.captured(2).toInt(&lineOk), match.captured(3).toInt(&columnOk)};
    if (!lineOk || !columnOk || reference.Line <= 0)
        return std::nullopt;
    return reference;
}

QVector<int> TPerlTools::MapLines(const QStringList &oldLines, const QStringList &newLines)
{
    // The compare window's engine, with blanks ignored: a reindented line is the same line.
    std::vector<uint32_t> hashes1;
    std::vector<uint32_t> hashes2;
    hashes1.reserve(size_t(oldLines.size()));
    hashes2.reserve(size_t(newLines.size()));
    for (const QString &line : oldLines)
        hashes1.push_back(HashLine(line, false, true));
    for (const QString &line : newLines)
        hashes2.push_back(HashLine(line, false, true));
    // Every old line starts as unmatched (-1).
    QVector<int> map(oldLines.size(), -1);
    TDiff diff;
    if (!diff.Compare(hashes1, hashes2))
        return map; // beyond the engine's bound: the marks go, the text is still right
    // Only rows marked as the same line in both texts fill the map; inserted, deleted and changed
    // rows keep -1 for the pass below.
    for (const TCompareRow &row : BuildCompareRows(diff.Changes(), int(oldLines.size()), int(newLines.size()), false))
        if (row.Kind == rkSame && row.Line1 >= 0 && row.Line2 >= 0)
            map[row.Line1] = row.Line2;

    // A line that was split or joined, or lost only its end ("return $x}" -> "return $x;"),
    // keeps its place on the line between the same neighbours that begins like it.
    auto squeeze = [](const QString &line) {
        QString s;
        for (QChar ch : line)
            if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t'))
                s += ch;
        return s;
    };
    // Walks runs of unmatched old lines; each run is matched only against new lines strictly
    // between the new positions of its matched neighbours, so the map stays increasing.
    int i = 0;
    while (i < map.size()) {
        if (map.at(i) >= 0) {
            ++i;
            continue;
        }
        int gapEnd = i;
        while (gapEnd < map.size() && map.at(gapEnd) < 0)
            ++gapEnd;
        // The old line before a run is always mapped (the outer loop stops only on an unmatched
        // line after a mapped one, or at 0), so candidates start right after its new line.
        int next = i == 0 ? 0 : map.at(i - 1) + 1;
        // A run reaching the end of the old text may use new lines up to the end.
        const int limit = gapEnd < map.size() ? map.at(gapEnd) : int(newLines.size());
        for (int old = i; old < gapEnd; ++old) {
            const QString a = squeeze(oldLines.at(old));
            // A line of blanks only is never matched here.
            if (a.isEmpty())
                continue;
            int best = -1;
            qsizetype bestLength = 0;
            for (int j = next; j < limit; ++j) {
                const QString b = squeeze(newLines.at(j));
                qsizetype common = 0;
                while (common < a.size() && common < b.size() && a.at(common) == b.at(common))
                    ++common;
                const qsizetype shorter = qMin(a.size(), b.size());
                // A candidate needs a common prefix of at least 4 characters, or one as long as
                // the shorter line: "return$x}" and "return$x;" share 8, "}" and "};" share 1,
                // which is the shorter. The longest wins, the earliest on a tie.
                if (common > bestLength && (common >= 4 || (common > 0 && common == shorter))) {
                    best = j;
                    bestLength = common;
                }
            }
            if (best >= 0) {
                map[old] = best;
                // Later lines of the run may only take new lines after this one, which keeps the
                // order.
                next = best + 1;
            }
        }
        i = gapEnd;
    }
    return map;
}
