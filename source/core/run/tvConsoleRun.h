#pragma once

#include "base/TResult.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr const char *cProcessRunningText = "Cannot perform this operation when process is running";
inline constexpr const char *cPressEnterText = "Press Enter to close this window...";

// A terminal emulator and the arguments that make it run one program with its arguments.
struct TTerminal
{
    QString Program;          // full path
    QStringList ExecuteArgs;  // placed before the program to run
};

class TConsoleRun
{
public:
    TConsoleRun() = delete;

    // What a user typed into a switches or arguments field, split into words the way a POSIX shell
    // splits them: blanks separate, '...' keeps everything, "..." keeps everything but a backslash
    // before $ ` " \ or a line break, and a backslash outside quotes keeps the next character.
    // Nothing is expanded: no variables, no globbing, no command substitution. Fails when a quote
    // is left open ("Unmatched ' in ...").
    static TResult<QStringList> SplitShellWords(const QString &text);
    // One word for sh: single-quoted unless it consists only of safe characters.
    static QString ShellQuote(const QString &word);

    // x-terminal-emulator first, else the first of the common terminals found on pathList (as in
    // $PATH; empty = this process's PATH). Each family gets the flag that keeps it attached to the
    // command, so that the run counts as running until its window closes.
    static std::optional<TTerminal> FindTerminal(const QString &pathList = QString());
    static QStringList KnownTerminals();
    static QStringList ExecuteArgsFor(const QString &terminalName);

    // The interpreter, the switches words, the script and the argument words; fails as
    // SplitShellWords does.
    static TResult<QStringList> ScriptCommand(const QString &interpreter, const QString &switches,
                                              const QString &script, const QString &arguments);
    // The sh script run inside the terminal: change to the folder, run the command, wait for Enter.
    static QString ShellScript(const QStringList &command, const QString &workingDirectory);
    // The terminal's program and arguments for that script.
    static QStringList TerminalCommand(const TTerminal &terminal, const QString &script);
};

// Starts one visible console at a time and watches it until its window closes.
class TConsoleRunner : public QObject
{
    Q_OBJECT
public:
    explicit TConsoleRunner(QObject *parent = nullptr);
    ~TConsoleRunner() override;

    bool IsRunning() const { return m_process != nullptr; }
    // Fails with cProcessRunningText while a console is open. The terminal starts in the
    // background; when it cannot, StartFailed follows and the runner is free again.
    TResult<void> Run(const TTerminal &terminal, const QStringList &command, const QString &workingDirectory);

signals:
    void Ended(int exitCode);
    void StartFailed(const QString &errorText);

private:
    QPointer<QProcess> m_process;
};
