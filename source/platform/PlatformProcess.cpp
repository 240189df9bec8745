/*
 * Spawns child processes with posix_spawn, each in a new process group and with three fresh pipes
 * for its standard streams. SpawnInOwnGroup returns the pid, which is also the group id that
 * KillGroup targets. WaitForExit can leave the child a zombie so that this id stays reserved until
 * ReapChild. MonotonicMs is the clock behind WaitForExit's deadline.
 */
#include "PlatformProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace PlatformProcess {

namespace {

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The pointers borrow the QByteArray buffers, so the list must outlive the spawn call; the
// trailing nullptr ends the array, as argv and envp require.
std::vector<char *> toCharPointers(const QList<QByteArray> &list)
{
    std::vector<char *> out;
    out.reserve(list.size() + 1);
    for (const QByteArray &item : list)
        out.push_back(const_cast<char *>(item.constData()));
    out.push_back(nullptr);
    return out;
}

} // namespace

SpawnedChild SpawnInOwnGroup(const QByteArray &program, const QList<QByteArray> &argv,
                             const QList<QByteArray> &env, const QByteArray &workingFolder)
{
    SpawnedChild result;
    // Close-on-exec everywhere: other connection threads spawn at the same time, and a pipe end
    // leaked into another child would keep that child's reader from ever seeing end of file.
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        result.error = errno;
        result.pipeFailed = true;
        for (int *fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]})
            closeFd(*fd);
        return result;
    }
    // Relative to the folder the program was started in, whatever folder the child starts in.
    QByteArray programPath = program;
    // Only a relative path combined with a working folder is rewritten; if getcwd fails, the path
    // is left as it is.
    if (!workingFolder.isEmpty() && !programPath.startsWith('/')) {
        char here[4096];
        if (::getcwd(here, sizeof here))
            programPath = QByteArray(here) + '/' + programPath;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // dup2 clears close-on-exec on the target, so the child keeps exactly 0, 1 and 2.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!workingFolder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.constData());

    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 together with POSIX_SPAWN_SETPGROUP makes the child the leader of a new group whose
    // id equals its pid.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char *> args = toCharPointers(argv);
    std::vector<char *> envp = toCharPointers(env);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, programPath.constData(), &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    // The child's pipe ends are closed in the parent whether or not the spawn worked, so the
    // parent sees end of file once the child closes its own ends.
    closeFd(in[0]);
    closeFd(out[1]);
    closeFd(err[1]);
    if (rc != 0) {
        result.error = rc;
        closeFd(in[1]);
        closeFd(out[0]);
        closeFd(err[0]);
        return result;
    }
    // Only the parent's ends are made non-blocking.
    for (const int fd : {in[1], out[0], err[0]})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    result.pid = pid;
    result.stdinFd = in[1];
    result.stdoutFd = out[0];
    result.stderrFd = err[0];
    return result;
}

void KillGroup(pid_t pgid)
{
    // pgid must be positive, because kill(0, ...) would signal this program's own group.
    if (pgid > 0)
        ::kill(-pgid, SIGKILL);
}

bool WaitForExit(pid_t pid, int timeoutMs, bool reap)
{
    if (pid <= 0)
        return true;
    // With a negative timeout WNOHANG stays off, so waitid blocks until the child ends and the
    // deadline is never read.
    const qint64 deadline = timeoutMs < 0 ? 0 : MonotonicMs() + timeoutMs;
    int pause = 1;
    for (;;) {
        siginfo_t info{};
        // WNOWAIT detects the exit without reaping the child, which leaves the choice of reaping
        // to the reap flag.
        int options = WEXITED | WNOWAIT;
        if (timeoutMs >= 0)
            options |= WNOHANG;
        const int r = ::waitid(P_PID, static_cast<id_t>(pid), &info, options);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || info.si_pid == pid) { // ECHILD: reaped already
            if (reap)
                ReapChild(pid);
            return true;
        }
        const qint64 left = deadline - MonotonicMs();
        if (left <= 0)
            return false;
        // A child usually exits right after it closes its output, so the first pauses are short.
        ::usleep(static_cast<useconds_t>(std::min<qint64>(pause, left) * 1000));
        // The pauses double through 1, 2, 4, 8 and 16 ms and then stay at 20 ms, each one cut down
        // to the time left.
        pause = std::min(pause * 2, 20);
    }
}

void ReapChild(pid_t pid)
{
    if (pid <= 0)
        return;
    int status = 0;
    // The call is retried only on EINTR; any other failure, such as a child that was already
    // reaped, ends the loop.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void IgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

qint64 MonotonicMs()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // E.g. 5 s and 250000000 ns give 5250 ms.
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace PlatformProcess
