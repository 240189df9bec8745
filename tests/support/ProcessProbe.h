#pragma once

#include <QByteArray>

#include <sys/types.h>

// Looks at the processes and descriptors of this machine through /proc, so that tests can
// prove that nothing was left behind.
namespace ProcessProbe {

// Processes whose command line contains marker (a script can put one there by setting $0).
int countWithMarker(const QByteArray &marker);
// Children of parent, zombies included.
int countChildren(pid_t parent);
// Open descriptors of this process.
int countOpenFds();
// Open descriptors once the count has stayed the same for quietMs (sockets of an earlier
// request may still be closing on a server thread when a test takes its baseline).
int settledFdCount(int quietMs = 300, int timeoutMs = 5000);
// True while the process exists and is not a zombie.
bool isAlive(pid_t pid);
// Alive, not exiting, and no signal waiting for it: a process someone has just sent a kill is
// not yet a zombie, but it already fails this.
bool isAliveAndUnsignalled(pid_t pid);

} // namespace ProcessProbe
