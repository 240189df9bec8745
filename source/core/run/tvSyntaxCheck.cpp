/*
 * Supports a Perl syntax check. It picks the interpreter and its switch, runs them through
 * TToolProcess with both outputs merged, and turns the printed bytes into lines that can be
 * classified and linked to a file position. TSyntaxChecker only relays: each Finished from the
 * runner is split into lines, and start failures pass through unchanged.
 */
#include "run/tvSyntaxCheck.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

QString TSyntaxCheck::SwitchForLevel(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("-cwT");
    case 1:
        return QStringLiteral("-cT");
    case 2:
        return QStringLiteral("-cw");
    case 3:
        return QStringLiteral("-c");
    default:
        return QString();
    }
}

TOutputLineClass TSyntaxCheck::ClassifyLine(const QString &line)
{
    // The order matters: a line holding both "syntax OK" and "error" counts as success, and one
    // holding "error" and "warning" counts as an error.
    if (line.contains(QLatin1String("syntax ok"), Qt::CaseInsensitive))
        return olcSuccess;
    if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
        return olcError;
    if (line.contains(QLatin1String("warning"), Qt::CaseInsensitive))
        return olcWarning;
    return olcOther;
}

std::optional<TLineReference> TSyntaxCheck::ParseLineReference(const QString &line)
{
    static const QRegularExpression pattern(QStringLiteral("at (.*) line ([0-9]*)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    QString file = match.captured(1);
    QString digits = match.captured(2);
    // Perl names the input it was reading after the place: "at FILE line 8, <$fh> line 3." The
    // greedy file would swallow the place, so the place before the handle counts.
    static const QRegularExpression inputSuffix(QStringLiteral("^(.*) line ([0-9]+), <[^<>]*>$"));
    if (const QRegularExpressionMatch inner = inputSuffix.match(file); inner.hasMatch()) {
        file = inner.captured(1);
        digits = inner.captured(2);
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number <= 0)
        return std::nullopt;
    return TLineReference{file, number};
}

QStringList TSyntaxCheck::SplitOutput(const QByteArray &output)
{
    QStringList lines;
    QByteArray current;
    bool open = false; // a line has begun and not yet ended
    for (qsizetype i = 0; i < output.size(); ++i) {
        const char c = output.at(i);
        if (c == '\r' || c == '\n') {
            lines << QString::fromUtf8(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < output.size() && output.at(i + 1) == '\n')
                ++i;
        } else if (c != '\0') {
            current += c;
            open = true;
        } else {
            open = true;
        }
    }
    if (open)
        lines << QString::fromUtf8(current);
    return lines;
}

QString TSyntaxCheck::ResolveInterpreter(const QString &configured, const QString &pathList)
{
    if (!configured.isEmpty()) {
        const QFileInfo info(configured);
        // A configured path that is not an executable file gives an empty result instead of
        // falling back to a PATH search.
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    const QString path = pathList.isEmpty() ? qEnvironmentVariable("PATH") : pathList;
    // Entries are separated by colons as in $PATH; empty entries are skipped rather than standing
    // for the current folder.
    return QStandardPaths::findExecutable(QStringLiteral("perl"), path.split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

TSyntaxChecker::TSyntaxChecker(QObject *parent)
    : QObject(parent)
{
    connect(&m_runner, &TToolProcess::Finished, this,
            [this](const TToolOutput &output) { emit Finished(TSyntaxCheck::SplitOutput(output.StandardOutput)); });
    connect(&m_runner, &TToolProcess::StartFailed, this, &TSyntaxChecker::StartFailed);
}

TSyntaxChecker::~TSyntaxChecker() = default;

QStringList TSyntaxChecker::CommandLine(const QString &interpreter, const QString &switches, const QString &script)
{
    QStringList command{interpreter};
    if (!switches.isEmpty())
        command << switches;
    command << script;
    return command;
}

bool TSyntaxChecker::Start(const QString &interpreter, const QString &switches, const QString &script)
{
    const QStringList command = CommandLine(interpreter, switches, script);
    TToolProcess::TRequest request;
    request.Program = command.first();
    request.Arguments = command.mid(1);
    // Perl runs in the script's own folder.
    request.WorkingFolder = QFileInfo(script).absolutePath();
    request.MergeChannels = true;
    // Returns false, and starts nothing, while an earlier check is still running.
    return m_runner.Start(request);
}
