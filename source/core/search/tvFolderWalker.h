#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The folder walk of find in files.
//
// The filter is upper-cased and cut into masks at "," and ";" (each mask trimmed). With recurse,
// the subfolders are walked first, each with the same filter; then, for every mask in order, the
// files of the folder that match it are visited. A file that matches two masks is visited twice.
// Hidden entries are included; entries are taken in name order. Folders reached through a
// symbolic link are not entered, so a link cycle cannot make the walk endless. A folder that
// cannot be read contributes nothing.
class TFolderWalker
{
public:
    // Called with folder + name for every file; returning false stops the whole walk.
    using Visitor = std::function<bool(const QString &path)>;

    static QStringList SplitFilter(const QString &filter);

    // False when the visitor stopped the walk.
    static bool Walk(const QString &folder, const QString &filter, bool recurse, const Visitor &visit);

private:
    static bool walkFolder(const QByteArray &folder, const QStringList &masks, bool recurse, const Visitor &visit);
};
