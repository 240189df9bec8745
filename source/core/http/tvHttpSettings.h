#pragma once

#include "settings/TSettingKeys.h" // cDefaultPerlMasks

#include <QMutex>
#include <QString>
#include <QStringList>

// What one request needs from the user's settings, copied under a lock so that a connection
// thread never reads a value the user-interface thread is changing.
struct THttpSettingsSnapshot
{
    QString DocumentRoot;    // ends with "/"
    QString InterpreterPath; // the Perl executable
    QStringList IndexFiles;  // tried in order
    QString PerlMasks;       // ";"-separated file masks
};

class THttpSettings
{
public:
    THttpSettings();

    THttpSettingsSnapshot Snapshot() const;

    void SetDocumentRoot(const QString &root); // a trailing "/" is added when missing
    void SetInterpreterPath(const QString &path);
    void SetIndexFiles(const QStringList &names);
    void SetIndexFilesCommaText(const QString &commaText);
    void SetPerlMasks(const QString &masks);

    QString DocumentRoot() const;
    QString InterpreterPath() const;
    QStringList IndexFiles() const;
    QString PerlMasks() const;

private:
    mutable QMutex m_lock;
    THttpSettingsSnapshot m_values;
};

inline constexpr const char *cDefaultIndexFiles = "index.html,index.htm";

