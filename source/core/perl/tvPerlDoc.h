#pragma once

#include "perl/tvPerlTools.h"
#include "run/tvToolProcess.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// One place perldoc may hold a term's documentation.
struct TPerlDocQuery
{
    enum TKind { Function, Variable, Module, Perlop, Faq };
    TKind Kind = Function;
    QStringList Arguments; // perldoc's arguments after the fixed "-T -u"
    QString Title;         // what the pane's caption says, "substr (perlfunc)"

    bool operator==(const TPerlDocQuery &) const = default;
};

class TPerlDoc
{
public:
    TPerlDoc() = delete;

    // The term under the caret (column counts characters): a variable with its sigil ("$_",
    // "@ARGV"; "$ENV{" gives "%ENV", "$x[" gives "@x"), a name with its package separators
    // ("File::Spec", "substr"), else a run of operator characters ("=~"). Empty on a blank.
    static QString TermAt(const QString &line, int column);
    // Where to look, in order: a variable in perlvar; a name in perlfunc, then as a module (or
    // pragma); then the sections of perlop that index it, then the questions of perlfaq.
    static QList<TPerlDocQuery> Queries(const QString &term);
    // The section of a POD text whose heading or index entry (X<...>) names term: from that
    // =item or =head line to the next one of the same or a higher level. Empty when none does.
    static QString PodSection(const QString &pod, const QString &term);
    // perl turning the POD on its standard input into an HTML body on its standard output.
    static TToolCommand RenderCommand(const QString &perl);
};

// Looks a term up through perldoc and renders what it finds, each step a process of its own off
// the window's thread. One lookup at a time: a new one cancels the running one. Cancel ends it
// without a report; each step ends after the time limit and the lookup goes on with the next place.
class TPerlDocLookup : public QObject
{
    Q_OBJECT
public:
    explicit TPerlDocLookup(QObject *parent = nullptr);

    void SetTimeLimitMs(int milliseconds) { m_runner.SetTimeLimitMs(milliseconds); }
    // perldoc and perl found beforehand (TPerlTools::FindTool, TSyntaxCheck::ResolveInterpreter).
    void Lookup(const QString &perldoc, const QString &perl, const QString &term);
    void Cancel();
    bool IsRunning() const { return m_runner.IsRunning() || m_step >= 0; }

signals:
    void Found(const QString &term, const QString &title, const QString &html);
    // Nothing held the term (or perldoc could not run): the caller falls back to its online help.
    void NotFound(const QString &term, const QString &reason);

private:
    void next();
    void onFinished(const TToolOutput &output);
    void render(const QByteArray &pod);

    TToolProcess m_runner;
    QString m_perldoc;
    QString m_perl;
    QString m_term;
    QList<TPerlDocQuery> m_queries;
    int m_step = -1;        // the query running; -1 idle
    bool m_rendering = false;
    QString m_lastError;
};
