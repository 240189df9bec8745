/*
 * Turns the three termination signals into the received signal through a self-pipe: onSignal
 * writes the signal number as one byte, and a socket notifier on the read end calls onReadable in
 * the event loop. The global write end lets only one object install at a time; any other stays
 * uninstalled.
 */
#include "util/TTerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int cSignals[] = {SIGTERM, SIGHUP, SIGINT};
std::atomic<int> g_writeEnd{-1};

void onSignal(int signal)
{
    // The write may change errno, and the interrupted code may still read it afterwards.
    const int savedErrno = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject *parent)
    : QObject(parent)
{
    // With a non-blocking pipe, a write into a full pipe fails at once instead of blocking inside
    // the handler.
    if (g_writeEnd.load() >= 0 || ::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // one object at a time
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTerminationSignals::onReadable);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : cSignals)
        ::sigaction(signal, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals()
{
    if (!m_notifier)
        return;
    for (int signal : cSignals)
        ::signal(signal, SIG_DFL);
    g_writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TTerminationSignals::onReadable()
{
    unsigned char number = 0;
    while (::read(m_pipe[0], &number, 1) == 1)
        emit received(number);
}
