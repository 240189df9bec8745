#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small helpers shared by the tests: where the source tree and the built executables are,
// and an isolated per-user configuration folder so that no test touches the real one.
namespace TestEnv {

QString sourceDir();             // the repository root
QString binDir();                // folder of the built executables and the shipped folders
QString binary(const QString &name); // full path of a built executable

// Points XDG_CONFIG_HOME at a fresh temporary folder (kept for the life of the process)
// and returns it. Call before anything computes the folders.
QString isolateUserConfig();

// Full path of a program found on PATH, or empty.
QString findProgram(const QString &name);

// Writes the bytes as the whole file, creating its folders first; false when any step fails.
bool writeFile(const QString &path, const QByteArray &bytes);

// Runs the event loop until a marker started now has run: a queued call for ms == 0, else a
// precise timer of ms. Everything posted before it, and every timer that falls due no later,
// has been delivered by then however late the loop runs. A check that something did NOT happen
// follows this instead of a fixed sleep. False when the marker did not run within timeoutMs.
bool runEventsPast(int ms = 0, int timeoutMs = 15000);

} // namespace TestEnv
