/*
 * Locates Perl modules for the editor. Static helpers pick a module name out of a line, map it to
 * a relative .pm path, search project and @INC folders, and build perl one-liners that print @INC
 * and every installed module. TPerlModuleIndex runs those one-liners per interpreter and caches
 * the results in m_inc and m_modules, keyed by interpreter path. @INC requests are queued as
 * waiters and served one interpreter at a time; the module list is fetched in the background and
 * announced through ModulesListed.
 */
#include "perl/tvPerlModules.h"

#include "run/tvSyntaxCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':'); }

} // namespace

bool TPerlModules::IsModuleName(const QString &name)
{
    // "File::Spec" matches, but "Foo::", "::Foo", "Foo:Bar" and names starting with a digit do
    // not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_]\\w*(::\\w+)*$"));
    return pattern.match(name).hasMatch();
}

QString TPerlModules::ModuleNameAt(const QString &line, int column)
{
    if (line.isEmpty() || column < 0)
        return QString();
    // A caret past the line's end reads the last character.
    int at = qMin(column, int(line.size()) - 1);
    if (!isNameChar(line.at(at)) && at > 0 && isNameChar(line.at(at - 1)))
        --at; // just after the name
    if (!isNameChar(line.at(at)))
        return QString();
    int start = at;
    int end = at;
    while (start > 0 && isNameChar(line.at(start - 1)))
        --start;
    while (end < line.size() && isNameChar(line.at(end)))
        ++end;
    // A variable ($Foo::bar) or a method's arrow is no module name.
    if (start > 0 && QStringLiteral("$@%&>").contains(line.at(start - 1)))
        return QString();
    QString name = line.mid(start, end - start);
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    while (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    if (!IsModuleName(name))
        return QString();
    // A name with a package separator counts as a module on its own. A single word counts only
    // after use, require or no, or after use parent/base, optionally with -norequire and an
    // opening qw bracket or quote; so "use strict" gives "strict" but "print strict" gives
    // nothing.
    if (name.contains(QLatin1String("::")))
        return name;
    static const QRegularExpression loader(QStringLiteral("\\b(use|require|no)\\s+$|\\b(use\\s+(parent|base))\\s+(-norequire\\s*,\\s*)?(qw\\s*[(/{\\[]\\s*|['\"])?$"));
    return loader.match(line.left(start)).hasMatch() ? name : QString();
}

QString TPerlModules::RelativePath(const QString &module)
{
    QString path = module;
    // "Foo::Bar" becomes "Foo/Bar.pm".
    path.replace(QLatin1String("::"), QLatin1String("/"));
    return path + QStringLiteral(".pm");
}

QStringList TPerlModules::SearchFolders(const QString &projectFolder, const QStringList &inc)
{
    QStringList folders;
    if (!projectFolder.isEmpty()) {
        const QDir project(projectFolder);
        // The project's own lib folders come first, so a copy of a module in the project is found
        // before an installed one.
        for (const QString &sub : {QStringLiteral("lib"), QStringLiteral("local/lib/perl5")})
            if (QFileInfo(project.filePath(sub)).isDir())
                folders << QDir::cleanPath(project.filePath(sub));
    }
    for (const QString &folder : inc)
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && !folders.contains(folder))
            folders << folder;
    return folders;
}

QString TPerlModules::FindModuleFile(const QString &module, const QStringList &folders)
{
    if (!IsModuleName(module))
        return QString();
    const QString relative = RelativePath(module);
    for (const QString &folder : folders) {
        const QFileInfo info(QDir(folder).filePath(relative));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

bool TPerlModules::WantsModuleName(const QString &textBeforeCaret, QString *prefix)
{
    // Matches at the line start or after ";" or "{". "use File::Sp" gives the prefix "File::Sp",
    // and "use " gives an empty prefix.
    static const QRegularExpression pattern(QStringLiteral("(^|[;{]\\s*|^\\s*)(use|require|no)\\s+([A-Za-z_][\\w:]*)?$"));
    const QRegularExpressionMatch match = pattern.match(textBeforeCaret);
    if (!match.hasMatch())
        return false;
    if (prefix)
        *prefix = match.captured(3);
    return true;
}

QStringList TPerlModules::ParseModuleList(const QByteArray &output)
{
    QStringList names;
    for (const QString &line : TSyntaxCheck::SplitOutput(output)) {
        const QString name = line.trimmed();
        if (IsModuleName(name))
            names << name;
    }
    // Names are ordered ignoring case, with a case-sensitive tie-break, so exact duplicates end up
    // adjacent for std::unique.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList TPerlModules::IncCommand()
{
    // grep { !ref } leaves out any references that @INC may hold, printing only folder strings.
    return {QStringLiteral("-e"), QStringLiteral("print map { \"$_\\n\" } grep { !ref } @INC")};
}

QStringList TPerlModules::ListCommand()
{
    // Folders inside another @INC folder (an arch folder below a version folder) would give their
    // modules a wrong prefix; a name is taken from the deepest @INC folder that holds the file.
    // "$d/": an @INC folder that is a link (Debian's perl/5.36) is walked too.
    return {QStringLiteral("-MFile::Find"), QStringLiteral("-e"),
            QStringLiteral("my @inc = sort { length $b <=> length $a } grep { !ref && $_ ne '.' && -d } @INC;"
                           "for my $d (@inc) { find({ no_chdir => 1, wanted => sub {"
                           " return unless /\\.pm\\z/; my ($root) = grep { index($File::Find::name, \"$_/\") == 0 } @inc;"
                           " return unless $root eq $d; my $n = substr($File::Find::name, length($d) + 1);"
                           " $n =~ s{/}{::}g; $n =~ s/\\.pm\\z//; print \"$n\\n\" } }, \"$d/\") }")};
}

TPerlModuleIndex::TPerlModuleIndex(QObject *parent)
    : QObject(parent)
{
    m_incRunner.SetTimeLimitMs(15000);
    m_listRunner.SetTimeLimitMs(120000);
    // Caches the answer for the interpreter just asked and calls back each of its waiters that has
    // a Context. Waiters for other interpreters are kept queued, and the next one is started.
    auto incDone = [this](const QStringList &inc) {
        const QString perl = m_incPerl;
        m_inc.insert(perl, inc);
        const QList<TWaiter> waiters = m_waiters;
        m_waiters.clear();
        for (const TWaiter &waiter : waiters) {
            if (waiter.Perl != perl) {
                m_waiters << waiter; // another interpreter: asked next
                continue;
            }
            if (waiter.Context)
                waiter.Done(inc);
        }
        startInc();
    };
    connect(&m_incRunner, &TToolProcess::Finished, this, [incDone](const TToolOutput &output) {
        QStringList inc;
        // A failed run caches an empty list, so that interpreter is not asked again.
        if (output.Succeeded())
            for (const QString &line : TSyntaxCheck::SplitOutput(output.StandardOutput))
                if (!line.isEmpty())
                    inc << line;
        incDone(inc);
    });
    connect(&m_incRunner, &TToolProcess::StartFailed, this, [incDone](const QString &) { incDone({}); });
    connect(&m_listRunner, &TToolProcess::Finished, this, [this](const TToolOutput &output) {
        // Whatever the run printed is cached, even after a failure, so Modules does not start
        // another listing for that interpreter.
        m_modules.insert(m_listPerl, TPerlModules::ParseModuleList(output.StandardOutput));
        emit ModulesListed(m_listPerl);
    });
    connect(&m_listRunner, &TToolProcess::StartFailed, this, [this](const QString &) {
        m_modules.insert(m_listPerl, {});
        emit ModulesListed(m_listPerl);
    });
}

void TPerlModuleIndex::SetTimeLimitMs(int milliseconds)
{
    m_incRunner.SetTimeLimitMs(milliseconds);
    m_listRunner.SetTimeLimitMs(milliseconds);
}

void TPerlModuleIndex::WithInc(const QString &perl, QObject *context, std::function<void(const QStringList &)> done)
{
    // A cached answer, even an empty one, is delivered at once and synchronously.
    const auto known = m_inc.constFind(perl);
    if (known != m_inc.constEnd()) {
        done(*known);
        return;
    }
    m_waiters << TWaiter{perl, context, std::move(done)};
    startInc();
}

void TPerlModuleIndex::startInc()
{
    // Only one @INC run at a time; incDone starts the next queued interpreter when the current run
    // ends.
    if (m_incRunner.IsRunning() || m_waiters.isEmpty())
        return;
    m_incPerl = m_waiters.first().Perl;
    if (m_inc.contains(m_incPerl)) { // answered meanwhile
        const QStringList inc = m_inc.value(m_incPerl);
        const QList<TWaiter> waiters = m_waiters;
        m_waiters.clear();
        for (const TWaiter &waiter : waiters) {
            if (waiter.Perl == m_incPerl) {
                if (waiter.Context)
                    waiter.Done(inc);
            } else {
                m_waiters << waiter;
            }
        }
        startInc();
        return;
    }
    m_incRunner.Start({m_incPerl, TPerlModules::IncCommand(), QString(), QByteArray(), false});
}

QStringList TPerlModuleIndex::Modules(const QString &perl)
{
    const auto known = m_modules.constFind(perl);
    if (known != m_modules.constEnd())
        return *known;
    // Only one listing runs at a time. A request for another interpreter meanwhile gets an empty
    // list and starts nothing, so the caller must ask again after ModulesListed.
    if (!m_listRunner.IsRunning()) {
        m_listPerl = perl;
        m_listRunner.Start({perl, TPerlModules::ListCommand(), QString(), QByteArray(), false});
    }
    // The result stays empty until ModulesListed reports this interpreter.
    return {};
}
