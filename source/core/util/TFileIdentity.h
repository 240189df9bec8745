#pragma once

#include <QString>

// Whether two names stand for the same file, the rule by which an open document is found again.
namespace TFileIdentity {

// The name a local file is known by: absolute, "." and ".." resolved, symbolic links followed
// as far as they exist on disk.
QString LocalKey(const QString &path);

// Local files: the same key, compared exactly where the file system tells names apart by case
// (Linux and the other Unix systems), ignoring case on Windows and macOS.
bool SameLocalFile(const QString &a, const QString &b);

// Paths on a server: compared exactly once "." and ".." and doubled "/" are resolved; the
// server, not this machine, decides about case.
bool SameRemotePath(const QString &a, const QString &b);

} // namespace TFileIdentity
