#pragma once

#include "Documents/IDocumentHost.h"

class TConfiguration;
class TEditorConfiguration;

// The settings the main window works with, read afresh from the settings objects on every use so
// that a change made by an options dialog counts at once (ReadShellOptions fills every field).
struct TShellOptions
{
    int ReloadType = 0;                 // Settings::ReloadType: 0 ask, 1 reload silently, 2 never check
    bool AutoSave = false;              // Settings::BackupOptions[boAutoSave]
    bool DoNotAutoSaveFtpFiles = false; // Settings::BackupOptions[boDoNotAutoSaveFtpFiles]
    bool DoNotAutoSaveUntitled = false; // Settings::BackupOptions[boDoNotAutoSaveUntitled]
    int SaveIntervalMinutes = 0;        // Settings::SaveInterval; 0 (set by hand) never saves
};

TShellOptions ReadShellOptions(const TConfiguration &configuration);
// wordWrap: the state of the Word Wrap command, which new documents follow.
TDocumentSettings ReadDocumentSettings(const TConfiguration &configuration, const TEditorConfiguration &editor,
                                       bool wordWrap);
