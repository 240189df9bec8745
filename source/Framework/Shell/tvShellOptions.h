#pragma once

#include "Documents/IDocumentHost.h"

#include <QStringList>

// The settings the main window works with, as plain values. The settings store fills them at
// start-up and takes them back at shutdown (see tvShellSettingsBridge).
struct TShellOptions
{
    int ReloadType = 0;                // cEditor/cReloadType: 0 ask, 1 reload silently, 2 never check
    bool AutoSave = false;             // boAutoSave
    bool DoNotAutoSaveFtpFiles = true; // boDoNotAutoSaveFtpFiles
    bool DoNotAutoSaveUntitled = true; // boDoNotAutoSaveUntitled
    int SaveIntervalMinutes = 0;       // "Backup"/"SaveInterval"; 0 never fires
    TDocumentSettings Document;        // backups, load defaults, editor switches (WordWrap included)
};

// The recent-file list: at most 16 names, most recent first, compared without regard to case.
class TRecentFileList
{
public:
    static constexpr int cMaxCount = 16;

    const QStringList &Items() const { return m_items; }
    void SetItems(const QStringList &items);
    // remove false: put the name on top (moving an existing entry); remove true: delete the entry.
    void UpdateRecentFile(const QString &fileName, bool remove);

private:
    QStringList m_items;
};
