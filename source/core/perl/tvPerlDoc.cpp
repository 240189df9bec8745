/*
 * Finds Perl documentation for the word under the caret. TermAt picks the term, Queries lists the
 * perldoc calls to try, and TPerlDocLookup runs them one at a time through one TToolProcess. Each
 * finished perldoc run either moves to the next query or, once it returns POD, starts a second run
 * of perl that renders that POD to HTML. m_step and m_rendering tell onFinished which of the two
 * runs it is hearing from. perlop output is first cut down to the term's section by PodSection.
 */
#include "perl/tvPerlDoc.h"

#include <QRegularExpression>

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

bool isSigil(QChar c) { return c == QLatin1Char('$') || c == QLatin1Char('@') || c == QLatin1Char('%'); }

// A run of these characters is returned whole, so "=~" or "<=>" stays one term.
bool isOperatorChar(QChar c) { return QStringLiteral("=~!<>&|^*+-/.?").contains(c); }

// The level of a POD heading line: "=head1" 1 ... "=head4" 4, "=item" 5; 0 for any other line.
int headingLevel(const QString &line)
{
    // Only the one character after "=head" is read, so a "=head" without a digit gives 0.
    if (line.startsWith(QLatin1String("=head")) && line.size() > 5 && line.at(5).isDigit())
        return line.at(5).digitValue();
    if (line.startsWith(QLatin1String("=item")))
        return 5;
    return 0;
}

} // namespace

QString TPerlDoc::TermAt(const QString &line, int column)
{
    if (line.isEmpty())
        return QString();
    // Clamps the caret into the line so that a caret at the line's end reads its last character.
    int at = qBound(0, column, int(line.size()) - 1);
    // A caret just after a word still means that word.
    if (!isWordChar(line.at(at)) && !isSigil(line.at(at)) && at > 0 && isWordChar(line.at(at - 1)))
        --at;
    // A punctuation variable ($/, $^W, $;) is its sigil and what follows.
    if (at > 0 && isSigil(line.at(at - 1)) && !line.at(at).isSpace() && !isWordChar(line.at(at)))
        --at;
    else if (at > 1 && line.at(at - 1) == QLatin1Char('^') && isSigil(line.at(at - 2)))
        at -= 2;
    // From here c is the character the term is grown around: a word character, package separator
    // or sigil, else an operator character.
    const QChar c = line.at(at);
    if (isWordChar(c) || c == QLatin1Char(':') || isSigil(c)) {
        int start = at;
        int end = at;
        // A sigil on its own spans one character; the name after it is collected below from start
        // + 1.
        if (isSigil(c))
            end = start + 1;
        else {
            // Colons are taken along, so "File::Spec" grows into one name from a caret anywhere
            // inside it.
            while (start > 0 && (isWordChar(line.at(start - 1)) || line.at(start - 1) == QLatin1Char(':')))
                --start;
            while (end < line.size() && (isWordChar(line.at(end)) || line.at(end) == QLatin1Char(':')))
                ++end;
        }
        // The sigil of a variable stands before its name; "$_", "$0", "$/" and the like are one
        // punctuation or digit character after it.
        QChar sigil;
        // In "$ENV{HOME}" with the caret on N, start walks back to E, then the "$" before it
        // becomes the sigil and start moves onto it.
        if (isSigil(line.at(start)))
            sigil = line.at(start);
        else if (start > 0 && isSigil(line.at(start - 1)))
            sigil = line.at(--start);
        if (!sigil.isNull()) {
            int nameEnd = start + 1;
            // A caret needs a character after it; otherwise the last branch below takes the "^"
            // alone as the name.
            if (nameEnd < line.size() && line.at(nameEnd) == QLatin1Char('^') && nameEnd + 1 < line.size())
                nameEnd += 2; // $^W
            else if (nameEnd < line.size() && (isWordChar(line.at(nameEnd)) || line.at(nameEnd) == QLatin1Char(':'))) {
                while (nameEnd < line.size() && (isWordChar(line.at(nameEnd)) || line.at(nameEnd) == QLatin1Char(':')))
                    ++nameEnd;
            } else if (nameEnd < line.size() && !line.at(nameEnd).isSpace())
                ++nameEnd; // $_ is a word character; $/ $! $@ $; are not
            // An empty name, as with a sigil before a blank or at the line's end, gives no term at
            // all.
            QString name = line.mid(start + 1, nameEnd - start - 1);
            if (name.isEmpty())
                return QString();
            // An element names its aggregate: $ENV{...} is %ENV, $ARGV[...] is @ARGV.
            if (sigil == QLatin1Char('$') && nameEnd < line.size() && !name.startsWith(QLatin1Char('^'))) {
                if (line.at(nameEnd) == QLatin1Char('{') && name != QLatin1String("_"))
                    sigil = QLatin1Char('%');
                else if (line.at(nameEnd) == QLatin1Char('[') && name != QLatin1String("_"))
                    sigil = QLatin1Char('@');
            }
            return sigil + name;
        }
        QString word = line.mid(start, end - start);
        // Colons at either end, as in "Foo::" before a method, are dropped; a word made only of
        // colons becomes empty.
        while (word.startsWith(QLatin1Char(':')))
            word.remove(0, 1);
        while (word.endsWith(QLatin1Char(':')))
            word.chop(1);
        return word;
    }
    if (isOperatorChar(c)) {
        int start = at;
        int end = at + 1;
        while (start > 0 && isOperatorChar(line.at(start - 1)))
            --start;
        while (end < line.size() && isOperatorChar(line.at(end)))
            ++end;
        return line.mid(start, end - start);
    }
    return QString();
}

QList<TPerlDocQuery> TPerlDoc::Queries(const QString &term)
{
    QList<TPerlDocQuery> queries;
    if (term.isEmpty())
        return queries;
    // "substr" gives perlfunc, module, perlop and perlfaq queries, and "File::Spec" skips
    // perlfunc. "$_" gives perlvar, perlop and perlfaq, while "=~" gives only perlop and perlfaq.
    if (isSigil(term.at(0))) {
        queries << TPerlDocQuery{TPerlDocQuery::Variable, {QStringLiteral("-v"), term}, term + QStringLiteral(" (perlvar)")};
    } else if (isWordChar(term.at(0))) {
        if (!term.contains(QLatin1Char(':')))
            queries << TPerlDocQuery{TPerlDocQuery::Function, {QStringLiteral("-f"), term}, term + QStringLiteral(" (perlfunc)")};
        queries << TPerlDocQuery{TPerlDocQuery::Module, {term}, term};
    }
    // perlop is fetched whole with no term, and the lookup later cuts it down with PodSection.
    queries << TPerlDocQuery{TPerlDocQuery::Perlop, {QStringLiteral("perlop")}, term + QStringLiteral(" (perlop)")};
    // perldoc -q takes a regular expression: the term's own characters are escaped.
    queries << TPerlDocQuery{TPerlDocQuery::Faq, {QStringLiteral("-q"), QRegularExpression::escape(term)},
                             term + QStringLiteral(" (perlfaq)")};
    return queries;
}

QString TPerlDoc::PodSection(const QString &pod, const QString &term)
{
    const QStringList lines = pod.split(QLatin1Char('\n'));
    const QString escaped = QRegularExpression::escape(term);
    // A heading names the term when it stands there as a word of its own (C<term>, "term ",
    // "term/"), or an index entry X<term> follows it.
    const bool wordLike = !term.isEmpty() && isWordChar(term.at(0)) && isWordChar(term.back());
    // A word term must not be glued to a word character or sigil before it or a word character
    // after it, so "x" does not match inside "xor" or "$x". An operator term must stand between
    // blanks, angle brackets or parentheses, as in C<=~>.
    const QRegularExpression inHeading(wordLike ? QStringLiteral("(^|[^\\w$@%])%1(?!\\w)").arg(escaped)
                                                : QStringLiteral("(^|[\\s<(])%1($|[\\s>)])").arg(escaped));
    // The repeated angle brackets also accept the doubled form "X<< term >>", with blanks allowed
    // around the term.
    const QRegularExpression index(QStringLiteral("X<+\\s*%1\\s*>+").arg(escaped));
    // The heading that names the term, else the one whose section holds an index entry for it.
    int heading = -1;
    for (int i = 0; i < lines.size() && heading < 0; ++i) {
        const int level = headingLevel(lines.at(i));
        // The heading's text starts after "=item" (5 characters) or "=headN" (6).
        if (level != 0 && inHeading.match(lines.at(i).mid(level == 5 ? 5 : 6)).hasMatch())
            heading = i;
    }
    // This pass runs only when no heading names the term: the first index entry wins, together
    // with the nearest heading at or above it.
    for (int i = 0; i < lines.size() && heading < 0; ++i) {
        if (!index.match(lines.at(i)).hasMatch())
            continue;
        // Starts on the index line itself, so an index entry on a heading line picks that heading.
        for (int j = i; j >= 0 && heading < 0; --j)
            if (headingLevel(lines.at(j)) != 0)
                heading = j;
    }
    if (heading < 0)
        return QString();
    const int i = heading;
    const int level = headingLevel(lines.at(i));
    int end = i + 1;
    // An =item list ends with its =back too; nested lists inside the section are skipped over.
    int depth = 0;
    for (; end < lines.size(); ++end) {
        const QString &line = lines.at(end);
        // "=over" opens a nested list, whose =item and =back lines must not end the section.
        if (line.startsWith(QLatin1String("=over"))) {
            ++depth;
            continue;
        }
        if (line.startsWith(QLatin1String("=back"))) {
            // For an =item section, the =back at depth 0 closes the item's own list and ends the
            // section. For a =head section it is passed over, and depth stays 0.
            if (depth == 0 && level == 5)
                break;
            depth = qMax(0, depth - 1);
            continue;
        }
        const int other = headingLevel(line);
        // A line of the same or higher level ends the section only at the outer list level. =head2
        // ends at the next =head1 or =head2, and an =item ends at any heading.
        if (other != 0 && depth == 0 && other <= level) {
            // Several =item lines in a row share one description.
            if (other == 5 && level == 5 && end == i + 2 && lines.at(i + 1).trimmed().isEmpty())
                continue;
            break;
        }
    }
    QString section = lines.mid(i, end - i).join(QLatin1Char('\n'));
    // An =item only belongs inside a list, so an item section is wrapped in =over and =back before
    // it is rendered.
    if (level == 5)
        section = QStringLiteral("=over 4\n\n") + section + QStringLiteral("\n\n=back\n");
    return section;
}

TToolCommand TPerlDoc::RenderCommand(const QString &perl)
{
    // Pod::Simple::XHTML is part of perl's core; the body alone, the pane adds its own style.
    static const QString script = QStringLiteral(
        "use strict; use Pod::Simple::XHTML; binmode STDOUT, ':encoding(UTF-8)';"
        "my $p = Pod::Simple::XHTML->new; $p->html_header(''); $p->html_footer('');"
        "$p->index(0); $p->anchor_items(1); my $html = ''; $p->output_string(\\$html);"
        "local $/; my $pod = <STDIN>; $p->parse_string_document($pod); print $html;");
    // The POD itself arrives on standard input, set as the request's Input in render.
    return {perl, {QStringLiteral("-e"), script}};
}

TPerlDocLookup::TPerlDocLookup(QObject *parent)
    : QObject(parent)
{
    // Each perldoc or render run gets 20 seconds unless SetTimeLimitMs changes it.
    m_runner.SetTimeLimitMs(20000);
    connect(&m_runner, &TToolProcess::Finished, this, &TPerlDocLookup::onFinished);
    // A failed start ends the whole lookup at once instead of trying further queries. The term is
    // copied first so the signal still carries it if a receiver starts a new lookup.
    connect(&m_runner, &TToolProcess::StartFailed, this, [this](const QString &error) {
        const QString term = m_term;
        m_step = -1;
        m_rendering = false;
        emit NotFound(term, error);
    });
}

void TPerlDocLookup::Lookup(const QString &perldoc, const QString &perl, const QString &term)
{
    Cancel();
    m_perldoc = perldoc;
    m_perl = perl;
    m_term = term;
    m_queries = TPerlDoc::Queries(term);
    m_lastError.clear();
    // next() raises m_step from -1 to 0, the first query.
    m_step = -1;
    m_rendering = false;
    next();
}

void TPerlDocLookup::Cancel()
{
    m_step = -1;
    m_rendering = false;
    m_queries.clear();
    m_runner.Cancel();
}

void TPerlDocLookup::next()
{
    ++m_step;
    // Once every query is tried, the first real perldoc error is reported if there was one, else a
    // plain not-found message.
    if (m_step >= m_queries.size()) {
        const QString term = m_term;
        m_step = -1;
        emit NotFound(term, m_lastError.isEmpty() ? QStringLiteral("No documentation for \"%1\" was found.").arg(term)
                                                  : m_lastError);
        return;
    }
    TToolProcess::TRequest request;
    request.Program = m_perldoc;
    // -T: no pager; -u: the POD itself, which the renderer turns into HTML.
    request.Arguments = QStringList{QStringLiteral("-T"), QStringLiteral("-u")} + m_queries.at(m_step).Arguments;
    // When Start returns false the lookup stops here with m_step -1, and this function emits no
    // signal.
    if (!m_runner.Start(request)) {
        m_step = -1;
        return;
    }
}

void TPerlDocLookup::onFinished(const TToolOutput &output)
{
    // Output arriving after Cancel, or after the lookup has ended, is dropped.
    if (m_step < 0)
        return;
    // The second kind of run: the renderer's result answers the lookup either way, and no further
    // queries run.
    if (m_rendering) {
        m_rendering = false;
        // The step is saved because m_step is reset before the signal goes out.
        const int step = m_step;
        m_step = -1;
        if (!output.Succeeded() || output.StandardOutput.trimmed().isEmpty()) {
            emit NotFound(m_term, QString::fromUtf8(output.StandardError).trimmed());
            return;
        }
        emit Found(m_term, m_queries.at(step).Title, QString::fromUtf8(output.StandardOutput));
        return;
    }
    QByteArray pod = output.Succeeded() ? output.StandardOutput : QByteArray();
    // Only the first error is kept. perldoc's usual "No documentation" reply does not count as
    // one, so it leaves the plain message as the final report.
    if (!output.Succeeded() && !output.StandardError.trimmed().isEmpty() && m_lastError.isEmpty()
        && !output.StandardError.startsWith("No documentation"))
        m_lastError = QString::fromUtf8(output.StandardError).trimmed();
    // perlop is a whole manual page, so only the term's section is rendered. When no section
    // matches, the lookup moves on to the next query.
    if (!pod.isEmpty() && m_queries.at(m_step).Kind == TPerlDocQuery::Perlop)
        pod = TPerlDoc::PodSection(QString::fromUtf8(pod), m_term).toUtf8();
    if (pod.trimmed().isEmpty()) {
        next();
        return;
    }
    render(pod);
}

void TPerlDocLookup::render(const QByteArray &pod)
{
    const TToolCommand command = TPerlDoc::RenderCommand(m_perl);
    TToolProcess::TRequest request;
    request.Program = command.Program;
    request.Arguments = command.Arguments;
    request.Input = pod;
    // Set before Start, so the Finished this run leads to is read as rendered HTML rather than as
    // perldoc output.
    m_rendering = true;
    m_runner.Start(request);
}
