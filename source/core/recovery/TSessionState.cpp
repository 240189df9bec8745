/*
 * Turns the session into JSON and back. Encode writes each document's location (account, remote
 * path and host for a remote one, otherwise the file), caret, first visible line and bookmarks,
 * plus the active index and project, and Decode reads that shape back, dropping or clamping what
 * does not fit. Write and Read put it in a file, and a missing file reads as an empty session.
 */
#include "recovery/TSessionState.h"

#include "text/TSafeFileWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray TSessionState::Encode() const
{
    QJsonArray documents;
    for (const TSessionDocument &document : Documents) {
        QJsonObject entry;
        // Only one kind's fields are written; Decode tells the kind from whether "account" parses
        // to a non-null UUID.
        if (document.IsRemote()) {
            entry[QStringLiteral("account")] = document.Account.toString(QUuid::WithBraces);
            entry[QStringLiteral("remotePath")] = document.RemotePath;
            entry[QStringLiteral("host")] = document.Host;
        } else {
            entry[QStringLiteral("file")] = document.FileName;
        }
        entry[QStringLiteral("caret")] = QJsonArray{document.CaretLine, document.CaretIndex};
        entry[QStringLiteral("firstVisibleLine")] = document.FirstVisibleLine;
        QJsonArray bookmarks;
        for (int line : document.Bookmarks)
            bookmarks << line;
        entry[QStringLiteral("bookmarks")] = bookmarks;
        documents << entry;
    }
    QJsonObject root;
    root[QStringLiteral("documents")] = documents;
    root[QStringLiteral("active")] = Active;
    // A null project is left out, and Decode reads the missing key back as a null UUID.
    if (!Project.isNull())
        root[QStringLiteral("project")] = Project.toString(QUuid::WithBraces);
    return QJsonDocument(root).toJson();
}

TResult<TSessionState> TSessionState::Decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (!json.isObject())
        return TFailure(QStringLiteral("the session is unreadable: %1").arg(error.errorString()));
    const QJsonObject root = json.object();
    TSessionState state;
    for (const QJsonValue &value : root.value(QStringLiteral("documents")).toArray()) {
        const QJsonObject entry = value.toObject();
        TSessionDocument document;
        // A missing or unparsable account gives a null UUID, which makes the entry a local one.
        document.Account = QUuid::fromString(entry.value(QStringLiteral("account")).toString());
        if (document.IsRemote()) {
            document.RemotePath = entry.value(QStringLiteral("remotePath")).toString();
            document.Host = entry.value(QStringLiteral("host")).toString();
            // Entries without a location are skipped.
            if (document.RemotePath.isEmpty())
                continue;
        } else {
            document.FileName = entry.value(QStringLiteral("file")).toString();
            if (document.FileName.isEmpty())
                continue;
        }
        const QJsonArray caret = entry.value(QStringLiteral("caret")).toArray();
        // A missing caret array reads as 0, 0, and negative values are clamped to 0.
        document.CaretLine = qMax(0, caret.at(0).toInt());
        document.CaretIndex = qMax(0, caret.at(1).toInt());
        document.FirstVisibleLine = qMax(0, entry.value(QStringLiteral("firstVisibleLine")).toInt());
        for (const QJsonValue &line : entry.value(QStringLiteral("bookmarks")).toArray())
            if (line.toInt(-1) >= 0)
                document.Bookmarks << line.toInt();
        state.Documents << document;
    }
    state.Active = root.value(QStringLiteral("active")).toInt(-1);
    // An index outside -1..size-1 becomes 0, or -1 when no document is left; e.g. active 5 with 3
    // documents gives 0, while a missing key stays -1.
    if (state.Active < -1 || state.Active >= state.Documents.size())
        state.Active = state.Documents.isEmpty() ? -1 : 0;
    state.Project = QUuid::fromString(root.value(QStringLiteral("project")).toString());
    return state;
}

TResult<void> TSessionState::Write(const QString &path) const { return TSafeFileWriter::Write(path, Encode()); }

TResult<TSessionState> TSessionState::Read(const QString &path)
{
    QFile file(path);
    // A missing file is not an error: it gives a session with no documents and Active -1.
    if (!file.exists())
        return TSessionState();
    if (!file.open(QIODevice::ReadOnly))
        return TFailure(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
    return Decode(file.readAll());
}
