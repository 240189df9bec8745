#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

// Child processes that run in a process group of their own, so that a time-out or a server stop
// can end the child together with everything it started, and nothing else on the machine.
namespace PlatformProcess {

struct SpawnedChild
{
    pid_t pid = -1;     // also the process group id
    int stdinFd = -1;   // parent's write end of the child's standard input (non-blocking, close-on-exec)
    int stdoutFd = -1;  // parent's read end of the child's standard output (non-blocking)
    int stderrFd = -1;  // parent's read end of the child's standard error (non-blocking)
    int error = 0;      // errno of the failed step when pid is -1
    bool pipeFailed = false; // the failure happened while the pipes were made, before any spawn attempt
};

// Starts program with argv (argv[0] included) and exactly the environment env ("NAME=value"),
// no shell involved, in workingFolder (empty: the program's own current folder). A relative
// program path is taken from the program's current folder, not from workingFolder. Standard
// output and standard error are pipes of their own. Signal dispositions and the signal mask are
// reset to the defaults in the child.
SpawnedChild SpawnInOwnGroup(const QByteArray &program, const QList<QByteArray> &argv,
                             const QList<QByteArray> &env, const QByteArray &workingFolder = QByteArray());

// Sends SIGKILL to the whole process group of a child started above.
void KillGroup(pid_t pgid);

// True when the child has ended (or was already reaped). Waits at most timeoutMs (negative: without
// limit). With reap false the ended child stays a zombie, which keeps its pid (and so its process
// group id) from being reused until ReapChild.
bool WaitForExit(pid_t pid, int timeoutMs, bool reap = true);
void ReapChild(pid_t pid);

// Writing into a pipe whose reader has gone must give EPIPE, not end the whole program.
void IgnoreBrokenPipes();

// Milliseconds of a monotonic clock, for deadlines.
qint64 MonotonicMs();

} // namespace PlatformProcess
