#pragma once

#include "run/tvToolProcess.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Classes of the lines an interpreter prints during a check; the values are the Output window's
// picture indexes.
enum TOutputLineClass { olcSuccess = 0, olcError = 1, olcWarning = 2, olcOther = 3 };

struct TLineReference
{
    QString File;
    int Line = 0;
};

// A line for the Output window whose class and place its producer knows (a tool's report rather
// than the interpreter's text): Line 0 = the line leads nowhere.
struct TOutputLine
{
    QString Text;
    TOutputLineClass Class = olcOther;
    int Line = 0;   // 1-based
    int Column = 0; // 1-based; 0 = the line's start
};

class TSyntaxCheck
{
public:
    TSyntaxCheck() = delete;

    // The interpreter switch for a check level 0..3 ("-cwT", "-cT", "-cw", "-c"); empty otherwise.
    static QString SwitchForLevel(int level);
    // First of: "syntax ok", "error", "warning" anywhere in the line, letter case ignored.
    static TOutputLineClass ClassifyLine(const QString &line);
    // "at FILE line N": the file (greedy) and the line number. A reference whose digits are missing
    // or out of range is no reference, so a click on it moves nothing. Perl's note of the input
    // it was reading (", <$fh> line 3" or "chunk 3" after the place) is not taken for the place.
    static std::optional<TLineReference> ParseLineReference(const QString &line);
    // Splits output at CR LF, CR or LF and drops zero bytes; the last line counts even without a
    // terminator. Lines are decoded as UTF-8.
    static QStringList SplitOutput(const QByteArray &output);
    // The interpreter to run: `configured` when it names an existing executable file; when it is
    // empty, "perl" found on the search path (pathList as in $PATH; empty = the process's PATH).
    // Empty when there is none, and the caller asks the user to set one.
    static QString ResolveInterpreter(const QString &configured, const QString &pathList = QString());
};

// Runs one syntax check at a time, hidden, standard output and error joined, nothing on standard
// input, and reports every line when the interpreter has ended. A request while a check runs is
// refused (Start returns false) and the running check goes on; the caller ignores the refusal.
class TSyntaxChecker : public QObject
{
    Q_OBJECT
public:
    explicit TSyntaxChecker(QObject *parent = nullptr);
    ~TSyntaxChecker() override;

    bool IsRunning() const { return m_runner.IsRunning(); }
    bool Start(const QString &interpreter, const QString &switches, const QString &script);

    // A check that prints nothing and never ends would block every later one: after this long it
    // is ended and what it printed is reported. 0 = no limit.
    void SetTimeLimitMs(int milliseconds) { m_runner.SetTimeLimitMs(milliseconds); }

    // The program and arguments Start runs (the switch is left out when empty).
    static QStringList CommandLine(const QString &interpreter, const QString &switches, const QString &script);

signals:
    void Finished(const QStringList &lines);
    // The interpreter could not be started; no Finished follows and earlier results stand.
    void StartFailed(const QString &errorText);

private:
    TToolProcess m_runner;
};
