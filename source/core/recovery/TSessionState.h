#pragma once

#include "base/TResult.h"

#include <QList>
#include <QString>
#include <QUuid>

// The documents open at a clean exit, so that the next start opens them again: in tab order,
// with the active one, carets, first visible lines and bookmarks, and the active project.
// Kept in "session.dat" in the user folder, as JSON.
struct TSessionDocument
{
    QString FileName;   // local: the full path
    QUuid Account;      // remote: the FTP account (null for a local file)
    QString RemotePath; // remote: the path on the server
    QString Host;       // remote: the server's name, for showing
    int CaretLine = 0;  // 0-based
    int CaretIndex = 0;
    int FirstVisibleLine = 0;
    QList<int> Bookmarks; // 0-based lines, ascending

    bool IsRemote() const { return !Account.isNull(); }
    bool operator==(const TSessionDocument &) const = default;
};

struct TSessionState
{
    QList<TSessionDocument> Documents;
    int Active = -1; // index into Documents; -1: none
    QUuid Project;

    bool operator==(const TSessionState &) const = default;

    QByteArray Encode() const;
    static TResult<TSessionState> Decode(const QByteArray &bytes);
    // Atomic replacement of the file; a missing file reads as an empty session.
    TResult<void> Write(const QString &path) const;
    static TResult<TSessionState> Read(const QString &path);
};
