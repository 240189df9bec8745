/*
 * Holds the server's user settings behind one mutex. Setters normalise their input before taking
 * the lock, and getters return copies. Snapshot gives a connection thread all four values read
 * under a single lock, so they agree with one another.
 */
#include "http/tvHttpSettings.h"

#include <QMutexLocker>

THttpSettings::THttpSettings()
{
    // These defaults hold until the setters run; the index file list comes from splitting
    // cDefaultIndexFiles at commas.
    m_values.InterpreterPath = QStringLiteral("/usr/bin/perl");
    m_values.IndexFiles = QString::fromLatin1(cDefaultIndexFiles).split(QLatin1Char(','));
    m_values.PerlMasks = QString::fromLatin1(cDefaultPerlMasks);
}

THttpSettingsSnapshot THttpSettings::Snapshot() const
{
    QMutexLocker guard(&m_lock);
    return m_values;
}

void THttpSettings::SetDocumentRoot(const QString &root)
{
    // "/srv/www" is stored as "/srv/www/"; an empty root stays empty.
    QString value = root;
    if (!value.isEmpty() && !value.endsWith(QLatin1Char('/')))
        value += QLatin1Char('/');
    QMutexLocker guard(&m_lock);
    m_values.DocumentRoot = value;
}

void THttpSettings::SetInterpreterPath(const QString &path)
{
    QMutexLocker guard(&m_lock);
    m_values.InterpreterPath = path;
}

void THttpSettings::SetIndexFiles(const QStringList &names)
{
    // " index.html, ,home.htm" becomes "index.html" and "home.htm": names are trimmed and empty
    // ones are dropped.
    QStringList cleaned;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            cleaned.append(trimmed);
    }
    QMutexLocker guard(&m_lock);
    m_values.IndexFiles = cleaned;
}

void THttpSettings::SetIndexFilesCommaText(const QString &commaText)
{
    // Splitting at commas only; the spaces and empty entries this leaves are removed by
    // SetIndexFiles.
    SetIndexFiles(commaText.split(QLatin1Char(',')));
}

void THttpSettings::SetPerlMasks(const QString &masks)
{
    QMutexLocker guard(&m_lock);
    m_values.PerlMasks = masks;
}

QString THttpSettings::DocumentRoot() const
{
    QMutexLocker guard(&m_lock);
    return m_values.DocumentRoot;
}

QString THttpSettings::InterpreterPath() const
{
    QMutexLocker guard(&m_lock);
    return m_values.InterpreterPath;
}

QStringList THttpSettings::IndexFiles() const
{
    QMutexLocker guard(&m_lock);
    return m_values.IndexFiles;
}

QString THttpSettings::PerlMasks() const
{
    QMutexLocker guard(&m_lock);
    return m_values.PerlMasks;
}
