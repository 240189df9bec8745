/*
 * Runs a script in a terminal window. SplitShellWords turns the user's switch and argument strings
 * into words the way a POSIX shell would, and ScriptCommand places them around the interpreter and
 * script. ShellScript quotes the words back into a /bin/sh script that changes folder, runs the
 * command and then waits for Enter so the window stays open. FindTerminal picks the first known
 * terminal on the path with the flags its family needs, TerminalCommand puts them in front, and
 * TConsoleRunner starts the result, one process at a time, reporting its end or a failed start.
 */
#include "run/tvConsoleRun.h"

#include <QFileInfo>
#include <QStandardPaths>

TResult<QStringList> TConsoleRun::SplitShellWords(const QString &text)
{
    QStringList words;
    QString word;
    // Records that a word has begun even while it is empty, so a quoted empty string such as ''
    // still yields a word.
    bool inWord = false;
    enum { Plain, Single, Double } state = Plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (state) {
        case Plain:
            // Unquoted whitespace ends the current word, and runs of it produce no empty words.
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                if (inWord)
                    words << word;
                word.clear();
                inWord = false;
            } else if (c == QLatin1Char('\'')) {
                state = Single;
                inWord = true;
            } else if (c == QLatin1Char('"')) {
                state = Double;
                inWord = true;
            } else if (c == QLatin1Char('\\')) {
                // Outside quotes a backslash takes the next character literally; a lone backslash
                // at the end only starts a word.
                inWord = true;
                if (i + 1 < text.size()) {
                    ++i;
                    if (text.at(i) != QLatin1Char('\n')) // backslash-newline joins lines
                        word += text.at(i);
                }
            } else {
                word += c;
                inWord = true;
            }
            break;
        // Inside single quotes nothing is special until the closing quote.
        case Single:
            if (c == QLatin1Char('\''))
                state = Plain;
            else
                word += c;
            break;
        case Double:
            if (c == QLatin1Char('"')) {
                state = Plain;
            } else if (c == QLatin1Char('\\') && i + 1 < text.size()
                       && QStringLiteral("$`\"\\\n").contains(text.at(i + 1))) {
                ++i;
                if (text.at(i) != QLatin1Char('\n'))
                    word += text.at(i);
            } else {
                word += c;
            }
            break;
        }
    }
    // For example, a "b c" '' splits into a, b c and an empty word, while an unclosed quote fails
    // here.
    if (state != Plain)
        return TFailure(state == Single ? QStringLiteral("Unmatched ' in \"%1\"").arg(text)
                                        : QStringLiteral("Unmatched \" in \"%1\"").arg(text));
    if (inWord)
        words << word;
    return words;
}

QString TConsoleRun::ShellQuote(const QString &word)
{
    if (word.isEmpty())
        return QStringLiteral("''");
    bool safe = true;
    for (const QChar c : word)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("-_./=:,+@%").contains(c)) {
            safe = false;
            break;
        }
    if (safe)
        return word;
    QString quoted = word;
    // Each ' becomes '\'' (close, escaped quote, reopen), e.g. it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList TConsoleRun::KnownTerminals()
{
    return {QStringLiteral("x-terminal-emulator"), QStringLiteral("gnome-terminal"), QStringLiteral("konsole"),
            QStringLiteral("xfce4-terminal"),      QStringLiteral("mate-terminal"),  QStringLiteral("terminator"),
            QStringLiteral("xterm"),               QStringLiteral("alacritty"),      QStringLiteral("kitty"),
            QStringLiteral("urxvt")};
}

QStringList TConsoleRun::ExecuteArgsFor(const QString &terminalName)
{
    // Terminals that hand their windows to a server process return at once unless told not to.
    QString name = terminalName;
    // A ".wrapper" suffix (8 characters) is dropped so that a wrapper gets its family's flags.
    if (name.endsWith(QLatin1String(".wrapper")))
        name.chop(8);
    if (name == QLatin1String("gnome-terminal"))
        return {QStringLiteral("--wait"), QStringLiteral("--")};
    if (name == QLatin1String("konsole"))
        return {QStringLiteral("--nofork"), QStringLiteral("-e")};
    if (name == QLatin1String("xfce4-terminal"))
        return {QStringLiteral("--disable-server"), QStringLiteral("-x")};
    if (name == QLatin1String("mate-terminal"))
        return {QStringLiteral("--disable-factory"), QStringLiteral("-x")};
    if (name == QLatin1String("terminator"))
        return {QStringLiteral("-x")};
    // kitty takes the command right after its own options, so no flag is added.
    if (name == QLatin1String("kitty"))
        return {};
    return {QStringLiteral("-e")}; // xterm, urxvt, alacritty and the x-terminal-emulator contract
}

std::optional<TTerminal> TConsoleRun::FindTerminal(const QString &pathList)
{
    // An empty list means the PATH environment variable; it is split on ':' with empty entries
    // skipped.
    const QString path = pathList.isEmpty() ? qEnvironmentVariable("PATH") : pathList;
    const QStringList folders = path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The first known terminal found wins, in KnownTerminals order.
    for (const QString &name : KnownTerminals()) {
        const QString program = QStandardPaths::findExecutable(name, folders);
        if (program.isEmpty())
            continue;
        // The alternatives link points at a real terminal whose family decides the flags.
        QString family = name;
        if (name == QLatin1String("x-terminal-emulator")) {
            // The link is resolved, so one pointing to konsole gives --nofork -e; when it cannot
            // be resolved the generic -e is used.
            const QString target = QFileInfo(program).canonicalFilePath();
            const QString base = QFileInfo(target).fileName();
            if (!target.isEmpty() && base != name)
                family = base;
        }
        return TTerminal{program, ExecuteArgsFor(family)};
    }
    return std::nullopt;
}

TResult<QStringList> TConsoleRun::ScriptCommand(const QString &interpreter, const QString &switches,
                                                const QString &script, const QString &arguments)
{
    const TResult<QStringList> switchWords = SplitShellWords(switches);
    if (!switchWords)
        return TFailure(switchWords.error());
    const TResult<QStringList> argumentWords = SplitShellWords(arguments);
    if (!argumentWords)
        return TFailure(argumentWords.error());
    // Interpreter and script stay single words even with spaces in them; only switches and
    // arguments are split.
    QStringList command{interpreter};
    command << switchWords.value() << script << argumentWords.value();
    return command;
}

QString TConsoleRun::ShellScript(const QStringList &command, const QString &workingDirectory)
{
    QStringList quoted;
    for (const QString &word : command)
        quoted << ShellQuote(word);
    QString script;
    if (!workingDirectory.isEmpty())
        script += QStringLiteral("cd -- %1 || exit 1\n").arg(ShellQuote(workingDirectory));
    script += quoted.join(QLatin1Char(' ')) + QLatin1Char('\n');
    // Prints the prompt and waits for a line, keeping the terminal open after the command ends.
    script += QStringLiteral("printf '\\n%s' %1\nread _\n").arg(ShellQuote(QLatin1String(cPressEnterText)));
    return script;
}

QStringList TConsoleRun::TerminalCommand(const TTerminal &terminal, const QString &script)
{
    QStringList command{terminal.Program};
    command << terminal.ExecuteArgs << QStringLiteral("/bin/sh") << QStringLiteral("-c") << script;
    return command;
}

TConsoleRunner::TConsoleRunner(QObject *parent)
    : QObject(parent)
{
}

TConsoleRunner::~TConsoleRunner()
{
    // A console the user still has open stays open: deleting its QProcess would kill it, so the
    // object is let go (the program is ending or the window is going) and only our watch ends.
    if (m_process) {
        m_process->disconnect(this);
        m_process->setParent(nullptr);
    }
}

TResult<void> TConsoleRunner::Run(const TTerminal &terminal, const QStringList &command, const QString &workingDirectory)
{
    // Only one console at a time: a second Run fails while the first is still watched.
    if (m_process)
        return TFailure(QLatin1String(cProcessRunningText));
    const QStringList full = TConsoleRun::TerminalCommand(terminal, TConsoleRun::ShellScript(command, workingDirectory));
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setWorkingDirectory(workingDirectory);
    m_process = process;
    connect(process, &QProcess::finished, this, [this, process](int exitCode) {
        // Cleared only while it still refers to this process, so a process started by a later Run
        // is not forgotten.
        if (m_process == process)
            m_process = nullptr;
        process->deleteLater();
        emit Ended(exitCode);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Other errors are followed by finished, which does the cleanup, but FailedToStart is not.
        if (error != QProcess::FailedToStart)
            return;
        if (m_process == process)
            m_process = nullptr;
        process->deleteLater();
        // errorString can still be read here because deleteLater deletes only after control
        // returns to the event loop.
        emit StartFailed(process->errorString());
    });
    // Run succeeds once the start is requested; a failure to start arrives later through
    // StartFailed.
    process->start(full.first(), full.mid(1));
    return {};
}
