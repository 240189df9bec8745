#pragma once

#include "base/TResult.h"
#include "run/tvSyntaxCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The Perl tools Ambrix runs beside the interpreter, with the Debian package that brings each.
enum class TPerlTool { Tidy, Critic, Doc };

// One line of perlcritic's report.
struct TCriticViolation
{
    int Line = 0;   // 1-based
    int Column = 0; // 1-based
    int Severity = 0;
    QString Policy; // without the "Perl::Critic::Policy::" prefix
    QString Message;

    bool operator==(const TCriticViolation &) const = default;
};

// A program with its arguments.
struct TToolCommand
{
    QString Program;
    QStringList Arguments;
};

class TPerlTools
{
public:
    TPerlTools() = delete;

    static QString ProgramName(TPerlTool tool);  // "perltidy", "perlcritic", "perldoc"
    static QString PackageName(TPerlTool tool);  // "perltidy", "libperl-critic-perl", "perl-doc"
    // "perltidy was not found ... Install the Debian package perltidy ...".
    static QString MissingToolMessage(TPerlTool tool);

    // The tool's program: first in the folder of the interpreter (a perlbrew or local Perl keeps
    // its scripts there), then on the search path (pathList as in $PATH; empty = the process's
    // PATH). Empty when there is none.
    static QString FindTool(TPerlTool tool, const QString &interpreter, const QString &pathList = QString());

    // The resource file to use: the chosen one when set (empty when it does not exist), else
    // rcName in the project folder, else in the home folder; empty when there is none.
    static QString FindRcFile(const QString &rcName, const QString &chosen, const QString &projectFolder,
                              const QString &homeFolder);

    // perltidy reading standard input and writing the result to standard output and its errors to
    // standard error, with rcFile as its profile (none: no profile at all, not even the defaults'
    // search, so that the result does not depend on the folder it runs in).
    static TToolCommand TidyCommand(const QString &perltidy, const QString &rcFile);
    // perltidy still prints a text when it finds an error (exit code 2) or cannot run (1); only
    // exit code 0 gives a text to take.
    static bool TidySucceeded(int exitCode) { return exitCode == 0; }
    // perltidy's error lines as Output lines, "<stdin>" replaced by the document's name; a line
    // that names a line of the input ("<stdin>:12: ...") leads to it, counted from firstLine
    // (0-based) of the document when a selection was tidied.
    static QList<TOutputLine> TidyErrorLines(const QByteArray &errorOutput, const QString &documentName,
                                             int firstLine = 0);

    // perltidy ends its text with a line break; a text that had none at its end (the last line
    // of a document, a selection to the end) gets none back. A selection keeps its place in the
    // code without our help: perltidy takes the starting indentation from its first line.
    static QString KeepFinalBreak(const QString &original, const QString &tidied);

    // perlcritic on file at severity 1..5, one violation a line in the form ParseCriticLine reads.
    static TToolCommand CriticCommand(const QString &perlcritic, int severity, const QString &rcFile,
                                      const QString &file);
    static std::optional<TCriticViolation> ParseCriticLine(const QString &line);
    static QList<TCriticViolation> ParseCriticOutput(const QByteArray &output);
    // The Output line of a violation: "file:line:column: [Policy] text".
    static QString CriticOutputLine(const QString &file, const TCriticViolation &violation);
    // The reference such a line names (file, line, column); nullopt for any other line.
    struct TReference
    {
        QString File;
        int Line = 0;
        int Column = 0;
    };
    static std::optional<TReference> ParseOutputReference(const QString &line);

    // Where the lines of a text went after a reformatting: for each old line the new line that
    // holds the same text apart from blanks (-1 when it has none). Lines are matched in order
    // (a longest common subsequence), so a moved line is not followed.
    static QVector<int> MapLines(const QStringList &oldLines, const QStringList &newLines);
};
